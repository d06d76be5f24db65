#!/usr/bin/env bash
# Runs a Windows test program under Wine in a prefix made for this run, and removes the prefix
# (and stops its Wine server) afterwards, whatever the outcome.
set -euo pipefail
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
# No display: a dialog the system might show could never be answered.
unset DISPLAY WAYLAND_DISPLAY
wine wineboot -i >/dev/null 2>&1
wineserver -w
wine "$@"
