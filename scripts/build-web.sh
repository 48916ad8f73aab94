#!/usr/bin/env bash
# Builds the four programs for a web page into build-web/site/: a folder any static web server
# can serve (./run.sh --web serves it on localhost). Installs what is missing first: the
# packages of the native build, whose content tools make the programs' blocks, and Debian's
# emscripten. Nothing is fetched while building.
#   scripts/build-web.sh [--browser-test]
# --browser-test also installs chromium and the npm packages that the page test drives it with
# (build-web/npm/), so that ctest's web_page test runs instead of skipping.
# ARTPACK_NATIVE_TOOLS names the native build for the tools (default build-web/native).
set -euo pipefail
cd "$(dirname "$0")/.."

browser_test=""
for arg in "$@"; do
  case "$arg" in
    --browser-test) browser_test=yes ;;
    *) echo "build-web.sh: unknown argument '$arg' (--browser-test)" >&2; exit 2 ;;
  esac
done

web_dir=build-web
tools_dir="${ARTPACK_NATIVE_TOOLS:-$web_dir/native}"

scripts/install-deps.sh
packages=(emscripten)
[ -n "$browser_test" ] && packages+=(chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten runs its JavaScript tools with the node on PATH and finds their modules
# (acorn) in Debian's folder, which a node from elsewhere does not search by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The content tools and the font converter, built natively (in a build folder that is there
# already, as it is configured).
if [ ! -f "$tools_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$tools_dir" -DARTPACK_WINDOW=OFF \
    -DARTPACK_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$tools_dir" -j"$(nproc)" --target psf_to_cpp embed-blocks picshow-blocks \
  starshow-blocks scroller-blocks selfview-picture

emcmake cmake -S . -B "$web_dir" -DCMAKE_BUILD_TYPE=Release \
  -DARTPACK_NATIVE_TOOLS="$(realpath "$tools_dir")" >/dev/null
cmake --build "$web_dir" -j"$(nproc)" --target web_site

if [ -n "$browser_test" ]; then
  mkdir -p "$web_dir/npm"
  cp tests/web/package.json tests/web/package-lock.json "$web_dir/npm/"
  (cd "$web_dir/npm" && npm ci --ignore-scripts --no-audit --no-fund)
fi

echo "The page: $(realpath "$web_dir/site")/index.html ($(du -sh "$web_dir/site" | cut -f1)); ./run.sh --web serves it" >&2
