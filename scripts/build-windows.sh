#!/usr/bin/env bash
# Cross-builds the Windows VST2 plug-in DLLs on Debian 12 with MinGW-w64.
#
#   scripts/build-windows.sh [x86_64|i686|all]      (default: all)
#
# Results: build-win/out/"Mopho x4 Quorix 64.dll" (x86-64) and build-win/out/"Mopho x4 Quorix.dll"
# (i686), each linked statically (C++ runtime, libpng, libjpeg, zlib) so that it imports only
# Windows system DLLs. Everything is done inside build-win/; a second run only rebuilds what
# changed. Environment: JOBS (parallel jobs; else scripts/jobs.sh), QUORIX_WIN_BUILD_DIR (instead of build-win),
# QUORIX_DEBIAN_MIRROR (where the Debian source packages come from), CCACHE_DIR.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ROOT/scripts/debian-packages.sh"
. "$ROOT/scripts/jobs.sh"
BW=${QUORIX_WIN_BUILD_DIR:-$ROOT/build-win}
JOBS=${JOBS:-$(quorix_jobs)}
MIRROR=${QUORIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}

case "${1:-all}" in
    x86_64) ARCHES=(x86_64) ;;
    i686)   ARCHES=(i686) ;;
    all)    ARCHES=(x86_64 i686) ;;
    *) echo "usage: $0 [x86_64|i686|all]" >&2; exit 2 ;;
esac

log() { printf '== %s\n' "$*"; }

# --- packages ----------------------------------------------------------------------------
PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
          wine64 cmake ninja-build ccache dpkg-dev xz-utils ca-certificates
          juce-modules-source fst-dev)
install_missing_packages "${PACKAGES[@]}"

mkdir -p "$BW/out"
export CCACHE_DIR=${CCACHE_DIR:-$BW/ccache}
# juce_core expands __DATE__/__TIME__; without this nothing JUCE compiles is ever a cache hit.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}

# --- Debian's libpng and libjpeg sources -------------------------------------------------
# Debian packages neither library for MinGW, so they are built from Debian's own source
# packages. A private apt configuration keeps the deb-src lines away from the machine's.
SRC=$BW/deps/src
fetch_source() {  # <source package> <directory prefix of the unpacked tree>
    local pkg=$1 dirprefix=$2
    if compgen -G "$SRC/$dirprefix-*/.quorix-unpacked" >/dev/null; then return; fi
    local apt=$BW/deps/apt codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$SRC"
    local key=/usr/share/keyrings/debian-archive-keyring.gpg
    cat > "$apt/sources.list" <<EOF
deb-src [signed-by=$key] $MIRROR $codename main
deb-src [signed-by=$key] $MIRROR $codename-updates main
deb-src [signed-by=$key] ${MIRROR%/debian}/debian-security $codename-security main
EOF
    APTOPT=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
            -o APT::Sandbox::User=root -q)
    if [[ ! -f $apt/updated ]]; then
        apt-get "${APTOPT[@]}" update >/dev/null
        touch "$apt/updated"
    fi
    # Newest version first; a mirror may list a version whose files it does not hold yet
    # (security updates), in which case the next one is used.
    local versions=() v i j t
    mapfile -t versions < <(apt-cache "${APTOPT[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u)
    for ((i = 0; i < ${#versions[@]}; i++)); do
        for ((j = i + 1; j < ${#versions[@]}; j++)); do
            if dpkg --compare-versions "${versions[j]}" gt "${versions[i]}"; then
                t=${versions[i]}; versions[i]=${versions[j]}; versions[j]=$t
            fi
        done
    done
    for v in "${versions[@]}"; do
        rm -rf "$SRC/$dirprefix"-*/
        if (cd "$SRC" && apt-get "${APTOPT[@]}" source "$pkg=$v" >/dev/null 2>&1); then
            log "unpacked Debian source $pkg $v"
            local d
            for d in "$SRC/$dirprefix"-*/; do touch "$d.quorix-unpacked"; done
            return
        fi
        echo "   $pkg $v not downloadable, trying an older version" >&2
    done
    echo "error: cannot get the Debian source package $pkg" >&2
    exit 1
}
fetch_source libpng1.6 libpng1.6
fetch_source libjpeg-turbo libjpeg-turbo
PNG_SRC=$(echo "$SRC"/libpng1.6-*/)
JPEG_SRC=$(echo "$SRC"/libjpeg-turbo-*/)

build_deps() {  # <triple>
    local triple=$1 prefix=$BW/deps/$1 arch=${1%%-*}
    local tc=$ROOT/cmake/toolchains/mingw-$arch.cmake
    local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DQUORIX_DEPS_PREFIX="$prefix"
                  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER_LAUNCHER=ccache
                  -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev)
    mkdir -p "$prefix/include" "$prefix/lib"

    # The VST2 interface is header-only; the plug-in's shim includes it by its usual name.
    mkdir -p "$prefix/include/pluginterfaces"
    cp -a /usr/include/pluginterfaces/fst "$prefix/include/pluginterfaces/"

    if [[ ! -f $prefix/lib/libpng16.a ]]; then
        log "$triple: libpng"
        cmake -S "$PNG_SRC" -B "$prefix/build/png" "${common[@]}" \
            -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
        cmake --build "$prefix/build/png" -j "$JOBS" >/dev/null
        cmake --install "$prefix/build/png" >/dev/null
    fi

    if [[ ! -f $prefix/lib/libjpeg.a ]]; then
        log "$triple: libjpeg"
        # No SIMD: it needs nasm, and the plug-in decodes no JPEGs on any hot path.
        cmake -S "$JPEG_SRC" -B "$prefix/build/jpeg" "${common[@]}" \
            -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >/dev/null
        cmake --build "$prefix/build/jpeg" -j "$JOBS" --target jpeg-static >/dev/null
        local h
        for h in jpeglib.h jmorecfg.h jerror.h jpegint.h; do  # JUCE defines JPEG_INTERNALS
            cp "$JPEG_SRC/$h" "$prefix/include/"
        done
        # windows.h (read before jpeglib.h in JUCE) brings rpcndr.h's global 'boolean', but
        # JUCE includes jpeglib.h inside a namespace and names jpeglibNamespace::boolean.
        sed 's|^#ifndef __RPCNDR_H__ .*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' \
            "$prefix/build/jpeg/jconfig.h" > "$prefix/include/jconfig.h"
        grep -q 'defined(__cplusplus)' "$prefix/include/jconfig.h" \
            || { echo "error: unexpected jconfig.h layout" >&2; exit 1; }
        cp "$prefix/build/jpeg/libjpeg.a" "$prefix/lib/libjpeg.a.tmp"
        mv "$prefix/lib/libjpeg.a.tmp" "$prefix/lib/libjpeg.a"
    fi
}

# --- JUCE, patched for 32-bit MinGW ------------------------------------------------------
# JUCE 7.0.5 reaches for its own UUID lookup on 32-bit MinGW, which no longer compiles with
# it; MinGW's __uuidof works there as it does on x86-64. The fix goes into a copy of Debian's
# modules and of its CMake package (JUCE_DIR), which names the modules by absolute paths.
JUCE_CFG_SRC=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$' | head -n1)")
JUCE_VERSION=$(dpkg-query -W -f='${Version}' juce-modules-source-data)
JUCE_COPY=$BW/juce
if [[ "$(cat "$JUCE_COPY/.version" 2>/dev/null)" != "$JUCE_VERSION" ]]; then
    log "JUCE $JUCE_VERSION: patched copy"
    rm -rf "$JUCE_COPY"
    mkdir -p "$JUCE_COPY/cmake"
    cp -a /usr/share/juce/modules "$JUCE_COPY/modules"
    ptr=$JUCE_COPY/modules/juce_core/native/juce_win32_ComSmartPtr.h
    sed -i 's/^#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER)/#if (! defined (_MSC_VER)/' "$ptr"
    grep -q '^#if (! defined (_MSC_VER) && ! defined (__uuidof))' "$ptr" \
        || { echo "error: JUCE's $ptr is not the expected one" >&2; exit 1; }
    cp -a "$JUCE_CFG_SRC"/. "$JUCE_COPY/cmake/"
    sed -i -e "s|\"$JUCE_CFG_SRC/|\"\${CMAKE_CURRENT_LIST_DIR}/|g" \
           -e "s|/usr/share/juce/modules|$JUCE_COPY/modules|g" "$JUCE_COPY/cmake/JUCEConfig.cmake"
    grep -q "$JUCE_COPY/modules/\${_juce_module}" "$JUCE_COPY/cmake/JUCEConfig.cmake" \
        || { echo "error: JUCE's JUCEConfig.cmake is not the expected one" >&2; exit 1; }
    echo "$JUCE_VERSION" > "$JUCE_COPY/.version"
fi

# --- the plug-in -------------------------------------------------------------------------
for arch in "${ARCHES[@]}"; do
    triple=$arch-w64-mingw32
    build_deps "$triple"
    bdir=$BW/$triple
    if [[ ! -f $bdir/CMakeCache.txt ]]; then
        log "$triple: configure"
        cmake -S "$ROOT" -B "$bdir" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-$arch.cmake" \
            -DQUORIX_DEPS_PREFIX="$BW/deps/$triple" \
            -DJUCE_DIR="$JUCE_COPY/cmake" \
            -DCMAKE_BUILD_TYPE=Release -DQUORIX_BUILD_TESTS=OFF \
            -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    fi
    log "$triple: build"
    cmake --build "$bdir" -j "$JOBS" --target QuorixPlugin_VST
    if [[ $arch == x86_64 ]]; then name="Mopho x4 Quorix 64"; else name="Mopho x4 Quorix"; fi
    dll=$bdir/QuorixPlugin_artefacts/Release/VST/$name.dll
    [[ -f $dll ]] || { echo "error: $dll was not built" >&2; exit 1; }
    # The build tree keeps the symbols for debugging; the shipped copy goes without them.
    if [[ ! -f "$BW/out/$name.dll" || "$dll" -nt "$BW/out/$name.dll" ]]; then
        "$triple-strip" --strip-unneeded -o "$BW/out/$name.dll.tmp" "$dll"
        mv "$BW/out/$name.dll.tmp" "$BW/out/$name.dll"
    fi
    log "$triple: $BW/out/$name.dll ($(stat -c %s "$BW/out/$name.dll") bytes)"
done
