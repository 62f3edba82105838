#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks it the way a distribution would, and runs
# what it installs: the command-line tool, and the window on the offscreen platform and on an X
# display (its WM_CLASS must match the desktop entry so docks group it with its launcher).
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
app_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/velkarion_*_amd64.deb)
[[ $(basename "$deb") == velkarion_1.0.10.0_amd64.deb ]] || fail "package name $(basename "$deb")"

# No lintian error or warning is accepted; root is how CI runs.
lintian --fail-on error,warning --allow-root "$deb" || fail "lintian"

dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -q 'libqt6widgets6' || fail "Depends lacks the computed libraries"
dpkg -x "$deb" "$work/root"
root=$work/root/usr
id=app.velkarion.Velkarion
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo"
grep -qx 'StartupWMClass=Velkarion' "$root/share/applications/$id.desktop" || fail "StartupWMClass"
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "Icon"
for size in 16 22 24 32 48 64 128 256 512; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ -f "$png" ]] || fail "missing $png"
    # PNG width and height are big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [[ "$w" == "$size" && "$h" == "$size" ]] || fail "icon $size is ${w}x${h}"
done

[[ -s "$root/share/velkarion/legal/bundle.json" ]] || fail "legal bundle not installed"

out=$("$root/bin/velkarion-cli" --help) || fail "velkarion-cli --help"
grep -q '^Usage: velkarion-cli' <<<"$out" || fail "velkarion-cli --help text"

# Starts the installed window with a fresh data folder, waits for its first window, then asks it
# to quit with SIGTERM and expects a clean exit.
run_window() {
    local platform=$1 home=$work/home-$1
    mkdir -p "$home"
    VELKARION_HOME=$home VELKARION_MODEL_HOME=$work/models QT_QPA_PLATFORM=$platform \
        "$root/bin/velkarion" >"$work/app-$platform.log" 2>&1 &
    app_pid=$!
    local ready=$2 deadline=$((SECONDS + 60))
    until eval "$ready"; do
        kill -0 "$app_pid" 2>/dev/null || { cat "$work/app-$platform.log"; fail "velkarion ($platform) ended early"; }
        ((SECONDS < deadline)) || fail "velkarion ($platform) showed no window"
        sleep 0.1
    done
    kill -TERM "$app_pid"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [[ $status -eq 0 ]] || { cat "$work/app-$platform.log"; fail "velkarion ($platform) exited with $status on SIGTERM"; }
}
# The configuration is written by the start-up that follows the first window.
run_window offscreen "[[ -s \$home/config.json ]]"

if [[ -z "${DISPLAY:-}" ]]; then
    export DISPLAY=:$((RANDOM % 400 + 500))
    Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; cleanup' EXIT
    until xdpyinfo >/dev/null 2>&1; do kill -0 $xvfb || fail "Xvfb"; sleep 0.1; done
fi
window_class() {
    local w
    for w in $(xwininfo -root -tree | awk '/"Velkarion"/ {print $1}'); do
        xprop -id "$w" WM_CLASS 2>/dev/null
    done
}
run_window xcb '[[ $(window_class) == *'"'"'"Velkarion"'"'"'* ]]'
echo "package ok: $(basename "$deb")"
