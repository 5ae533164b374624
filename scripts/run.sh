#!/usr/bin/env bash
# Sets up this machine, builds and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
dir=$(./scripts/build.sh | tail -n 1)

if [ ! -x "$dir/src/app/fernhold" ]; then
  echo "The desktop program is not built yet in this version; run ./scripts/test.sh for the test suite." >&2
  exit 1
fi
exec "$dir/src/app/fernhold"
