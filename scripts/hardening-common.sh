# Shared by scripts/fuzz.sh and scripts/sanitize.sh (sourced, not run): the clang packages the
# instrumented builds need and the one way they are configured.

. "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

install_hardening_packages() {
    install_missing_packages clang-14 libclang-rt-14-dev llvm-14
}

# configure_clang_build <build dir> <cmake options...>
# Every instrumented build is clang-14 with line tables: JUCE and the plug-in binary are compiled
# with the same flags as the tests, and reports name files and lines. QUORIX_HARDENING_OPT sets
# the optimisation: -O1 by default; -O0 compiles about a tenth faster but fuzzes a few times slower.
configure_clang_build() {
    local dir="$1"
    shift
    local flags="${QUORIX_HARDENING_OPT:--O1} -gline-tables-only -DNDEBUG"
    local launcher=()
    if command -v ccache >/dev/null; then
        export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
        export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
        "${launcher[@]}" "$@" >/dev/null
}

export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
