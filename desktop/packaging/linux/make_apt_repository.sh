#!/usr/bin/env bash
# Adds Debian packages to a signed apt repository, without network.
#
#   make_apt_repository.sh REPOSITORY DEB...
#
# Each DEB goes into REPOSITORY/pool/main/c/corvanta-erp/, named by its version, beside the packages already there (a
# published copy of the repository keeps its older versions), then the index of the whole pool
# is written anew: dists/stable/main/binary-amd64/Packages(.gz), dists/stable/Release, signed as
# InRelease and Release.gpg. The public key that verifies it is written beside as
# corvanta-erp-archive-keyring.gpg (the file a `.sources` entry names in Signed-By).
#
# Signing: CORVANTA_APT_SIGNING_KEY names a file with the repository's secret OpenPGP key, and
# CORVANTA_APT_SIGNING_PASSWORD its passphrase if it has one (handed to gpg through a pipe, never
# on a command line). Without CORVANTA_APT_SIGNING_KEY a throwaway key is made for this run
# alone: the repository then verifies only with the keyring written beside it, which changes at
# every run, so it serves tests, not users.
set -euo pipefail
repository=$1
shift
[ $# -gt 0 ] || { echo "usage: make_apt_repository.sh REPOSITORY DEB..." >&2; exit 2; }

suite=stable
pool=pool/main/c/corvanta-erp
mkdir -p "$repository/$pool" "$repository/dists/$suite/main/binary-amd64"
for deb in "$@"; do
  [ "$(dpkg-deb -f "$deb" Package)" = corvanta-erp ] ||
    { echo "make_apt_repository.sh: $deb is not the corvanta-erp package" >&2; exit 2; }
  name=corvanta-erp_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb
  install -m 0644 "$deb" "$repository/$pool/$name"
done

gnupg_home=$(mktemp -d)
trap 'gpgconf --homedir "$gnupg_home" --kill all 2>/dev/null || true; rm -rf "$gnupg_home"' EXIT
gpg_batch=(gpg --homedir "$gnupg_home" --batch --quiet --no-tty --pinentry-mode loopback)
if [ -n "${CORVANTA_APT_SIGNING_KEY:-}" ]; then
  "${gpg_batch[@]}" --import "$CORVANTA_APT_SIGNING_KEY"
else
  echo "make_apt_repository.sh: CORVANTA_APT_SIGNING_KEY is not set; signing with a throwaway key" >&2
  "${gpg_batch[@]}" --passphrase '' --quick-generate-key \
    "Corvanta ERP test repository <support@corvanta.com>" ed25519 sign 1d
fi
key=$("${gpg_batch[@]}" --list-secret-keys --with-colons | awk -F: '$1 == "fpr" {print $10; exit}')
[ -n "$key" ] || { echo "make_apt_repository.sh: no secret key to sign with" >&2; exit 1; }

sign() {
  if [ -n "${CORVANTA_APT_SIGNING_PASSWORD:-}" ]; then
    "${gpg_batch[@]}" --passphrase-fd 3 --local-user "$key" "$@" \
      3< <(printf '%s' "$CORVANTA_APT_SIGNING_PASSWORD")
  else
    "${gpg_batch[@]}" --local-user "$key" "$@"
  fi
}

release=$repository/dists/$suite/Release
rm -f "$release" "$release.gpg" "$repository/dists/$suite/InRelease"
(
  cd "$repository"
  index=dists/$suite/main/binary-amd64
  apt-ftparchive packages pool >"$index/Packages"
  gzip -9nc "$index/Packages" >"$index/Packages.gz"
  apt-ftparchive \
    -o APT::FTPArchive::Release::Origin=Corvanta \
    -o APT::FTPArchive::Release::Label="Corvanta ERP" \
    -o APT::FTPArchive::Release::Suite=$suite \
    -o APT::FTPArchive::Release::Codename=$suite \
    -o APT::FTPArchive::Release::Architectures=amd64 \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Description="Corvanta ERP desktop client" \
    release "dists/$suite" >"$gnupg_home/Release"
)
mv "$gnupg_home/Release" "$release"
sign --digest-algo SHA512 --clearsign --output "$repository/dists/$suite/InRelease" "$release"
sign --digest-algo SHA512 --armor --detach-sign --output "$release.gpg" "$release"
"${gpg_batch[@]}" --export "$key" >"$repository/corvanta-erp-archive-keyring.gpg"
