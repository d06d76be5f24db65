#!/usr/bin/env python3
"""Writes the update feed of the Windows per-user installer: the version, the installer's
address, its size and SHA-256, and short release notes, as one JSON object.

    make_feed.py --version V --installer FILE --base-url URL [--notes TEXT] --output FILE

The installer's address is BASE-URL followed by the installer's file name, so the feed and the
installer are published side by side. The address must be HTTPS; plain HTTP is taken only for
the loopback, which test builds use.
"""
import argparse
import hashlib
import ipaddress
import json
import os
import re
import sys
import urllib.parse

SEMANTIC_VERSION = re.compile(r"^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)"
                              r"(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-.]+)?$")


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def checked_base_url(text):
    address = urllib.parse.urlsplit(text)
    if not address.hostname or address.username or address.password or address.query \
            or address.fragment:
        raise ValueError(f"{text} is not an address a feed can name")
    if address.scheme != "https" and not (address.scheme == "http"
                                          and is_loopback(address.hostname)):
        raise ValueError(f"{text} is not HTTPS")
    return text if text.endswith("/") else text + "/"


def feed(version, installer, base_url, notes):
    if not SEMANTIC_VERSION.match(version):
        raise ValueError(f"{version} is not a semantic version")
    digest = hashlib.sha256()
    with open(installer, "rb") as package:
        for block in iter(lambda: package.read(1 << 20), b""):
            digest.update(block)
    name = os.path.basename(installer)
    return {
        "version": version,
        "url": checked_base_url(base_url) + urllib.parse.quote(name),
        "size": os.path.getsize(installer),
        "sha256": digest.hexdigest(),
        "notes": notes,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--base-url", required=True)
    parser.add_argument("--notes", default="")
    parser.add_argument("--output", required=True)
    options = parser.parse_args()
    try:
        text = json.dumps(feed(options.version, options.installer, options.base_url,
                               options.notes), indent=2, ensure_ascii=False)
    except (OSError, ValueError) as error:
        print(f"make_feed.py: {error}", file=sys.stderr)
        return 2
    partial = options.output + ".partial"
    with open(partial, "w", encoding="utf-8") as output:
        output.write(text + "\n")
    os.replace(partial, options.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
