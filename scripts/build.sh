#!/usr/bin/env bash
# Configures and builds Velkarion in build/ (shared by run.sh and test.sh).
# Usage: scripts/build.sh [TARGET...]   (everything when no target is named)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Configure every time: it is quick, and new subsystem folders join the build only then.
# Without debug information the build takes a third less time; VELKARION_BUILD_TYPE=RelWithDebInfo
# gives a build for the debugger.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${VELKARION_BUILD_TYPE:-Release}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
