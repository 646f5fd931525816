#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration tests (GUI ones under Xvfb),
# then the Windows cross-build with its Wine smoke test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j "$jobs"

(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")

if [ -x scripts/test-windows.sh ]; then
    scripts/test-windows.sh
fi
