#!/usr/bin/env bash
# Sets up this machine, builds and runs the whole test suite. Exits non-zero on any failure.
#   ./scripts/test.sh              the plain build (what CI runs)
#   ./scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
dir=$(./scripts/build.sh "$@" | tail -n 1)

export QT_QPA_PLATFORM=offscreen
# Qt's own start-up allocations are not ours to chase.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
cd "$dir"
ctest --output-on-failure -j2
