#!/usr/bin/env bash
# Installs the build tree into a temporary prefix as a user would and checks what lands there:
# the desktop entry, the AppStream file and the man pages pass their validators, the installed
# tool runs, and an installed tool keeps its data in the user's data folder, never beside
# itself.
#   check-installed-tree.sh BUILD-DIR APP-ID
set -euo pipefail
build=$1
id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/fernhold bin/fernhold-cli \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
  share/icons/hicolor/128x128/apps/$id.png share/man/man1/fernhold.1 \
  share/man/man1/fernhold-cli.1 share/bash-completion/completions/fernhold-cli; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
for page in fernhold fernhold-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page.1: $warnings"; exit 1; }
done

"$prefix/bin/fernhold-cli" --version | grep -qx "fernhold-cli [0-9.]*"
"$prefix/bin/fernhold" --version | grep -qx "fernhold [0-9.]*"

# Installed into a prefix of the user's own, the tool still keeps its data apart.
export XDG_DATA_HOME="$prefix/user-data"
"$prefix/bin/fernhold-cli" create Docs >/dev/null
[ -f "$XDG_DATA_HOME/fernhold/Data/Profile.txt" ] || { echo "no data in XDG_DATA_HOME"; exit 1; }
[ ! -e "$prefix/bin/Data" ] || { echo "data made beside the installed tool"; exit 1; }

# The completion offers the commands and the profile names from the tool's list.
completion=$(PATH="$prefix/bin:$PATH" bash -c '
  source "$1"
  COMP_WORDS=(fernhold-cli ba); COMP_CWORD=1; COMP_LINE="fernhold-cli ba"; COMP_POINT=${#COMP_LINE}
  _fernhold_cli; echo "${COMPREPLY[*]}"
  COMP_WORDS=(fernhold-cli count D); COMP_CWORD=2; COMP_LINE="fernhold-cli count D"; COMP_POINT=${#COMP_LINE}
  _fernhold_cli; echo "${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/fernhold-cli")
[ "$completion" = $'backup\nDocs' ] || { echo "completion gave: $completion"; exit 1; }
echo "installed tree checked"
