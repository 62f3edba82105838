#!/usr/bin/env bash
# Installs what is missing, builds the application, and starts Velkarion.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh velkarion
exec build/app/velkarion "$@"
