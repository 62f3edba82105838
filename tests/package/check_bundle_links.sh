#!/usr/bin/env bash
# Every library the executables link must be named by the legal bundle, so a new dependency cannot
# ship without its licence. Independent of the bundle's generator: ldd and dpkg only.
# Usage: check_bundle_links.sh BUNDLE BINARY...
set -euo pipefail
bundle=$1
shift
[[ -s "$bundle" ]] || { echo "FAIL: no legal bundle at $bundle" >&2; exit 1; }
mapfile -t libraries < <(for binary in "$@"; do ldd "$binary"; done | awk '/=> \// {print $3}' | sort -u)
# With merged /usr a file may be known to dpkg under another of these names; one query for all.
candidates=()
for library in "${libraries[@]}"; do
    candidates+=("$library" "$(readlink -f "$library")" "/usr$library" "${library#/usr}")
done
owners=$(dpkg -S "${candidates[@]}" 2>/dev/null || true)
missing=0
for library in "${libraries[@]}"; do
    package=
    for path in "$library" "$(readlink -f "$library")" "/usr$library" "${library#/usr}"; do
        package=$(awk -v p="$path" -F': ' '$2 == p {print $1; exit}' <<<"$owners" | cut -d: -f1)
        [[ -n "$package" ]] && break
    done
    if [[ -z "$package" ]]; then
        echo "FAIL: no package owns $library" >&2
        missing=1
    elif ! grep -q "\"$package\"" "$bundle"; then
        echo "FAIL: $library ($package) is linked but the legal bundle does not name it" >&2
        missing=1
    fi
done
exit $missing
