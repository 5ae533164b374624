#!/usr/bin/env bash
# Backs up the folder DIR with fernhold-cli, restores it below another folder and compares the
# restored tree with DIR as rsync -aHAX copies trees: `rsync -aHAXc --delete -n --itemize-changes`
# lists each entry whose name, kind, link text, content, permission bits, owner, group, time,
# extended attributes, ACLs or hard links differ (nothing when the trees are the same), and the
# disk use of the three trees shows whether sparse files stayed sparse. A manual check of a real
# tree, e.g. /usr/include; run it as root to compare owners too.
#
#   scripts/roundtrip.sh [--keep] DIR
#
#   --keep   leave the data folder, the backup and the restored tree behind (their folder is
#            named at the end)
set -euo pipefail
cd "$(dirname "$0")/.."

keep=0
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
source=$(realpath "$1")

[ -d build ] || cmake -S . -B build -G Ninja >&2
cmake --build build --target fernhold-cli >&2
cli=$PWD/build/src/cli/fernhold-cli

work=$(mktemp -d /tmp/fernhold-roundtrip.XXXXXX)
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
mkdir "$work/target" "$work/restored"
tool() { "$cli" --data "$work/data" --quiet "$@"; }

tool create Roundtrip > /dev/null
tool add Roundtrip "$source" > /dev/null
# Either run may end with status 1 (a file it could not read): the comparison shows what is
# missing, so the script goes on and reports the status.
status=0
start=$(date +%s.%N)
tool backup Roundtrip "$work/target" > /dev/null || status=$?
middle=$(date +%s.%N)
echo "Backup: status $status, $(awk "BEGIN { printf \"%.1f\", $middle - $start }") s"
status=0
tool restore Roundtrip "$source" --to "$work/restored" > /dev/null || status=$?
end=$(date +%s.%N)
echo "Restore: status $status, $(awk "BEGIN { printf \"%.1f\", $end - $middle }") s"

restored=$work/restored/$(basename "$source")
[ "$source" = / ] && restored=$work/restored
backup=$(find "$work/target" -mindepth 1 -maxdepth 1 -type d ! -name '.fernhold-*' | head -n 1)
echo "Entries: $(find "$source" | wc -l) in $source, $(find "$restored" | wc -l) restored"
echo "Disk use (KiB): source $(du -sk "$source" | cut -f1), backup $(du -sk "$backup" | cut -f1)," \
  "restored $(du -sk "$restored" | cut -f1)"
echo "Differences (rsync -aHAXc --delete -n --itemize-changes $source/ $restored/):"
differences=$(rsync -aHAXc --delete -n --itemize-changes "$source/" "$restored/")
if [ -z "$differences" ]; then
  echo "  none"
else
  echo "$differences" | sed 's/^/  /'
  echo "  ($(echo "$differences" | wc -l) entries)"
fi
[ "$keep" = 1 ] && echo "Kept in $work"
exit 0
