#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, coverage + ASan + UBSan on everything, in build-fuzz/)
# and runs each one for a bounded time. Each starts from its seeds (tests/fuzz/corpus/<target>/)
# and from what earlier runs kept (build-fuzz/corpus/<target>/); findings go to
# build-fuzz/artifacts/. Prints the executions per target; exits non-zero on any finding.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]      (default 60 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/hardening-common.sh
source scripts/jobs.sh

seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(sed -n '/^set(QUORIX_FUZZ_TARGETS/,/)/p' tests/fuzz/CMakeLists.txt | grep -o 'fuzz_[a-z_]*')
fi

install_hardening_packages
# The fuzzers need the core only; scripts/sanitize.sh --short --asan-in-fuzz-build builds the same.
configure_clang_build build-fuzz -DQUORIX_FUZZ=ON -DQUORIX_CORE_ONLY=ON
cmake --build build-fuzz --target quorix_fuzzers -j "$(quorix_jobs)"

mkdir -p build-fuzz/artifacts build-fuzz/logs
failed=0
printf '\n%-24s %12s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    log="build-fuzz/logs/$target.log"
    result=ok
    if ! "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
            -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
            "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        result="FAILED (see $log)"
        failed=1
    fi
    executions="$(awk '/stat::number_of_executed_units/ { print $2 }' "$log" | tail -1)"
    printf '%-24s %12s %8s  %s\n' "$target" "${executions:-?}" "$seconds" "$result"
done

if [ "$failed" -ne 0 ]; then
    for target in "${targets[@]}"; do
        grep -q -E "ERROR|BROKEN INVARIANT" "build-fuzz/logs/$target.log" && tail -n 60 "build-fuzz/logs/$target.log"
    done
    exit 1
fi
