#!/usr/bin/env bash
# The script debugger driven by a stock Debug Adapter Protocol client
# (tests/dap/*.test.mjs under node's own test runner) against the players of
# the build folder given. Without node or the client scripts/install-deps.sh
# installs, it skips (exit 77) on a developer's machine and fails under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || [[ ! -d "$here/node_modules/@vscode/debugadapter-testsupport" ]]; then
  echo "no node, or no tests/dap/node_modules: scripts/install-deps.sh installs them"
  [[ "${CI:-}" == "true" || "${CI:-}" == "1" ]] && exit 1
  exit 77
fi
cd "$here"
HOLMFAST_BUILD="$1" exec node --test --test-concurrency=1 ./*.test.mjs
