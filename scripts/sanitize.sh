#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer + UBSan (build-asan/) and with
# ThreadSanitizer (build-tsan/) and runs it under Xvfb with ctest. Everything in those builds is
# instrumented, JUCE and the plug-in binary that the host tests load included.
#
#   scripts/sanitize.sh [asan|tsan|all] [--short] [--asan-in-fuzz-build]
#
# --short               only the core, controller, port, file and host-harness suites (no GUI)
# --asan-in-fuzz-build  build and run the ASan tests in build-fuzz/ (scripts/fuzz.sh's build,
#                       ASan + UBSan as well), so JUCE is compiled once for fuzzing and ASan
# Suppressions (third-party reports only) live in tests/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/hardening-common.sh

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

# The suites that need no window: program data, controller, synthesizer link, ports, files,
# processor, block processing, and the plug-in binary in the VST host (stress tests included).
short_suites='^(ProgramRecord|BankProgram|FactoryData|Controller|SynthLink|MidiPorts|HostMidiRouting|ClockGen|Processor|BlockProcessing|SettingsFile|SafeFileWriter|UserBankFile|FileMan|FileFault|BulkReceiveFault|PluginHost|PluginSynthLink|PluginBlockMidi|PluginStress|ControllerStress)[A-Za-z]*Test'

jobs="$(nproc)"
supp="$PWD/tests/sanitizers"

run_suite() {
    local dir="$1"
    local filter=()
    [ "$short" -eq 1 ] && filter=(-R "$short_suites")
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j "$jobs" "${filter[@]}")
}

install_hardening_packages
failed=0

if [ "$mode" = asan ] || [ "$mode" = all ]; then
    configure_clang_build "$asan_dir" "${asan_options[@]}"
    cmake --build "$asan_dir" --target quorix_tests -j "$jobs"
    export ASAN_OPTIONS="detect_leaks=1:suppressions=$supp/asan.supp:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
    run_suite "$asan_dir" || failed=1
fi

if [ "$mode" = tsan ] || [ "$mode" = all ]; then
    configure_clang_build build-tsan -DQUORIX_TSAN=ON
    cmake --build build-tsan --target quorix_tests -j "$jobs"
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:halt_on_error=0:exitcode=66:print_suppressions=0"
    run_suite build-tsan || failed=1
fi

exit "$failed"
