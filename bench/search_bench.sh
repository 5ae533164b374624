#!/usr/bin/env bash
# Builds the search benchmark and runs it; arguments go to the benchmark:
#   bench/search_bench.sh [--files N] [--runs N] [--keep] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || cmake -S . -B build -G Ninja >&2
cmake --build build --target search_bench >&2
exec build/bench/search_bench "$@"
