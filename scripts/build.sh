#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize), then prints that folder.
# Builds the named targets only when some are given (run.sh: the two programs), else everything.
# Build output goes to stderr. Used by test.sh and run.sh.
#   ./scripts/build.sh [--sanitize] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths relative to the checkout let clones of the project share one compiler cache.
export CCACHE_BASEDIR="$PWD"

dir=build
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  sanitize=ON
  shift
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S . -B "$dir" -G Ninja -DFERNHOLD_SANITIZE=$sanitize >&2
cmake --build "$dir" "${targets[@]}" >&2
echo "$dir"
