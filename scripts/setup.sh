#!/usr/bin/env bash
# Installs what building and running the Linux client needs (--run), or everything the builds
# and the tests need (no option: also the Windows toolchain, Wine, the fuzzing compiler and the
# test tools). Safe to run again: apt-get skips what is there, Brotli's source is fetched once.
# Packages come from the package sources this machine is configured with.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

mode=all
case "${1:-}" in
  --run) mode=run ;;
  "") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

# Building the Linux client and running it (also under Xvfb when there is no display).
run_packages=(
  build-essential cmake ninja-build pkg-config ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev nlohmann-json3-dev libbrotli-dev
  libgnutls28-dev
  python3 python3-brotli
  xvfb xauth openbox wmctrl xdotool imagemagick
  hunspell-en-us
)
# The tests, the Windows build and the fuzzing build.
test_packages=(
  git dpkg-dev apt-utils gnupg
  clang clang-format libclang-rt-14-dev clang-16 libclang-rt-16-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine
  x11-utils xclip dbus-x11 desktop-file-utils xdg-utils
  at-spi2-core python3-pyatspi
  nsis wixl msitools osslsigncode lintian openssl libxml2-utils
  softhsm2 gnutls-bin
  nodejs chromium
  python3-matplotlib
)

packages=("${run_packages[@]}")
[ "$mode" = run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$mode" = run ] && exit 0

# The URL Standard's reference parser, against which the URL parser's test reads addresses.
# Debian's own Node.js comes without npm, which is a package of its own there.
command -v npm >/dev/null || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
(cd "$root/desktop/tests/core/url_reference" && npm ci --ignore-scripts --no-audit --no-fund --silent)

# The Windows build links Brotli's decoder, compiled from Debian's own source package. Its
# source comes from the same archive as the machine's binary packages: a deb-src entry is added
# beside the first configured entry when there is none.
has_source_entry() {
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list
}

configured_archive() {
  local uri
  uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | head -1 | awk '{print $2}' || true)
  [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    grep -v 'security' | head -1 | sed -E 's/^deb +(\[[^]]*\] +)?//' | awk '{print $1}' || true)
  echo "$uri"
}

brotli_dir="$root/third_party/brotli"
if [ ! -f "$brotli_dir/c/include/brotli/decode.h" ]; then
  if ! has_source_entry; then
    uri=$(configured_archive)
    if [ -z "$uri" ]; then
      echo "setup: no Debian package source is configured (neither /etc/apt/sources.list nor" \
        "/etc/apt/sources.list.d/ names an archive), so Brotli's source package cannot be" \
        "fetched for the Windows build. Add a deb-src entry for your archive and run again." >&2
      exit 1
    fi
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$suite" | $sudo tee /etc/apt/sources.list.d/corvanta-deb-src.sources >/dev/null
    $sudo apt-get update -qq
  fi
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq --download-only brotli && dpkg-source -x --skip-patches brotli_*.dsc brotli-src >/dev/null)
  rm -rf "$brotli_dir"
  mkdir -p "$(dirname "$brotli_dir")"
  mv "$work/brotli-src" "$brotli_dir"
  rm -rf "$work"
fi
