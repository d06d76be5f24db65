#!/usr/bin/env bash
# Authenticode-signs a Windows program or installer in place with osslsigncode.
#
#   sign.sh FILE
#
#   CORVANTA_SIGN_PKCS12         the PKCS#12 file with the certificate and its key (required)
#   CORVANTA_SIGN_PASSWORD       its password; handed over through a pipe, never as an argument
#   CORVANTA_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server; without one the signature ends
#                                with the certificate's validity
set -euo pipefail
file=$1
: "${CORVANTA_SIGN_PKCS12:?names no PKCS#12 file}"

options=(sign -pkcs12 "$CORVANTA_SIGN_PKCS12" -h sha256 -n "Corvanta ERP")
if [ -n "${CORVANTA_SIGN_TIMESTAMP_URL:-}" ]; then
  options+=(-ts "$CORVANTA_SIGN_TIMESTAMP_URL")
else
  echo "sign.sh: no time-stamp server (CORVANTA_SIGN_TIMESTAMP_URL): $(basename "$file") is" \
       "signed without a time stamp" >&2
fi
signed="$file.signed"
trap 'rm -f "$signed"' EXIT
osslsigncode "${options[@]}" -readpass <(printf '%s' "${CORVANTA_SIGN_PASSWORD:-}") \
  -in "$file" -out "$signed" >/dev/null
mv "$signed" "$file"
