#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build with warnings as
# errors (with the web page and its browser test), then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

scripts/build.sh build -DARTPACK_WERROR=ON
# The web page, with the content tools of the build above; its browser test (web_page) then
# runs in the ctest below.
ARTPACK_NATIVE_TOOLS=build scripts/build-web.sh --browser-test
(cd build && ctest --output-on-failure -j"$(nproc)")

BUILD_TYPE=Debug scripts/build.sh build-sanitize -DARTPACK_SANITIZE=ON -DARTPACK_BENCHMARKS=OFF -DARTPACK_WERROR=ON
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$(realpath ../tests/lsan.supp)" UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")

# The fuzz targets (fuzz/), built with clang: each over its seed corpus, then a few seconds of
# fuzzing; any finding fails the run.
scripts/fuzz.sh
