#!/usr/bin/env bash
# Runs a Windows test program under Wine in a prefix made for this run, and removes the prefix
# (and stops its Wine server) afterwards, whatever the outcome. With --display first, the program
# gets the display it was started with (its own, from xvfb-run); without, none.
set -euo pipefail
keep_display=false
if [[ "${1:-}" == --display ]]; then
  keep_display=true
  shift
fi
prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix/prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix/prefix"
export WINEDEBUG=-all
# No Gecko or Mono installers, and no menu entries or file associations for the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME="$prefix/data" XDG_CONFIG_HOME="$prefix/config" XDG_CACHE_HOME="$prefix/cache"
# No display unless asked for: a dialog the system might show could never be answered.
unset WAYLAND_DISPLAY
$keep_display || unset DISPLAY
wine wineboot -i >/dev/null 2>&1
wineserver -w
wine "$@"
