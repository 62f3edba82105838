#!/usr/bin/env bash
# Builds Velkarion and its Debian package: build/velkarion_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
cpack -G DEB
