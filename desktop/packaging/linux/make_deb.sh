#!/usr/bin/env bash
# Builds the Debian package with dpkg-deb, without network.
#
#   make_deb.sh VERSION PROGRAM OUTPUT
#
# VERSION is the version text ("1.0.0"; "1.2.0-rc.1" becomes 1.2.0~rc.1, which sorts before
# 1.2.0 as its semantic version does); PROGRAM the built Linux corvanta-erp, which is copied,
# stripped and given the package-format code DEB. Depends comes from dpkg-shlibdeps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
version=$1 program=$2 output=$3

printf '%s' "$version" | grep -qE '^[0-9]+\.[0-9]+\.[0-9]+([-+].*)?$' ||
  { echo "make_deb.sh: $version is not a semantic version" >&2; exit 2; }
deb_version=$(printf '%s' "$version" | sed -E 's/^([0-9.]+)-/\1~/')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
install -d "$tree/DEBIAN" "$tree/usr/bin" "$tree/usr/share/applications" \
           "$tree/usr/share/doc/corvanta-erp"
install -m 0755 "$program" "$tree/usr/bin/corvanta-erp"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$tree/usr/bin/corvanta-erp"
python3 "$root/desktop/tools/set_bundle_type.py" "$tree/usr/bin/corvanta-erp" DEB
install -m 0644 "$here/corvanta-erp.desktop" \
  "$tree/usr/share/applications/com.corvanta.erp.desktop"
# The icon files by their pixel size.
for icon in 32x32:32x32 128x128:128x128 128x128@2x:256x256; do
  install -D -m 0644 "$root/desktop/icons/${icon%%:*}.png" \
    "$tree/usr/share/icons/hicolor/${icon#*:}/apps/corvanta-erp.png"
done
install -m 0644 "$here/copyright" "$tree/usr/share/doc/corvanta-erp/copyright"
released=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
printf 'corvanta-erp (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$deb_version" "$version" "Corvanta <support@corvanta.com>" "$(date -R -d "@$released")" |
  gzip -9n >"$tree/usr/share/doc/corvanta-erp/changelog.gz"

# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$work/debian"
printf 'Source: corvanta-erp\n\nPackage: corvanta-erp\nArchitecture: amd64\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O tree/usr/bin/corvanta-erp 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$tree" | cut -f1)
sed -e "s|@VERSION@|$deb_version|" -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$depends|" \
  "$here/control.in" >"$tree/DEBIAN/control"
mkdir -p "$(dirname "$output")"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$output" >/dev/null
