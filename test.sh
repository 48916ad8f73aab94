#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build with warnings as
# errors, then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

scripts/build.sh build -DARTPACK_WERROR=ON
(cd build && ctest --output-on-failure -j"$(nproc)")

BUILD_TYPE=Debug scripts/build.sh build-sanitize -DARTPACK_SANITIZE=ON -DARTPACK_BENCHMARKS=OFF -DARTPACK_WERROR=ON
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")
