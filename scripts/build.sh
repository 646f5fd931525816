#!/usr/bin/env bash
# Builds the plug-in in Release and installs it where Linux hosts look for VST2 plug-ins.
# With --windows it also cross-builds the two Windows DLLs into build-win/out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
. scripts/jobs.sh

export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUORIX_BUILD_TESTS=OFF \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build-release --target QuorixPlugin_VST -j "$(quorix_jobs)"

mkdir -p "$HOME/.vst"
cp "build-release/QuorixPlugin_artefacts/Release/VST/Mopho x4 Quorix 64.so" "$HOME/.vst/"
echo "Installed $HOME/.vst/Mopho x4 Quorix 64.so"

if [ "${1:-}" = "--windows" ]; then
    scripts/build-windows.sh all
fi
