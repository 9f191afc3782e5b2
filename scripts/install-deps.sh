#!/usr/bin/env bash
# Installs the Debian packages Holmfast builds, tests and runs with.
# Idempotent: quiet when everything is present, and only refreshes the
# package lists when something has to be installed.
#
#   install-deps.sh                  the native build
#   install-deps.sh --cross aarch64  also the aarch64 cross build: the cross
#                                    compiler, qemu-user and the arm64 libraries
set -euo pipefail

cross=""
case "${1:-}" in
  "") ;;
  --cross)
    [[ "${2:-}" == "aarch64" ]] || { echo "install-deps: --cross knows only aarch64" >&2; exit 2; }
    cross=arm64 ;;
  *) echo "usage: install-deps.sh [--cross aarch64]" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev llvm
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libprotobuf-dev protobuf-compiler
  liblzma-dev libasio-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libstb-dev libzip-dev
  libimgui-dev libsdl2-dev libgl-dev fonts-noto-cjk
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libopenal-dev
  libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libvorbis-dev
  libtinygltf-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  xz-utils tar zip luajit lua-check
  nginx-light
)

# The libraries the cross build links, for arm64. Header-only packages
# (asio, nlohmann-json, CLI11) and the fonts are architecture "all": the
# native ones serve both builds. The tools (luajit, protoc, ffmpeg, xz) stay
# native: they are Multi-Arch "foreign", so an arm64 one would replace the
# amd64 one. Every arm64 package here is Multi-Arch "same", so it must have
# exactly the version of its amd64 twin: apt upgrades the installed amd64
# ones along with it.
cross_libraries=(
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libprotobuf-dev
  liblzma-dev libcurl4-openssl-dev libssl-dev
  libstb-dev libzip-dev
  libimgui-dev libsdl2-dev libgl-dev
  libfreetype-dev libharfbuzz-dev
  libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libopenal-dev
  libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libvorbis-dev
  libtinygltf-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if [[ -n "$cross" ]] && ! dpkg --print-foreign-architectures | grep -qx "$cross"; then
  echo "install-deps: adding the $cross architecture"
  $sudo dpkg --add-architecture "$cross"
fi
if [[ -n "$cross" ]]; then
  packages+=(g++-aarch64-linux-gnu qemu-user)
  for p in "${cross_libraries[@]}"; do packages+=("$p:$cross"); done
fi

# Whether NAME or NAME:ARCH is installed. With a second architecture, dpkg
# lists a library once per architecture: only the one asked for counts (the
# native one when none is named, or the "all" one of an architecture-free package).
# The script debugger's tests (tests/dap) drive the player with a stock Debug
# Adapter Protocol client from the npm registry, pinned by its package-lock.json.
if [[ -z "$cross" ]] && ! { command -v node && command -v npm; } >/dev/null; then
  packages+=(nodejs npm)
fi

native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=${1#*:}
  [[ "$arch" == "$1" ]] && arch=$native
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null | grep -Eqx "($arch|all) install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
fi

# The DAP client of tests/dap, as its lock file pins it (once; `npm ci` again after the lock changes).
dap="$(cd "$(dirname "$0")/.." && pwd)/tests/dap"
if [[ -z "$cross" && ( ! -d "$dap/node_modules" || "$dap/package-lock.json" -nt "$dap/node_modules" ) ]]; then
  echo "install-deps: npm ci in tests/dap"
  (cd "$dap" && npm ci --no-audit --no-fund --silent)
fi
