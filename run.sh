#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show: scroller, starshow, picshow, then
# selfview (or only the programs named: ./run.sh picshow). With a display each opens in a
# window (the program's own keys move it on: Esc for scroller, any key for the others); without one they
# run headless through a short key script and their recordings are left in recordings/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build >&2

programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(scroller starshow picshow selfview)

# Keys that take each program through to its end when nobody is there to press them.
keys_for() {
  case "$1" in
    scroller) echo "15:Esc" ;;
    starshow) echo "8:Space,11.5:Space" ;;
    picshow) echo "3:Space" ;;
    selfview) echo "4:Space" ;;
    *) echo "unknown program '$1' (scroller, starshow, picshow or selfview)" >&2; exit 2 ;;
  esac
}

windowed=""
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && windowed=yes
mkdir -p recordings
for program in "${programs[@]}"; do
  keys="$(keys_for "$program")"
  status=0
  if [ -n "$windowed" ]; then
    "build/bin/$program" || status=$?
  else
    "build/bin/$program" --headless --keys "$keys" --record "recordings/$program.gif" || status=$?
  fi
  echo "$program ended with exit code $status" >&2
  [ "$status" -eq 2 ] && exit 2  # the host refused an option or an output file
done
if [ -z "$windowed" ]; then
  echo "No display here, so the show ran headless. Recordings: $(pwd)/recordings/" >&2
fi
exit 0
