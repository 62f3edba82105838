#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X display and returns its exit code.
# Usage: run_under_wine.sh WINE PREFIX PROGRAM.exe [ARGUMENTS...]
# The Wine prefix is made on the first run (wineboot) and kept for later runs.
set -euo pipefail
wine=$1
prefix=$2
shift 2

wineserver=$(dirname "$wine")/wineserver
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# Neither .NET nor the HTML engine is needed: no installer prompts for them.
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb=
wm=
finish() {
    # Ends what is left of this prefix's Windows processes and its server, then the display.
    "$wineserver" -k 2>/dev/null || true
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

exec 9>"$prefix.lock"
flock 9
if [[ ! -f "$prefix/system.reg" ]]; then
    started=$(date +%s%N)
    "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
    "$wineserver" -w
    echo "Wine prefix made in $(( ($(date +%s%N) - started) / 1000000 )) ms"
fi

# Xvfb picks a free display and names it on the descriptor given.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 30 number <"$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$number

# A window manager, as on a desktop: Wine waits for one to take a hidden window off the screen,
# and it keeps the active window. openbox runs the start-up command once it manages the screen.
mkfifo "$work/wm"
openbox --sm-disable --startup "sh -c 'echo ready >\"$work/wm\"'" >"$work/openbox.log" 2>&1 &
wm=$!
if ! read -r -t 30 _ <"$work/wm"; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

"$wine" "$@"
