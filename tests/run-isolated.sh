#!/usr/bin/env bash
# Runs one test with a fresh HOME and XDG folders, so no test touches the real
# home or sees what another test left behind.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vantelo-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" \
       QT_QPA_PLATFORM=offscreen VANTELO_TEST_TMP="$tmp"
"$@"
