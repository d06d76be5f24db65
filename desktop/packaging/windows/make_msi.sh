#!/usr/bin/env bash
# Builds the Windows Installer package (MSI, per machine) with wixl.
#
#   make_msi.sh VERSION PROGRAM OUTPUT
#
# VERSION is the version text ("1.0.0", "1.2.0-rc.1"); the package's version is its a.b.c, and
# its ProductCode is derived from the whole text: one per version, the same for a rebuild.
# PROGRAM, the built corvanta-erp.exe, is staged with the package-format code MSI
# (stage_files.sh, the file list the NSIS installer packs too). With CORVANTA_SIGN_PKCS12 set,
# the program and the package are signed (see sign.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
version=$1 program=$2 output=$3

numeric=$(printf '%s' "$version" | sed -nE 's/^([0-9]+)\.([0-9]+)\.([0-9]+)([-+].*)?$/\1.\2.\3/p')
[ -n "$numeric" ] || { echo "make_msi.sh: $version is not a semantic version" >&2; exit 2; }
IFS=. read -r major minor patch <<<"$numeric"
if [ "$major" -gt 255 ] || [ "$minor" -gt 255 ] || [ "$patch" -gt 65535 ]; then
  echo "make_msi.sh: $version is beyond what Windows Installer compares (255.255.65535)" >&2
  exit 2
fi
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/product.wxs")
# A name-based UUID of the version text in the UpgradeCode's namespace.
product_code=$(python3 -c 'import sys, uuid
print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$upgrade_code" "$version")

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
"$here/stage_files.sh" "$program" MSI "$staging/files"
cp "$root/desktop/icons/icon.ico" "$staging/icon.ico"
# wixl reads sources by paths relative to the folder it runs in.
cd "$staging"
find files -type f | sort |
  wixl-heat --prefix files/ --directory-ref INSTALLDIR --component-group ProgramFiles \
    --var var.Staging |
  sed 's/<Component /<Component Win64="yes" /' >program_files.wxs
package="$staging/package.msi"
wixl -a x64 -D "Version=$numeric" -D "ProductCode=$product_code" -D Staging=files \
  -D Icon=icon.ico -o "$package" "$here/product.wxs" program_files.wxs 2> >(
  grep -v "Package/@Platform" >&2 || true)
# What wixl does not write itself: the public properties a per-machine installation takes from
# the command line (secure, so that they reach the elevated part), a package of the same a.b.c
# (a pre-release before its release) replacing the installed one, and the place of the action
# that sets the entry's install location (after costing, before the product is registered).
migrate_features=1 version_max_inclusive=512
secure="WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;WEBVIEW2_DEPLOYED_SEPARATELY"
secure+=";WEBVIEW2_MACHINE_32;WEBVIEW2_MACHINE_64"
msibuild "$package" \
  -q "UPDATE Property SET Value = '$secure' WHERE Property = 'SecureCustomProperties'" \
  -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty)
      VALUES ('{$upgrade_code}', '$numeric', $((migrate_features | version_max_inclusive)),
              'WIX_UPGRADE_DETECTED')" \
  -q "UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'SetInstallLocation'"
# The install folder's permissions, whatever folder INSTALLDIR names (C:\ lets every user
# write in what is made under it): those of Program Files, owned by the administrators, who and
# SYSTEM may do everything, users read and run, nothing inherited from the folder above. They
# apply to a folder that the package creates (CreateFolder, here with the program's component),
# when the CreateFolders action creates it, before the files are copied; wixl's sequence has
# neither that action nor RemoveFolders, its counterpart at removal, so both are added at their
# standard places.
folder_sddl="O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
program_component=$(msiinfo export "$package" File |
  awk -F'\t' 'NR > 3 && $3 ~ /(^|\|)corvanta-erp\.exe$/ { print $2; exit }')
[ -n "$program_component" ] || { echo "make_msi.sh: the package holds no program" >&2; exit 1; }
# Tables as msibuild imports them: column names, column types, the table's name and key, rows.
{
  printf 'Directory_\tComponent_\ns72\ts72\nCreateFolder\tDirectory_\tComponent_\n'
  printf 'INSTALLDIR\t%s\n' "$program_component"
} >CreateFolder.idt
{
  printf 'MsiLockPermissionsEx\tLockObject\tTable\tSDDLText\tCondition\n'
  printf 's72\ts72\ts32\tl0\tS255\nMsiLockPermissionsEx\tMsiLockPermissionsEx\n'
  printf 'InstallFolder\tINSTALLDIR\tCreateFolder\t%s\t\n' "$folder_sddl"
} >MsiLockPermissionsEx.idt
msibuild "$package" -i CreateFolder.idt -i MsiLockPermissionsEx.idt \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveFolders', 3600)" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('CreateFolders', 3700)"
if [ -n "${CORVANTA_SIGN_PKCS12:-}" ]; then
  "$here/sign.sh" "$package"
fi
cd - >/dev/null
mkdir -p "$(dirname "$output")"
mv "$package" "$output"
