#!/usr/bin/env bash
# Builds the release packages into build/packages/: the Windows installer (NSIS) and the Windows
# Installer package for deployment tools (MSI, per machine) from the windows preset, with the
# same staged files, and the Debian package from the linux preset. All carry the version of the
# build setting CORVANTA_VERSION_TEXT.
#
# Signing (Windows): set CORVANTA_SIGN_PKCS12 to a PKCS#12 file, CORVANTA_SIGN_PASSWORD to its
# password and CORVANTA_SIGN_TIMESTAMP_URL to a time-stamp server; without CORVANTA_SIGN_PKCS12
# the installers are unsigned. See desktop/packaging/windows/sign.sh.
# Publishing: the update feed windows-x64.json names the installer under CORVANTA_RELEASES_URL
# (default https://erp.corvanta.com/desktop/releases/) with CORVANTA_RELEASE_NOTES; the apt
# repository build/packages/apt/ is signed with CORVANTA_APT_SIGNING_KEY (see
# desktop/packaging/linux/make_apt_repository.sh).
# CORVANTA_WEBVIEW2_BOOTSTRAPPER_URL: where the installer downloads the WebView2 Runtime's
# bootstrapper (default: Microsoft's Evergreen bootstrapper link).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

# What packaging needs (the Windows cross toolchain, Brotli's source for the Windows build, NSIS,
# wixl, the Debian tools), as the README's other commands set themselves up; quick when all is there.
./scripts/setup.sh

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target corvanta-erp
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target corvanta-erp run_signed

version_of() { sed -n 's/^CORVANTA_VERSION_TEXT:[A-Z]*=//p' "build/$1/CMakeCache.txt"; }
version=$(version_of linux)
if [ "$version" != "$(version_of windows)" ]; then
  echo "package.sh: the linux and windows builds have different versions" >&2
  exit 1
fi

out=build/packages
mkdir -p "$out"
installer="$out/corvanta-erp_${version}_x64-setup.exe"
defines=()
if [ -n "${CORVANTA_WEBVIEW2_BOOTSTRAPPER_URL:-}" ]; then
  defines+=("-DWEBVIEW2_BOOTSTRAPPER_URL=$CORVANTA_WEBVIEW2_BOOTSTRAPPER_URL")
fi
desktop/packaging/windows/make_installer.sh "$version" build/windows/desktop/src/corvanta-erp.exe \
  build/windows/desktop/packaging/run_signed.exe "$installer" "${defines[@]}"
msi="$out/corvanta-erp_${version}_x64.msi"
desktop/packaging/windows/make_msi.sh "$version" build/windows/desktop/src/corvanta-erp.exe "$msi"
deb="$out/corvanta-erp_$(printf '%s' "$version" | sed -E 's/^([0-9.]+)-/\1~/')_amd64.deb"
desktop/packaging/linux/make_deb.sh "$version" build/linux/desktop/src/corvanta-erp "$deb"
feed="$out/windows-x64.json"
desktop/packaging/windows/make_feed.py --version "$version" --installer "$installer" \
  --base-url "${CORVANTA_RELEASES_URL:-https://erp.corvanta.com/desktop/releases/}" \
  --notes "${CORVANTA_RELEASE_NOTES:-}" --output "$feed"
desktop/packaging/linux/make_apt_repository.sh "$out/apt" "$deb"
echo "$installer"
echo "$msi"
echo "$deb"
echo "$feed"
echo "$out/apt"
