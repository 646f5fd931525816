#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration tests (GUI ones under Xvfb), the
# short fuzzing and sanitizer runs, then the Windows cross-build with its Wine smoke test
# (left out with QUORIX_SKIP_WINDOWS=1).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
. scripts/jobs.sh

export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
# Paths relative to the clone, so that another clone of the project (CI's) finds this one's objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# The scripts run below take the same count.
jobs="$(quorix_jobs)"
export QUORIX_JOBS="$jobs"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j "$jobs"

# Every test process removes the temporary folders it makes; those of the Linux legs all go into
# one folder here, which must be empty when they are done.
run_tmp="$(mktemp -d "${TMPDIR:-/tmp}/quorix-test-run-XXXXXX")"
outer_tmp="${TMPDIR:-}"
export TMPDIR="$run_tmp"

(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")

# Hardening, short forms: one clang build with coverage, ASan and UBSan serves both the fuzzers
# (five seconds each) and the suites that need no window. ThreadSanitizer needs a second
# instrumented build of everything, too long for CI; it runs with QUORIX_CI_TSAN=1 or by hand
# (scripts/sanitize.sh tsan).
scripts/fuzz.sh 5
scripts/sanitize.sh asan --short --asan-in-fuzz-build
if [ "${QUORIX_CI_TSAN:-0}" = 1 ]; then
    scripts/sanitize.sh tsan --short
fi

if [ -n "$(ls -A "$run_tmp")" ]; then
    echo "error: the tests left temporary files behind in $run_tmp:" >&2
    ls -A "$run_tmp" | head -n 20 >&2
    exit 1
fi
rmdir "$run_tmp"
if [ -n "$outer_tmp" ]; then export TMPDIR="$outer_tmp"; else unset TMPDIR; fi

# QUORIX_SKIP_WINDOWS=1 leaves out the Windows leg, the longest, while working.
if [ -x scripts/test-windows.sh ] && [ "${QUORIX_SKIP_WINDOWS:-0}" != 1 ]; then
    scripts/test-windows.sh
fi
