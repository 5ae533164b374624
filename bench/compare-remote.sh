#!/usr/bin/env bash
# Times fernhold-cli's backups to an rclone remote against `rclone copy` of the same tree to the
# same server: `rclone serve sftp` on localhost over a temporary folder, with a temporary rclone
# configuration. Prints the median of each case and its ratio to rclone copy.
#
#   bench/compare-remote.sh [--runs N] [--corpus small|large] [--work DIR] [--keep]
#   (also reached as bench/compare.sh --remote ...)
#
#   --runs N        timed runs per case (default 3)
#   --corpus NAME   the corpus of bench/make_corpus.py (default small: 50,000 files of up to
#                   64 KiB and twenty of 8 MiB; large: eight files of 256 MiB)
#   --work DIR      where the corpus, the served folder and the data go (default
#                   /tmp/fernhold-compare-remote); emptied first
#   --keep          leave them behind
#
# Cases: a full backup into an emptied folder, and a run with nothing changed (fernhold-cli with
# and without the history, rclone copy, which compares each file's size and time on the server).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
corpus=small
work=/tmp/fernhold-compare-remote
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
command -v rclone > /dev/null || { echo "rclone is not installed (Debian package rclone)" >&2; exit 2; }

[ -d build ] || cmake -S . -B build -G Ninja >&2
cmake --build build --target fernhold-cli >&2
cli=$PWD/build/src/cli/fernhold-cli

rm -rf "$work"
mkdir -p "$work/results" "$work/served"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null
  [ "$keep" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

# The server: its own configuration, host keys in the work folder, no statistics lines.
RCLONE_CONFIG=$work/none.conf rclone serve sftp "$work/served" --addr 127.0.0.1:0 \
  --user bench --pass bench --cache-dir "$work/cache" --stats 0 -v --log-file "$work/server.log" &
server_pid=$!
for _ in $(seq 300); do
  port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$work/server.log" 2> /dev/null | cut -d: -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "rclone serve sftp did not start" >&2; exit 1; }
export RCLONE_CONFIG=$work/rclone.conf
printf '[bench]\ntype = sftp\nhost = 127.0.0.1\nport = %s\nuser = bench\npass = %s\n' \
  "$port" "$(rclone obscure bench)" > "$RCLONE_CONFIG"

echo "Generating the $corpus corpus ..." >&2
source=$work/corpus
python3 bench/make_corpus.py "$corpus" "$source"
data=$work/data
"$cli" --data "$data" create Bench > /dev/null
"$cli" --data "$data" add Bench "$source" > /dev/null

# measure CASE TOOL COMMAND...: one timed run; appends its seconds to the case's results.
measure() {
  local case=$1 tool=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }" >> "$work/results/$case@$tool"
}

backup=("$cli" --data "$data" --quiet backup Bench bench:fernhold)
copy=(rclone copy "$source" bench:rclone/corpus)
for _ in $(seq "$runs"); do
  echo "Timing full backups ..." >&2
  rm -rf "$work/served/fernhold" "$work/served/rclone" "$data/Hist-0001.txt"
  measure "full backup" fernhold-cli "${backup[@]}"
  measure "full backup" "rclone copy" "${copy[@]}"
  echo "Timing runs with nothing changed ..." >&2
  measure "nothing changed" fernhold-cli "${backup[@]}"
  measure "nothing changed" "fernhold-cli --no-history" "${backup[@]}" --no-history
  measure "nothing changed" "rclone copy" "${copy[@]}"
done

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "corpus: $corpus, $(find "$source" -type f | wc -l) files, $(du -sh "$source" | cut -f1)"
printf '%-18s %-28s %9s %9s\n' "case" "tool" "median s" "ratio"
for case in "full backup" "nothing changed"; do
  reference=$(median < "$work/results/$case@rclone copy")
  for file in "$work/results/$case@"*; do
    time=$(median < "$file")
    printf '%-18s %-28s %9.3f %9.2f\n' "$case" "${file##*@}" "$time" \
      "$(awk "BEGIN { print $time / $reference }")"
  done
done
