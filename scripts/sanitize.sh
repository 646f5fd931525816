#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer + UBSan (build-asan/) and with
# ThreadSanitizer (build-tsan/) and runs it under Xvfb with ctest. Everything in those builds is
# instrumented, JUCE and the plug-in binary that the host tests load included.
#
#   scripts/sanitize.sh [asan|tsan|all] [--short] [--asan-in-fuzz-build]
#
# --short               build the core alone (QUORIX_CORE_ONLY: no editor source, a blank
#                       stand-in for the editor) and run its suites: program data, controller,
#                       ports, clock, files, processor, the plug-in in the VST host, stress and
#                       fault tests (the list is in tests/CMakeLists.txt)
# --asan-in-fuzz-build  build and run the ASan tests in build-fuzz/ (scripts/fuzz.sh's build,
#                       ASan + UBSan as well), so JUCE is compiled once for fuzzing and ASan
# Suppressions (third-party reports only) live in tests/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/hardening-common.sh
source scripts/jobs.sh

mode=all
short=0
asan_dir=build-asan
asan_options=(-DQUORIX_SANITIZE=ON)
for arg in "$@"; do
    case "$arg" in
        asan|tsan|all) mode="$arg" ;;
        --short) short=1 ;;
        --asan-in-fuzz-build) asan_dir=build-fuzz; asan_options=(-DQUORIX_FUZZ=ON) ;;
        *) echo "usage: $0 [asan|tsan|all] [--short] [--asan-in-fuzz-build]" >&2; exit 2 ;;
    esac
done

jobs="$(quorix_jobs)"
supp="$PWD/tests/sanitizers"

# The short run needs the test program only; the whole run also the tools its tests call.
build_targets() {
    if [ "$short" -eq 1 ]; then
        cmake --build "$1" --target quorix_tests -j "$jobs"
    else
        cmake --build "$1" -j "$jobs"
    fi
}

run_suite() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")
}

# The short runs build the core without the editor and only its suites (tests/CMakeLists.txt).
core_only=(-DQUORIX_CORE_ONLY=OFF)
[ "$short" -eq 1 ] && core_only=(-DQUORIX_CORE_ONLY=ON)

install_hardening_packages
failed=0

if [ "$mode" = asan ] || [ "$mode" = all ]; then
    configure_clang_build "$asan_dir" "${asan_options[@]}" "${core_only[@]}"
    build_targets "$asan_dir"
    export ASAN_OPTIONS="detect_leaks=1:suppressions=$supp/asan.supp:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
    run_suite "$asan_dir" || failed=1
fi

if [ "$mode" = tsan ] || [ "$mode" = all ]; then
    configure_clang_build build-tsan -DQUORIX_TSAN=ON "${core_only[@]}"
    build_targets build-tsan
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:halt_on_error=0:exitcode=66:print_suppressions=0"
    run_suite build-tsan || failed=1
fi

exit "$failed"
