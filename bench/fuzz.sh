#!/usr/bin/env bash
# Longer fuzzing runs than the suite's: SECONDS per target (default 300), in build/fuzz, which
# keeps the corpora between runs. Prints each target's executions and anything found.
#   bench/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
exec "$root/tests/fuzz/run_fuzz.sh" "$root/build/fuzz" "$seconds" "$@"
