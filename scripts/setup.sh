#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: apt-get skips what is there, Brotli's source is fetched once.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates dpkg-dev
  clang clang-format libclang-rt-14-dev clang-16 libclang-rt-16-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine
  xvfb xauth xdotool openbox wmctrl x11-utils imagemagick
  python3 python3-brotli dbus-x11 desktop-file-utils xdg-utils
  nodejs chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows build links Brotli's decoder, compiled from Debian's own source package.
brotli_dir="$root/third_party/brotli"
if [ ! -f "$brotli_dir/c/include/brotli/decode.h" ]; then
  src_list=/etc/apt/sources.list.d/corvanta-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    uris=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | awk '{print $2}')
    [ -n "$uris" ] || uris=http://deb.debian.org/debian
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uris" "$suite" | $sudo tee "$src_list" >/dev/null
    $sudo apt-get update -qq
  fi
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq --download-only brotli && dpkg-source -x --skip-patches brotli_*.dsc brotli-src >/dev/null)
  rm -rf "$brotli_dir"
  mkdir -p "$(dirname "$brotli_dir")"
  mv "$work/brotli-src" "$brotli_dir"
  rm -rf "$work"
fi
