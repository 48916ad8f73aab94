#!/usr/bin/env bash
# The window front-end's host cost while picshow shows its picture: CPU time of the whole
# process divided by wall time, at the adapter's 70 frames a second, in a 640x480 picture
# area on a virtual X server. Prints one line: "picshow window: X.X % of one core".
#   bench/window/picshow_window_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build="${1:-build}"
seconds="${2:-15}"
program="$(cd "$build" && pwd)/bin/picshow"
xvfb-run -a -s "-noreset -screen 0 1024x768x24" bash -c '
  TIMEFORMAT="%R %U %S"
  { time "$0" --keys "$1:Space" --final-screen none >/dev/null 2>&1 ; } 2>&1 |
    awk "{ printf \"picshow window: %.1f %% of one core (%.1f s wall, %.2f s CPU)\n\", 100 * (\$2 + \$3) / \$1, \$1, \$2 + \$3 }"
' "$program" "$seconds"
