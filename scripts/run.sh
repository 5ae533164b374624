#!/usr/bin/env bash
# Sets up this machine, builds and starts the desktop program. On a machine without a display
# it shows the backup engine at work instead: fernhold-cli backs up a small generated sample.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --run
# Only the two programs: the tests and benchmarks are built by test.sh and the bench commands.
dir=$(./scripts/build.sh fernhold fernhold-cli | tail -n 1)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$dir/src/app/fernhold"
fi

echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset): showing a backup with fernhold-cli instead."
cli="$dir/src/cli/fernhold-cli"
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT

# A small home folder to back up: a few letters, photos and notes.
mkdir -p "$demo/home/Documents/Letters" "$demo/home/Pictures/Holiday" "$demo/home/Notes"
for i in 1 2 3 4 5; do
  printf 'Dear reader,\nthis is letter %s.\n' "$i" > "$demo/home/Documents/Letters/letter-$i.txt"
done
for i in 1 2 3; do
  head -c $((400000 * i)) /dev/urandom > "$demo/home/Pictures/Holiday/photo-$i.jpg"
done
seq 1 20000 > "$demo/home/Notes/numbers.txt"
touch "$demo/home/Notes/scratch.tmp"

data="$demo/Data"
target="$demo/backup"
mkdir -p "$target"
run() {
  echo
  printf '$ fernhold-cli'
  printf ' %q' "$@"
  echo
  "$cli" --data "$data" "$@"
}
run create Demo "Sample profile made by run.sh"
run add Demo "$demo/home" --exclude "*.tmp"
run backup Demo "$target"
run list

echo
echo "The backup is in $target (removed again when this script ends)."
echo "To start the desktop program without a display, run it under a virtual one:"
echo "  xvfb-run -a $dir/src/app/fernhold"
