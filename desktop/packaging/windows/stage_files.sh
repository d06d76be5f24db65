#!/usr/bin/env bash
# Stages the files a Windows package installs into FOLDER: the one list that both installers
# (NSIS and MSI) pack, each with its own package-format code in the program.
#
#   stage_files.sh PROGRAM CODE FOLDER
#
# PROGRAM is the built corvanta-erp.exe; CODE the package-format code written into its copy
# (NSS, MSI). With CORVANTA_SIGN_PKCS12 set, every staged program is signed (see sign.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
program=$1 code=$2 folder=$3

mkdir -p "$folder"
cp "$program" "$folder/corvanta-erp.exe"
python3 "$root/desktop/tools/set_bundle_type.py" "$folder/corvanta-erp.exe" "$code"
if [ -n "${CORVANTA_SIGN_PKCS12:-}" ]; then
  for file in "$folder"/*.exe; do
    "$here/sign.sh" "$file"
  done
fi
