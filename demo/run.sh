#!/usr/bin/env bash
# Builds the demo package from demo/ and runs it in the player, with the
# demo game server and a patch server (holmfast-server) on loopback:
#   1. the desktop player (in a window when there is a display, off-screen
#      otherwise; its last frame saved as out/desktop.png), which runs its
#      build as it is;
#   2. an emulated Android phone with version 1.0.0 installed while the patch
#      server holds 1.1.0 (made by `holmfast-pack release` from the two
#      builds): it updates itself and restarts its scripts at 1.1.0;
#   3. the same phone again: it starts at 1.1.0 with nothing to download;
#   4. a fresh 1.0.0 phone while the server's patch is corrupted: the update
#      is refused and 1.0.0 goes on working.
# Each run plays the game by itself (HOLMFAST_DEMO_SHOTS), skipping the
# story video it starts with, and saves its screens as out/<run>-<screen>.png.
# With --build-only it builds the desktop player's package (out/desktop/package)
# and stops; HOLMFAST_DEMO_OUT names another folder for out/.
set -euo pipefail
build=${1:-build}
buildOnly=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
out="${HOLMFAST_DEMO_OUT:-$here/out}"
player="$build/apps/holmfast-player"
pack="$build/apps/holmfast-pack"
rm -rf "$out"
mkdir -p "$out"

# A build: the content folder a package carries (version record, script
# bundles from a Lua tree, asset bundles, the protocol).
make_build() {
  local lua=$1 dest=$2
  mkdir -p "$dest/proto"
  cp "$here/package/version.json" "$dest/version.json"
  "$pack" bundle lua "$lua" "$dest/lua"
  cp -r "$out/bundles/." "$dest/"
  mkdir -p "$dest/story"
  cp "$out/art/op.webm" "$dest/story/op.webm"
  protoc --proto_path="$here/proto" --descriptor_set_out="$dest/proto/demo.pb" --include_imports \
    "$here/proto/demo.proto"
}

echo "== building 1.0.0, and 1.1.0 with a changed script, and the release between them"
# The content's font is the system's DejaVu Sans (scripts/install-deps.sh
# installs it), packed as a font asset of its own bundle.
cp -r "$here/assets" "$out/assets"
mkdir -p "$out/assets/ui/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/assets/ui/fonts/dejavusans.ttf"
# The UI's pictures are drawn by a script: the atlas's sprites, the pixel
# font with its coin, the sparkle.
luajit "$here/art/sprites.lua" "$out/art"
"$pack" atlas "$out/art/demo" "$out/assets/ui/atlas/demo"
cp "$out/art/pixel.png" "$out/art/pixelfont.json" "$out/assets/ui/fonts/"
cp "$out/art/spark.png" "$out/assets/ui/texture/common/"
# The story video before the login: two seconds of a title over moving
# colours, VP9 in WebM, read from the package as story/op.webm.
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "gradients=s=640x360:r=25:d=2:speed=0.05,drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:text='Long ago, in Holmfast...':fontsize=40:fontcolor=white:x=(w-tw)/2:y=(h-th)/2" \
  -c:v libvpx-vp9 -b:v 400k -deadline realtime -cpu-used 8 -an "$out/art/op.webm"
"$pack" bundle assets "$out/assets" "$out/bundles"
make_build "$here/lua" "$out/build-1.0.0"
cp -r "$here/lua" "$out/lua-1.1.0"
sed -i 's/hello from the lua_network bundle/hello from the lua_network bundle, patched in 1.1.0/' \
  "$out/lua-1.1.0/network/greeting.lua"
make_build "$out/lua-1.1.0" "$out/build-1.1.0"
"$pack" release --from "$out/build-1.0.0" --to "$out/build-1.1.0" --out "$out/patch-server"

# The desktop player's package: the 1.0.0 build in its streaming assets.
mkdir -p "$out/desktop/package/StreamingAssets" "$out/desktop/data"
cp -r "$out/build-1.0.0/." "$out/desktop/package/StreamingAssets/"
# The built-in resources live in the application folder.
cp "$out/bundles/resources.bundle3d" "$out/desktop/package/resources.bundle3d"
if [ "$buildOnly" = "--build-only" ]; then exit 0; fi

# The demo game server and the patch server in one process, on free ports.
"$build/apps/holmfast-server" --port 0 --demo --http-root "$out/patch-server" --http-port 0 \
  > "$out/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
port="" http=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$out/server.log")
  http=$(sed -n 's/.*over HTTP on 127.0.0.1:\([0-9]*\).*/\1/p' "$out/server.log")
  [ -n "$port" ] && [ -n "$http" ] && break
  sleep 0.05
done
export HOLMFAST_DEMO_PORT="$port"
export HOLMFAST_DEMO_PATCH_URL="http://127.0.0.1:$http/"
echo "== holmfast-server: the demo game on port $port, the patch server on $HOLMFAST_DEMO_PATCH_URL"

echo "== desktop player"
HOLMFAST_DEMO_SHOTS="$out/desktop" "$player" --package "$out/desktop/package" --data "$out/desktop/data" \
  --seconds 6 --screenshot "$out/desktop.png"

# The phone's package: the 1.0.0 build as the assets/ folder of a zip.
android="$out/android"
mkdir -p "$android/package"
cp -r "$out/build-1.0.0" "$android/package/assets"
(cd "$android/package" && zip -qr ../game.apk assets)
phone() {
  local data=$1 shot=$2
  HOLMFAST_DEMO_SHOTS="${shot%.png}" "$player" --platform android --package "$android/game.apk" --data "$data" \
    --seconds 6 --screenshot "$shot"
  echo "version record now: $(cat "$data/version.json")"
}

echo "== emulated Android phone: first start after installing 1.0.0, the server holding 1.1.0"
mkdir -p "$android/data/clientcatch"
echo '{"resolution":720}' > "$android/data/clientcatch/main.json"
echo "stale" > "$android/data/old-patch.bin"
phone "$android/data" "$out/android-updated.png"
echo "data directory now: $(cd "$android/data" && ls -A | tr '\n' ' ')"

echo "== emulated Android phone: the second start, at 1.1.0 with nothing to download"
phone "$android/data" "$out/android-up-to-date.png"

echo "== emulated Android phone: a fresh 1.0.0 install while the server's patch is corrupted"
echo "   (intended: the update below is refused, and 1.0.0 keeps working)"
printf 'damaged' | dd of="$out/patch-server/lua.upkl" bs=1 seek=20 conv=notrunc status=none
mkdir -p "$android/data-corrupted"
phone "$android/data-corrupted" "$out/android-refused.png"
