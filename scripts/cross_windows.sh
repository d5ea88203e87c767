#!/usr/bin/env bash
# Builds the libraries and the `briefing` tool for 64-bit Windows with Debian's mingw-w64 and
# runs what of their tests builds there under wine, then converts an XLSX, an ODS and a CSV with
# briefing.exe and compares the briefings with the Linux build's.
#   scripts/cross_windows.sh
# Environment: BUILD_DIR (default build-windows), JOBS (default: nproc).
# The window is left out: Qt for Windows is not in Debian.
#
# Dependencies, all from Debian: zlib from libz-mingw-w64-dev; pugixml, libzip and OpenSSL's
# libcrypto built from Debian's source packages (the versions below, which are those of Debian 12,
# and for OpenSSL the newest of Debian 12, which security updates move; fetched
# through a deb-src line for the archive this machine uses, in a private apt state so that the
# system's apt configuration is not touched); GoogleTest from Debian's sources in
# /usr/src/googletest; fmt, spdlog, fast_float, CLI11 and nlohmann/json as headers only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-windows}"
jobs="${JOBS:-$(nproc)}"
started=$(date +%s)

PUGIXML_VERSION=1.13-0.2
LIBZIP_VERSION=1.7.3-1

host=x86_64-w64-mingw32
deps="$build/deps"        # sources and their builds
prefix="$build/prefix"    # what the project builds against

install_missing() {  # PACKAGE...: installs those not installed yet
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

"$root/scripts/deps.sh"
install_missing g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine dpkg-dev make

mkdir -p "$deps" "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/lib/cmake"

# --- the toolchain ---------------------------------------------------------------------------
# The posix thread model: std::thread and std::mutex need it with GCC 12. Everything is linked
# statically, so that the executables run under wine without DLLs beside them.
cat >"$build/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
EOF
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR=
export WINEDEBUG=-all WINEPREFIX="$build/wine"
cmake_cross() {  # SOURCE BUILD [OPTION...]
  local source=$1 out=$2
  shift 2
  cmake -S "$source" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$out" --parallel "$jobs" >/dev/null
  cmake --install "$out" >/dev/null
}

# --- Debian's sources ------------------------------------------------------------------------
fetch_source() {  # PACKAGE [VERSION]: unpacks the source package (the newest without VERSION) into $deps/PACKAGE
  local package=$1 version=${2:-}
  [ -d "$deps/$package" ] && return 0
  local apt="$deps/apt"
  if [ ! -d "$apt/lists" ]; then
    mkdir -p "$apt/lists/partial" "$apt/sources"
    # deb-src beside every Debian deb entry of this machine, nothing else.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && grep -E '^[[:space:]]*deb[[:space:]].*debian' "$f" | sed 's/^\([[:space:]]*\)deb\([[:space:]]\)/\1deb-src\2/' \
        >>"$apt/sources/debian.list" || true
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && grep -q 'debian' "$f" && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources/$(basename "$f")"
    done
  fi
  local options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources"
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  [ -n "$(ls "$apt/lists" | grep -v partial)" ] || apt-get "${options[@]}" update -qq
  (cd "$deps" && apt-get "${options[@]}" source -qq --download-only "$package${version:+=$version}" >/dev/null \
    && dpkg-source -x --no-check "$(ls "${package}"_*.dsc | head -n1)" "$package" >/dev/null)
}

if [ ! -f "$prefix/lib/cmake/pugixml/pugixml-config.cmake" ] && [ ! -f "$prefix/lib/cmake/pugixml/pugixmlConfig.cmake" ]; then
  fetch_source pugixml "$PUGIXML_VERSION"
  cmake_cross "$deps/pugixml" "$deps/pugixml-build" -DPUGIXML_BUILD_TESTS=OFF
fi
if [ ! -f "$prefix/lib/pkgconfig/libzip.pc" ]; then
  fetch_source libzip "$LIBZIP_VERSION"
  # Only what reading a workbook needs: deflate through zlib, no encryption or other methods.
  cmake_cross "$deps/libzip" "$deps/libzip-build" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
fi
if [ ! -f "$prefix/lib/libcrypto.a" ]; then
  # libcrypto alone (decrypting workbooks saved with the default password), static, from the
  # newest source of Debian 12's OpenSSL: security updates replace the older ones in the archive.
  fetch_source openssl
  (cd "$deps/openssl" && CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
    ./Configure mingw64 --prefix="$prefix" --libdir=lib no-shared no-tests no-engine \
      no-module no-legacy >/dev/null \
    && make -j"$jobs" build_libs >/dev/null && make install_dev >/dev/null)
fi
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake_cross /usr/src/googletest "$deps/googletest-build" -Dgtest_disable_pthreads=OFF
fi

# The header-only libraries: their headers copied beside the others (the system's include folder
# must not come into a Windows build) and a package file each, under the names the project asks for.
for dir in fmt spdlog fast_float CLI nlohmann; do
  rm -rf "${prefix:?}/include/$dir"
  cp -r "/usr/include/$dir" "$prefix/include/"
done
header_package() {  # NAME TARGET DEFINITIONS [DEPENDENCY]
  mkdir -p "$prefix/lib/cmake/$1"
  cat >"$prefix/lib/cmake/$1/$1Config.cmake" <<EOF
if(NOT TARGET $2)
  add_library($2 INTERFACE IMPORTED)
  set_target_properties($2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include"
    INTERFACE_COMPILE_DEFINITIONS "$3" INTERFACE_LINK_LIBRARIES "${4:-}")
endif()
EOF
}
header_package fmt fmt::fmt "FMT_HEADER_ONLY=1"
header_package spdlog spdlog::spdlog "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL" fmt::fmt
echo 'include(CMakeFindDependencyMacro)
find_dependency(fmt)' | cat - "$prefix/lib/cmake/spdlog/spdlogConfig.cmake" >"$prefix/lib/cmake/spdlog/c" \
  && mv "$prefix/lib/cmake/spdlog/c" "$prefix/lib/cmake/spdlog/spdlogConfig.cmake"
header_package FastFloat FastFloat::fast_float ""
header_package CLI11 CLI11::CLI11 ""
header_package nlohmann_json nlohmann_json::nlohmann_json ""
deps_done=$(date +%s)

# --- the project -----------------------------------------------------------------------------
# No node for the differential CSV test: the build machine's cannot run under wine.
cmake -S "$root" -B "$build/project" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DNODE_BIN= \
  -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON \
  -DBRIEFING_BUILD_APP=OFF -DBRIEFING_BUILD_BENCH=OFF -DBRIEFING_BUILD_TESTS="${WINDOWS_TESTS:-ON}" >/dev/null
cmake --build "$build/project" --parallel "$jobs"
echo "windows: dependencies $((deps_done - started)) s, build $(( $(date +%s) - deps_done )) s"

# --- under wine --------------------------------------------------------------------------------
# briefing.exe must write the same briefings as the Linux build (build/ or $LINUX_BUILD).
linux="${LINUX_BUILD:-$root/build}/app/briefing"
status=0
if [ -x "$linux" ]; then
  compare=$(mktemp -d)
  fixtures="$root/pkg_spreadsheet/tests/fixtures"
  for input in "$fixtures/xlsx/libreoffice_briefing.xlsx" "$fixtures/ods/briefing_libreoffice.ods" \
               "$fixtures/xlsx/libreoffice_briefing.csv"; do
    name=$(basename "$input")
    for side in linux slashes backslashes; do
      mkdir -p "$compare/$side/$name" "$compare/home/Documents" "$compare/home/Downloads"
      cp "$input" "$compare/$side/$name/"
    done
    HOME="$compare/home" "$linux" make "$compare/linux/$name/$name" >/dev/null 2>&1 || true
    # The path as Qt gives it on Windows and as a user types it (Z: is wine's /).
    HOME="Z:$compare/home" wine "$build/project/app/briefing.exe" make "Z:$compare/slashes/$name/$name" >/dev/null 2>&1 || true
    HOME="Z:$compare/home" wine "$build/project/app/briefing.exe" make "Z:${compare//\//\\}\\backslashes\\$name\\$name" \
      >/dev/null 2>&1 || true
    for side in slashes backslashes; do
      if diff -r "$compare/linux/$name" "$compare/$side/$name" >/dev/null && ls "$compare/$side/$name"/briefing_* >/dev/null 2>&1; then
        echo "briefing.exe make $name (path with $side): same briefing as the Linux build's"
      else
        echo "briefing.exe make $name (path with $side): DIFFERS from the Linux build's"; status=1
      fi
    done
  done
  rm -rf "$compare"
fi
# Every test that builds for Windows; the tool's own tests need fork and pipes and are not built.
(cd "$build/project" && ctest --parallel "$jobs" --timeout 300 --output-on-failure) >"$build/ctest.log" 2>&1 || status=1
grep -E "tests passed|^[[:space:]]+[0-9]+ - " "$build/ctest.log" || true
echo "windows: all $(( $(date +%s) - started )) s"
exit "$status"
