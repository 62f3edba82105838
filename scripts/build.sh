#!/usr/bin/env bash
# Configures and builds Velkarion in build/ (shared by run.sh and test.sh).
# Usage: scripts/build.sh [TARGET...]   (everything when no target is named)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Configure every time: it is quick, and new subsystem folders join the build only then.
# Without debug information the build takes a third less time; VELKARION_BUILD_TYPE=RelWithDebInfo
# gives a build for the debugger.
# ccache keeps the objects of earlier builds (other work trees included, through its base
# folder), so a rebuild compiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${VELKARION_BUILD_TYPE:-Release}" "${launcher[@]}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
