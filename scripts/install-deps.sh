#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the screenshots need; with --run only
# those that building and running the programs need (run.sh, a first start kept short).
# A machine that has them all spends no time here.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  fonts-dejavu-core        # text in offscreen renders and screenshots
  xvfb xauth               # run.sh on a machine without a display
)
if [ "${1:-}" != "--run" ]; then
  packages+=(
    util-linux             # setpriv: tests that need an unprivileged user; mount
    dosfstools fusefat     # a vfat target (ignores letter case) where the kernel cannot mount one
    rsync time python3     # bench/: the comparison runs, peak memory, corpus generator
    acl                    # setfacl: ACLs that backups and restores keep
    desktop-file-utils appstream man-db # the test of the installed tree validates its files
    dbus-daemon            # a private session bus for the notification tests
    systemd                # systemd-analyze verify: the schedule units
    rclone                 # remote targets: tests against local SFTP and WebDAV servers
    openbox x11-utils      # maximise and restore under a real window manager (xprop: its start)
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
