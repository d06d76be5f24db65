#!/usr/bin/env python3
"""Writes a package-format code into a built executable's marker, as packaging does.

usage: set_bundle_type.py EXECUTABLE CODE     (CODE: three bytes, e.g. DEB RPM APP MSI NSS)
"""
import re
import sys

PREFIX = b"__CORVANTA_BUNDLE_TYPE__"


def main() -> int:
    path, code = sys.argv[1], sys.argv[2].encode("ascii")
    if len(code) != 3:
        print("the format code must be three bytes", file=sys.stderr)
        return 2
    with open(path, "rb") as handle:
        data = bytearray(handle.read())
    # The marker is the prefix, three code bytes and a terminating NUL; the prefix alone also
    # stands in the program (it is what the marker is compared with) but without the code.
    found = [m.start() for m in re.finditer(re.escape(PREFIX) + b"[^\\x00]{3}\\x00", data)]
    if len(found) != 1:
        print("expected exactly one package-format marker in %s" % path, file=sys.stderr)
        return 1
    at = found[0] + len(PREFIX)
    data[at:at + 3] = code
    with open(path, "wb") as handle:
        handle.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
