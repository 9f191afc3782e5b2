#!/usr/bin/env bash
# Builds the demo package from demo/ and runs it in the player for a few seconds.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
out="$here/out"
rm -rf "$out"
mkdir -p "$out/package/StreamingAssets" "$out/data"
cp "$here/package/version.json" "$out/package/StreamingAssets/version.json"
"$build/apps/holmfast-pack" bundle lua "$here/lua" "$out/package/StreamingAssets/lua"

"$build/apps/holmfast-player" --package "$out/package" --data "$out/data" --seconds 3
