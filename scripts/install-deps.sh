#!/usr/bin/env bash
# Installs the Debian packages Holmfast builds, tests and runs with.
# Idempotent: quiet when everything is present, and only refreshes the
# package lists when something has to be installed.
set -euo pipefail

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
  xz-utils tar zip luajit
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
