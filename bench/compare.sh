#!/usr/bin/env bash
# Times fernhold-cli against rsync -rt, cp -r --preserve=timestamps and a tar | tar pipe on the
# same generated data in one run, and fernhold-cli count against find, and prints the median of
# each case, its peak memory (also per file of the corpus) and its ratio to the reference tool of
# the case. "vs 2nd" is the ratio to a second reference: the find scan for runs with nothing
# changed, and cp followed by a flush of the file system for full backups (fernhold-cli flushes
# the copies to the disk before its history claims them; cp alone leaves them in memory).
#
#   bench/compare.sh [--runs N] [--tiny] [--million] [--work DIR] [--keep]
#   bench/compare.sh --remote [OPTIONS]   backups to an rclone remote: bench/compare-remote.sh
#
#   --runs N    timed runs per case (default 5)
#   --tiny      also the corpus of 500,000 tiny files in 5,000 folders (long)
#   --million   also the corpus of 1,000,000 tiny files in 10,000 folders (long): the time and
#               memory per file at scale
#   --work DIR  where corpora and targets go (default /tmp/fernhold-compare); emptied first
#   --keep      leave the corpora and targets behind
#
# Corpora come from bench/make_corpus.py with a fixed seed. Targets are deleted and `sync` runs
# before every timed command, outside the timings: deleting many files takes longer than copying
# them, and write-back left over from one run must not slow the next. Caches stay warm, for
# every tool alike.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
tiny=0
million=0
work=/tmp/fernhold-compare
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --tiny) tiny=1; shift ;;
    --million) million=1; shift ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --remote) shift; exec bench/compare-remote.sh "$@" ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done

[ -d build ] || cmake -S . -B build -G Ninja >&2
cmake --build build --target fernhold-cli >&2
cli=$PWD/build/src/cli/fernhold-cli
corpus_tool=$PWD/bench/make_corpus.py

rm -rf "$work"
mkdir -p "$work/results"
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT

# measure CASE TOOL COMMAND...: one timed run; appends "seconds peak-KB" to the case's results.
measure() {
  local case=$1 tool=$2
  shift 2
  sync
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o "$work/memory" "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$(awk "BEGIN { print $end - $start }") $(tail -n 1 "$work/memory")" \
    >> "$work/results/$case@$tool"
}

# fresh_target DIR: an empty target folder.
fresh_target() {
  rm -rf "$1"
  mkdir -p "$1"
}

bench_corpus() {
  local name=$1 cases=$2
  local source=$work/corpus/$name data=$work/data-$name
  local fernhold=$work/target-fernhold-$name rsync_target=$work/target-rsync-$name
  local cp_target=$work/target-cp-$name tar_target=$work/target-tar-$name
  echo "Generating the $name corpus ..." >&2
  python3 "$corpus_tool" "$name" "$source"
  find "$source" -type f | wc -l > "$work/files-$name"
  "$cli" --data "$data" create Bench > /dev/null
  "$cli" --data "$data" add Bench "$source" > /dev/null
  local backup=("$cli" --data "$data" --quiet backup Bench "$fernhold")

  echo "Timing full backups of $name ..." >&2
  for _ in $(seq "$runs"); do
    fresh_target "$fernhold"
    rm -f "$data/Hist-0001.txt"
    measure "$name: full backup" fernhold-cli "${backup[@]}"
    fresh_target "$cp_target"
    measure "$name: full backup" cp cp -r --preserve=timestamps "$source" "$cp_target/"
    fresh_target "$rsync_target"
    measure "$name: full backup" rsync rsync -rt "$source" "$rsync_target/"
    # fernhold-cli flushes the target's file system before its history claims the copies (a
    # crash must not leave a history that vouches for copies still in memory): the same promise
    # made by cp is cp followed by a flush.
    fresh_target "$cp_target"
    measure "$name: full backup" "cp -r + sync" bash -c \
      'cp -r --preserve=timestamps "$1" "$2/" && sync -f "$2"' sync "$source" "$cp_target"
    fresh_target "$tar_target"
    measure "$name: full backup" "tar | tar" bash -c \
      'tar -cf - -C "$1" "$2" | tar -xf - -C "$3"' tar "$(dirname "$source")" "$(basename "$source")" \
      "$tar_target"
  done
  [ "$cases" = full ] && return

  echo "Timing runs with nothing changed on $name ..." >&2
  for _ in $(seq "$runs"); do
    measure "$name: nothing changed" fernhold-cli "${backup[@]}"
    measure "$name: nothing changed" "fernhold-cli --no-history" "${backup[@]}" --no-history
    measure "$name: nothing changed" rsync rsync -rt "$source" "$rsync_target/"
    measure "$name: nothing changed" "find (scan only)" find "$source" -printf '%s %T@\n'
  done

  echo "Timing runs after 1% of $name changed ..." >&2
  for round in $(seq "$runs"); do
    python3 "$corpus_tool" change "$source" 1 "$round"
    measure "$name: 1% changed" fernhold-cli "${backup[@]}"
    measure "$name: 1% changed" rsync rsync -rt "$source" "$rsync_target/"
  done

  echo "Timing counts of $name ..." >&2
  for _ in $(seq "$runs"); do
    measure "$name: count" fernhold-cli "$cli" --data "$data" --quiet count Bench
    measure "$name: count" find find "$source" -printf '%s %T@\n'
  done
  rm -rf "$source" "$fernhold" "$rsync_target" "$cp_target" "$tar_target"
}

bench_corpus small all
bench_corpus large full
[ "$tiny" = 1 ] && bench_corpus tiny all
[ "$million" = 1 ] && bench_corpus million all

# The reference tool of each kind of case: ratios are times divided by its time (for the full
# backups, the reference's time divided by the tool's is the throughput ratio). Runs with
# nothing changed are also set against the plain scan of find.
reference() {
  case "$1" in
    *"full backup") echo cp ;;
    *"nothing changed" | *"1% changed") echo rsync ;;
    *count) echo find ;;
  esac
}

second_reference() {
  case "$1" in
    *"nothing changed") echo "find (scan only)" ;;
    *"full backup") echo "cp -r + sync" ;;
  esac
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

median_time() {
  cut -d' ' -f1 < "$work/results/$1@$2" | median
}

echo
printf '%-24s %-28s %9s %8s %9s %9s %9s %7s\n' "case" "tool" "median s" "peak MB" "ratio" "vs 2nd" \
  "us/file" "B/file"
ls "$work/results" | sed 's/@.*//' | sort -u | while IFS= read -r case; do
  ref_time=$(median_time "$case" "$(reference "$case")")
  second=$(second_reference "$case")
  for file in "$work/results/$case@"*; do
    tool=${file##*@}
    time=$(median_time "$case" "$tool")
    memory=$(cut -d' ' -f2 < "$file" | median)
    versus=""
    [ -n "$second" ] && versus=$(awk "BEGIN { printf \"%.2f\", $time / $(median_time "$case" "$second") }")
    files=$(cat "$work/files-${case%%:*}")
    printf '%-24s %-28s %9.3f %8.1f %9.2f %9s %9.2f %7.0f\n' "$case" "$tool" "$time" \
      "$(awk "BEGIN { print $memory / 1024 }")" "$(awk "BEGIN { print $time / $ref_time }")" \
      "$versus" "$(awk "BEGIN { print $time * 1e6 / $files }")" \
      "$(awk "BEGIN { print $memory * 1024 / $files }")"
  done
done
