#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the test prefix or the one WINEPREFIX names
# (created on first use).
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${CORVANTA_WINEPREFIX:-$HOME/.cache/corvanta/wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# Parallel tests share the prefix: the first one creates it, the others wait.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
