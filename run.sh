#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show. With a display it opens a window
# (close it or press a key to move on); without one it runs headless and records the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/picshow "$@"
fi

mkdir -p recordings
build/bin/picshow --headless --keys 3:Space --record recordings/picshow.gif \
  --screenshot 1:recordings/picshow-picture.png --screenshot exit:recordings/picshow-exit.png "$@"
echo "No display here: ran headless. Recording: $(pwd)/recordings/picshow.gif" >&2
