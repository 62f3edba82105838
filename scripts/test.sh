#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh -DVELKARION_BUILD_TESTS=ON
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
