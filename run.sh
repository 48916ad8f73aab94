#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show: scroller, starshow, picshow, then
# selfview, one after another on one virtual PC (or only the programs named:
# ./run.sh picshow selfview). With a display the show plays in one window, moved on by its
# own keys (your keys work too; close the window to end it); without one it runs headless
# and leaves its recording in recordings/.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [PORT]: builds the page and serves it on this machine until Ctrl+C.
if [ "${1:-}" = "--web" ]; then
  port="${2:-8080}"
  if [ $# -gt 2 ] || ! [[ "$port" =~ ^[1-9][0-9]{0,4}$ ]] || [ "$port" -gt 65535 ]; then
    echo "run.sh: --web takes one port number (1-65535), not '${*:2}'" >&2
    exit 2
  fi
  scripts/build-web.sh >&2
  echo "The page: http://localhost:$port/ (Ctrl+C stops the server)" >&2
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
fi
scripts/install-deps.sh
scripts/build.sh build >&2

list=()
if [ $# -gt 0 ]; then
  # The lines of the built-in show for the programs named, in the order named.
  list_file="$(mktemp --suffix=.show)"
  trap 'rm -f "$list_file"' EXIT
  for program in "$@"; do
    line="$(grep -E "^${program}( |$)" show/default.show || true)"
    if [ -z "$line" ] || [[ "$program" == *[^a-z]* ]]; then
      echo "run.sh: unknown program '$program' (scroller, starshow, picshow or selfview)" >&2
      exit 2
    fi
    echo "$line" >>"$list_file"
  done
  list=("$list_file")
fi

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/artpack-show "${list[@]}" || status=$?
else
  mkdir -p recordings
  build/bin/artpack-show --headless --record recordings/show.gif "${list[@]}" || status=$?
  echo "No display here, so the show ran headless. Recording: $(pwd)/recordings/show.gif" >&2
fi
echo "The show ended with exit code $status" >&2
[ "$status" -eq 2 ] && exit 2  # a refused option, list or output file
exit 0
