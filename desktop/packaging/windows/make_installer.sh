#!/usr/bin/env bash
# Builds the Windows installer with makensis.
#
#   make_installer.sh VERSION PROGRAM RUN_SIGNED OUTPUT [makensis option...]
#
# VERSION is the version text ("1.0.0", "1.2.0-rc.1"); PROGRAM the built corvanta-erp.exe,
# which is copied and given the package-format code NSS; RUN_SIGNED the installer's helper
# run_signed.exe. Further options go to makensis (-DWEBVIEW2_BOOTSTRAPPER_URL=...).
# With CORVANTA_SIGN_PKCS12 set, the program, the helper, the installer and its uninstaller are
# signed (see sign.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
version=$1 program=$2 run_signed=$3 output=$4
shift 4

numeric=$(printf '%s' "$version" | sed -nE 's/^([0-9]+)\.([0-9]+)\.([0-9]+)([-+].*)?$/\1.\2.\3.0/p')
[ -n "$numeric" ] || { echo "make_installer.sh: $version is not a semantic version" >&2; exit 2; }

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp "$program" "$staging/corvanta-erp.exe"
cp "$run_signed" "$staging/run_signed.exe"
python3 "$root/desktop/tools/set_bundle_type.py" "$staging/corvanta-erp.exe" NSS
defines=()
if [ -n "${CORVANTA_SIGN_PKCS12:-}" ]; then
  "$here/sign.sh" "$staging/corvanta-erp.exe"
  "$here/sign.sh" "$staging/run_signed.exe"
  defines+=("-DSIGN_COMMAND=\"$here/sign.sh\"")
fi
mkdir -p "$(dirname "$output")"
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DVERSION_NUMERIC=$numeric" \
  "-DPROGRAM=$staging/corvanta-erp.exe" "-DRUN_SIGNED=$staging/run_signed.exe" \
  "-DICON=$root/desktop/icons/icon.ico" "-DOUTFILE=$(realpath -m "$output")" \
  "${defines[@]}" "$@" "$here/installer.nsi"
