#!/usr/bin/env bash
# Builds the demo package from demo/ and runs it in the player: first as the
# desktop player (in a window when there is a display, off-screen otherwise;
# its last frame saved as out/desktop.png), then twice as an emulated Android
# phone (a first start that installs the package's version record, then a
# start with a patched data copy at a higher version, which stays in force).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
out="$here/out"
player="$build/apps/holmfast-player"
pack="$build/apps/holmfast-pack"
rm -rf "$out"

# The reference game server on a free loopback port, for the scripts to talk to.
mkdir -p "$out"
"$build/apps/holmfast-server" --port 0 > "$out/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$out/server.log")
  [ -n "$port" ] && break
  sleep 0.05
done
export HOLMFAST_DEMO_PORT="$port"
echo "== holmfast-server on port $port"

echo "== desktop player"
mkdir -p "$out/desktop/package/StreamingAssets" "$out/desktop/data"
cp "$here/package/version.json" "$out/desktop/package/StreamingAssets/version.json"
"$pack" bundle lua "$here/lua" "$out/desktop/package/StreamingAssets/lua"
# The content: asset bundles with their area manifests beside the scripts, and
# the built-in resources in the application folder.
# The font is the system's DejaVu Sans (scripts/install-deps.sh installs it),
# packed as a bytes asset of its own bundle.
cp -r "$here/assets" "$out/assets"
mkdir -p "$out/assets/ui/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/assets/ui/fonts/dejavusans.ttf"
"$pack" bundle assets "$out/assets" "$out/bundles"
cp -r "$out/bundles/." "$out/desktop/package/StreamingAssets/"
cp "$out/bundles/resources.bundle3d" "$out/desktop/package/resources.bundle3d"
mkdir -p "$out/desktop/package/StreamingAssets/proto"
protoc --proto_path="$here/proto" --descriptor_set_out="$out/desktop/package/StreamingAssets/proto/demo.pb" \
  --include_imports "$here/proto/demo.proto"
"$player" --package "$out/desktop/package" --data "$out/desktop/data" --seconds 3 --screenshot "$out/desktop.png"

echo "== emulated Android phone: first start after installation"
android="$out/android"
mkdir -p "$android/assets" "$android/data/clientcatch"
cp "$here/package/version.json" "$android/assets/version.json"
cp -r "$out/desktop/package/StreamingAssets/lua" "$android/assets/lua"
cp -r "$out/bundles/." "$android/assets/"
(cd "$android" && zip -qr game.apk assets)
echo '{"resolution":720}' > "$android/data/clientcatch/main.json"
echo "stale" > "$android/data/old-patch.bin"
"$player" --platform android --package "$android/game.apk" --data "$android/data" --seconds 2
echo "data directory now: $(cd "$android/data" && ls -A | tr '\n' ' ')"

echo "== emulated Android phone: a patched data copy at a higher version"
sed -i 's/"version":"1.0.0"/"version":"1.1.0"/' "$android/data/version.json"
"$player" --platform android --package "$android/game.apk" --data "$android/data" --seconds 2
