#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
#   scripts/deps.sh [--fuzz]     --fuzz adds clang and its libFuzzer/sanitizer runtime
set -euo pipefail
if [ "$(uname -s)" = Darwin ]; then
  # macOS: the same libraries from Homebrew; the compiler and libc++ come with Xcode's command
  # line tools. Not yet tried on a Mac.
  brew install cmake ninja pkg-config googletest google-benchmark qt pugixml libzip openssl isa-l spdlog \
    fmt fast_float nlohmann-json cli11 node
  exit 0
fi
# clang and libc++ build the libraries and the tool a second time, as a Mac's toolchain would.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libgl-dev libpugixml-dev libzip-dev zlib1g-dev libssl-dev libisal-dev libspdlog-dev
  libfmt-dev libfast-float-dev nlohmann-json3-dev libcli11-dev nodejs xvfb xauth qt6-translations-l10n
  clang libc++-dev libc++abi-dev ccache)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from elsewhere than Debian; it only has to be on the PATH.
if command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
