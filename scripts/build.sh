#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize), then prints that folder.
# Build output goes to stderr. Used by test.sh and run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths relative to the checkout let clones of the project share one compiler cache.
export CCACHE_BASEDIR="$PWD"

dir=build
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  sanitize=ON
fi
cmake -S . -B "$dir" -G Ninja -DFERNHOLD_SANITIZE=$sanitize >&2
cmake --build "$dir" >&2
echo "$dir"
