#!/usr/bin/env bash
# Builds the Windows installer with makensis.
#
#   make_installer.sh VERSION PROGRAM RUN_SIGNED OUTPUT [makensis option...]
#
# VERSION is the version text ("1.0.0", "1.2.0-rc.1"); PROGRAM the built corvanta-erp.exe,
# staged with the package-format code NSS (stage_files.sh, the file list the MSI packs too);
# RUN_SIGNED the installer's helper run_signed.exe. Further options go to makensis
# (-DWEBVIEW2_BOOTSTRAPPER_URL=...).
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
"$here/stage_files.sh" "$program" NSS "$staging/files"
# The staged files, one line each to install and to remove.
for file in "$staging"/files/*; do
  name=$(basename "$file")
  printf 'File "/oname=%s" "%s"\n' "$name" "$file" >>"$staging/install_files.nsh"
  printf 'Delete "$INSTDIR\\%s"\n' "$name" >>"$staging/remove_files.nsh"
done
cp "$run_signed" "$staging/run_signed.exe"
defines=()
if [ -n "${CORVANTA_SIGN_PKCS12:-}" ]; then
  "$here/sign.sh" "$staging/run_signed.exe"
  defines+=("-DSIGN_COMMAND=\"$here/sign.sh\"")
fi
mkdir -p "$(dirname "$output")"
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DVERSION_NUMERIC=$numeric" \
  "-DINSTALL_FILES=$staging/install_files.nsh" "-DREMOVE_FILES=$staging/remove_files.nsh" \
  "-DRUN_SIGNED=$staging/run_signed.exe" \
  "-DICON=$root/desktop/icons/icon.ico" "-DOUTFILE=$(realpath -m "$output")" \
  "${defines[@]}" "$@" "$here/installer.nsi"
