#!/usr/bin/env bash
# Checks the Windows plug-in DLLs that scripts/build-windows.sh makes (it is run first, and
# rebuilds only what changed; QUORIX_SKIP_BUILD=1 skips it).
#
# 64-bit: the command-line VST host, cross-built for Windows, loads the DLL under Wine
#         (headless), then opens its editor under Xvfb and takes a screenshot, and clicks
#         into the editor to see that the host's window keeps the keyboard.
# 32-bit: this kernel runs no 32-bit programs (so no 32-bit Wine), so the DLL is checked
#         statically: PE format, entry point exports, and every imported function against the
#         export tables of Wine's own 32-bit system DLLs (Debian's libwine:i386, unpacked
#         into the build tree, not installed).
#
# One line per check; the exit status is non-zero when any check fails.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ROOT/scripts/debian-packages.sh"
. "$ROOT/scripts/jobs.sh"
BW=${QUORIX_WIN_BUILD_DIR:-$ROOT/build-win}
JOBS=${JOBS:-$(quorix_jobs)}
MIRROR=${QUORIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
DLL64="$BW/out/Mopho x4 Quorix 64.dll"
DLL32="$BW/out/Mopho x4 Quorix.dll"

failures=0
checks=0
pass() { checks=$((checks + 1)); printf 'ok   %s\n' "$*"; }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); printf 'FAIL %s\n' "$*"; }
check() {  # <description> <command...>
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
die() { echo "error: $*" >&2; exit 1; }
log() { printf '== %s\n' "$*"; }

# --- packages and the DLLs ---------------------------------------------------------------
PACKAGES=(wine64 xvfb xauth python3 mingw-w64 g++-mingw-w64-x86-64-posix cmake ninja-build ccache)
install_missing_packages "${PACKAGES[@]}" || die "cannot install ${missing[*]}"

if [[ ${QUORIX_SKIP_BUILD:-0} != 1 ]]; then
    "$ROOT/scripts/build-windows.sh" all || die "the Windows build failed"
fi
[[ -f $DLL64 && -f $DLL32 ]] || die "missing DLLs in $BW/out (run scripts/build-windows.sh)"

export CCACHE_DIR=${CCACHE_DIR:-$BW/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}

# --- static checks -----------------------------------------------------------------------
# "<dll> <function>" per imported function (lower-case DLL names; "#<n>" for ordinals).
imports_of() {  # <objdump> <file>
    "$1" -p "$2" | awk '
        /^The Import Tables/        { inside = 1; next }
        inside && /^The |^PE File/  { exit }
        inside && /^\tDLL Name:/    { dll = tolower($3); next }
        inside && /^\tvma:/         { next }
        inside && dll != "" && /^\t[0-9a-f]+\t/ {
            if (NF >= 3) print dll, $3; else print dll, "#" $2
        }'
}
exports_of() {  # <objdump> <file>
    "$1" -p "$2" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p'
}

# Every imported function must be exported by a system DLL of the given set. Wine's DLLs
# stand for Windows: what Wine lacks would fail to load there first.
check_imports() {  # <label> <objdump> <dll> <directory of system DLLs>
    local label=$1 objdump=$2 file=$3 sysdir=$4
    local list dlls dll unresolved=() names
    list=$(imports_of "$objdump" "$file")
    [[ -n $list ]] || { fail "$label: import table readable"; return; }
    dlls=$(cut -d' ' -f1 <<<"$list" | sort -u)
    pass "$label: imports $(wc -l <<<"$list") functions from $(tr '\n' ' ' <<<"$dlls")"
    for dll in $dlls; do
        case $dll in
            libstdc++*|libgcc*|libwinpthread*|zlib1*|libpng*|libjpeg*)
                fail "$label: depends on the MinGW runtime or a library DLL: $dll"; continue ;;
        esac
        if [[ ! -f $sysdir/$dll ]]; then
            fail "$label: $dll is not a system DLL (not in $sysdir)"
            continue
        fi
        names=$(exports_of "$objdump" "$sysdir/$dll" | sort -u)
        while read -r _ fn; do
            [[ $fn == \#* ]] && continue
            grep -qxF -- "$fn" <<<"$names" || unresolved+=("$dll!$fn")
        done < <(grep "^$dll " <<<"$list")
    done
    if ((${#unresolved[@]})); then
        fail "$label: imports missing from the system DLLs: ${unresolved[*]}"
    else
        pass "$label: every imported function is exported by its system DLL"
    fi
}

format_is() {  # <objdump> <file> <format>
    "$1" -f "$2" | grep -q "file format $3\$"
}
exports_have() {  # <objdump> <file> <name>
    exports_of "$1" "$2" | grep -qxF "$3"
}
same_entry_point() {  # both names lead to one function
    local table
    table=$(i686-w64-mingw32-objdump -p "$DLL32" | sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' \
            | sed -n 's/.* \([0-9a-f]*\) Export RVA$/\1/p' | sort -u | wc -l)
    [[ $table == 1 ]]
}

# Wine's 32-bit PE DLLs: Debian ships them in libwine:i386, which cannot be installed next
# to wine64 here without i386 multiarch; its files are only read, so the package is unpacked.
fetch_wine32_dlls() {
    local dir=$BW/wine-i386 apt=$BW/wine-i386/apt
    WINE32_DLLS=$dir/root/usr/lib/i386-linux-gnu/wine/i386-windows
    [[ -f $WINE32_DLLS/kernel32.dll ]] && return 0
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/root"
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    local key=/usr/share/keyrings/debian-archive-keyring.gpg
    cat > "$apt/sources.list" <<EOF
deb [arch=i386 signed-by=$key] $MIRROR $codename main
deb [arch=i386 signed-by=$key] ${MIRROR%/debian}/debian-security $codename-security main
EOF
    local opt=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
               -o Dir::State::status=/dev/null -o APT::Architecture=i386
               -o APT::Architectures::=i386 -o APT::Sandbox::User=root -q)
    apt-get "${opt[@]}" update >/dev/null 2>&1 || return 1
    local version
    version=$(dpkg-query -W -f='${Version}' libwine 2>/dev/null)
    rm -f "$dir"/*.deb
    (cd "$dir" && { apt-get "${opt[@]}" download "libwine:i386=$version" >/dev/null 2>&1 \
                    || apt-get "${opt[@]}" download libwine:i386 >/dev/null 2>&1; }) || return 1
    dpkg-deb --fsys-tarfile "$dir"/libwine_*_i386.deb \
        | tar -x -C "$dir/root" --wildcards './usr/lib/i386-linux-gnu/wine/i386-windows/*.dll' || return 1
    rm -f "$dir"/*.deb
    [[ -f $WINE32_DLLS/kernel32.dll ]]
}

log "64-bit DLL, static checks"
O64=x86_64-w64-mingw32-objdump
WINE64_DLLS=$(dirname "$(dpkg -L libwine 2>/dev/null | grep '/x86_64-windows/kernel32.dll$' | head -n1)")
check "x86-64: file format pei-x86-64" format_is $O64 "$DLL64" pei-x86-64
check "x86-64: exports VSTPluginMain" exports_have $O64 "$DLL64" VSTPluginMain
check_imports "x86-64" $O64 "$DLL64" "$WINE64_DLLS"

log "32-bit DLL, static checks"
O32=i686-w64-mingw32-objdump
check "i686: file format pei-i386" format_is $O32 "$DLL32" pei-i386
check "i686: exports VSTPluginMain" exports_have $O32 "$DLL32" VSTPluginMain
check "i686: exports main" exports_have $O32 "$DLL32" main
check "i686: main and VSTPluginMain are one function" same_entry_point
if fetch_wine32_dlls; then
    check_imports "i686" $O32 "$DLL32" "$WINE32_DLLS"
else
    fail "i686: Wine's 32-bit DLLs (libwine:i386) could not be fetched"
fi

# --- the 64-bit DLL under Wine -----------------------------------------------------------
log "64-bit host for Windows"
HOSTSRC=$BW/vsthost-src HOSTBUILD=$BW/vsthost-x86_64
mkdir -p "$HOSTSRC"
cat > "$HOSTSRC/CMakeLists.txt.new" <<EOF
cmake_minimum_required(VERSION 3.22)
project(QuorixVstHostWindows CXX)
add_subdirectory("$ROOT/tools/vsthost" vsthost)
EOF
cmp -s "$HOSTSRC/CMakeLists.txt.new" "$HOSTSRC/CMakeLists.txt" \
    && rm "$HOSTSRC/CMakeLists.txt.new" || mv "$HOSTSRC/CMakeLists.txt.new" "$HOSTSRC/CMakeLists.txt"
if [[ ! -f $HOSTBUILD/CMakeCache.txt ]]; then
    cmake -S "$HOSTSRC" -B "$HOSTBUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-x86_64.cmake" \
        -DQUORIX_DEPS_PREFIX="$BW/deps/x86_64-w64-mingw32" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null || die "cannot configure the host"
fi
cmake --build "$HOSTBUILD" -j "$JOBS" --target vsthost >/dev/null || die "cannot build the host"
HOST=$HOSTBUILD/vsthost/vsthost.exe
check "vsthost.exe: file format pei-x86-64" format_is $O64 "$HOST" pei-x86-64
check_imports "vsthost.exe" $O64 "$HOST" "$WINE64_DLLS"

export WINEPREFIX=$BW/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    log "Wine prefix"
    (unset DISPLAY; timeout 300 $WINE wineboot -i >"$BW/wineboot.log" 2>&1); $WINESERVER -w
fi
check "Wine prefix ready" test -f "$WINEPREFIX/system.reg"

log "smoke test under Wine (headless)"
(cd "$BW/out" && unset DISPLAY && timeout 300 $WINE "$HOST" smoke "Mopho x4 Quorix 64.dll")
status=$?
$WINESERVER -w
if [[ $status == 0 ]]; then pass "x86-64: smoke test under Wine"; else fail "x86-64: smoke test under Wine (exit $status)"; fi

log "editor under Wine and Xvfb"
SHOT=$BW/editor-x86_64.png
rm -f "$SHOT"
(cd "$BW/out" && timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" \
    sh -c "$WINE \"\$1\" editor \"Mopho x4 Quorix 64.dll\" ../editor-x86_64.png; s=\$?; $WINESERVER -w; exit \$s" \
    sh "$HOST")
status=$?
if [[ $status == 0 ]]; then pass "x86-64: editor opened and captured"; else fail "x86-64: editor under Wine (exit $status)"; fi
# The host's window is magenta where nothing covers it: the editor must have painted it all.
painted() {
    python3 - "$SHOT" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert (depth, colour) == (8, 2), "expected 8-bit RGB"
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * 3 + 1
pixels = [raw[y * stride + 1 + x * 3:y * stride + 4 + x * 3] for y in range(height) for x in range(width)]
uncovered = sum(1 for p in pixels if p == b"\xff\x00\xff")
colours = len(set(pixels))
print(f"     {width} x {height}, {colours} colours, {uncovered} host pixels showing")
sys.exit(0 if width > 0 and uncovered * 100 < width * height else 1)
EOF
}
if [[ -f $SHOT ]]; then check "x86-64: the editor painted its window ($SHOT)" painted
else fail "x86-64: editor screenshot written"; fi

log "clicks into the editor under Wine and Xvfb leave the keyboard with the host"
(cd "$BW/out" && timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" \
    sh -c "$WINE \"\$1\" keys \"Mopho x4 Quorix 64.dll\"; s=\$?; $WINESERVER -w; exit \$s" \
    sh "$HOST")
status=$?
if [[ $status == 0 ]]; then pass "x86-64: the host keeps its keyboard"; else fail "x86-64: the host keeps its keyboard (exit $status)"; fi

echo "$((checks - failures)) of $checks checks passed"
((failures == 0))
