#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
#   run_fuzz.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
# Exits 77 (skipped) when clang or libFuzzer is missing. Corpora persist in BUILD_DIR/corpus, so
# later runs go on from what earlier ones found; crashes are kept in BUILD_DIR/findings.
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(config preferences event_stream http_head)

here=$(cd "$(dirname "$0")" && pwd)
if ! command -v clang++ >/dev/null; then
    echo "run_fuzz.sh: clang++ is not installed; skipped"
    exit 77
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
        | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
    echo "run_fuzz.sh: libFuzzer is not available to clang++; skipped"
    exit 77
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Builds in other folders may share the cache.
export CCACHE_NOHASHDIR=1
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$here/targets" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j2 >/dev/null

status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    # The seeds are tiny but hold the shapes each reader expects.
    cp -n "$here/seeds/$target"/* "$corpus"/ 2>/dev/null || true
    log="$build/$target.log"
    if "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
            -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: ${runs:-?} executions in ${seconds}s, nothing found"
    else
        status=1
        echo "fuzz_$target: FOUND A FAULT (see $log and $findings)"
        tail -n 40 "$log"
    fi
done
exit $status
