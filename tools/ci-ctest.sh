#!/usr/bin/env bash
# Runs every test of a build folder; starts a window manager when a display is there.
set -euo pipefail
dir="$1"
wm_pid=""
if [[ -n "${DISPLAY:-}" ]] && command -v matchbox-window-manager >/dev/null; then
    matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    wm_pid=$!
fi
status=0
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
[[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
exit "$status"
