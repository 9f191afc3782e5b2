#!/usr/bin/env bash
# `make demo` as a newcomer runs it: every run of the demo goes to its end,
# and nothing it prints is a warning or an error.
set -uo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log=$(HOLMFAST_DEMO_OUT="$out" bash "$(dirname "$0")/../../demo/run.sh" "$build" 2>&1)
code=$?
if [[ $code -ne 0 ]] || grep -Eq '^\[(warning|error|exception|assert)\]' <<<"$log"; then
  printf '%s\n' "$log"
  echo "the demo ended with exit code $code; its warnings and errors:"
  grep -E '^\[(warning|error|exception|assert)\]' <<<"$log"
  exit 1
fi
