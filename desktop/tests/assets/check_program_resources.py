#!/usr/bin/env python3
"""Reads the resource section of the built Windows program and checks what Windows will find
there: the icon group 32512 with its six PNG images, the version information and the
Common-Controls manifest, all in language 1033.

usage: check_program_resources.py PROGRAM.exe ICONS_DIR
"""
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ENGLISH_US = 1033
GROUP_ID = 32512
GROUP_SIZES = (32, 16, 24, 48, 64, 256)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# --- The PE file's resource tree: {type: {name: {language: bytes}}} -----------------------------

def resources(image: bytes):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", image, directories + 2 * 8)
    if resource_size == 0:
        raise SystemExit("the program has no resource section")

    table = []
    for index in range(sections):
        header = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", image, header + 8)
        table.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset_of(rva):
        for address, size, raw in table:
            if address <= rva < address + size:
                return raw + rva - address
        raise SystemExit("address 0x%x lies in no section" % rva)

    base = offset_of(resource_rva)

    def directory(at):
        named, numbered = struct.unpack_from("<12xHH", image, base + at)
        entries = {}
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", image, base + at + 16 + 8 * index)
            if name & 0x80000000:
                length = struct.unpack_from("<H", image, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = image[start:start + 2 * length].decode("utf-16-le")
            entries[name] = target
        return entries

    tree = {}
    for kind, names in directory(0).items():
        for name, languages in directory(names & 0x7FFFFFFF).items():
            for language, leaf in directory(languages & 0x7FFFFFFF).items():
                rva, size = struct.unpack_from("<II", image, base + leaf)
                tree.setdefault(kind, {}).setdefault(name, {})[language] = \
                    image[offset_of(rva):offset_of(rva) + size]
    return tree


def only_entry(tree, kind, label):
    """The data of the one resource of this type, checked to be identifier/language as given."""
    entries = [(name, language, data) for name, languages in tree.get(kind, {}).items()
               for language, data in languages.items()]
    check(len(entries) == 1, "%s: expected one resource, found %d" % (label, len(entries)))
    return entries[0] if entries else (None, None, b"")


# --- Icons --------------------------------------------------------------------------------------

def png_header(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack_from(">IIBBBBB", data, 16)


def ico_images(path):
    """The images stored in an .ico file, in directory order."""
    with open(path, "rb") as handle:
        data = handle.read()
    count = struct.unpack_from("<HHH", data)[2]
    images = []
    for index in range(count):
        length, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
        images.append(data[offset:offset + length])
    return images


def check_icons(tree, icons_dir):
    ico_files = ico_images(os.path.join(icons_dir, "icon.ico"))
    name, language, group = only_entry(tree, RT_GROUP_ICON, "icon group")
    check(name == GROUP_ID, "icon group identifier is %r, not %d" % (name, GROUP_ID))
    check(language == ENGLISH_US, "icon group language is %r" % language)
    check(len(group) == 6 + 14 * len(GROUP_SIZES), "icon group directory is %d bytes" % len(group))
    if len(group) < 6:
        return
    check(struct.unpack_from("<HHH", group) == (0, 1, len(GROUP_SIZES)),
          "icon group header is %r" % (struct.unpack_from("<HHH", group),))

    images = tree.get(RT_ICON, {})
    check(sorted(images) == list(range(1, len(GROUP_SIZES) + 1)),
          "icon images have identifiers %r" % sorted(images))
    for index, size in enumerate(GROUP_SIZES):
        if len(group) < 6 + 14 * (index + 1):
            return
        width, height, colours, reserved, planes, bits, length, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * index)
        label = "icon entry %d (%dx%d)" % (index + 1, size, size)
        side = 0 if size == 256 else size
        check((width, height) == (side, side), "%s: width and height bytes %d, %d"
              % (label, width, height))
        check((colours, reserved, planes, bits) == (0, 0, 1, 32),
              "%s: colours %d, reserved %d, planes %d, bits %d"
              % (label, colours, reserved, planes, bits))
        check(icon_id == index + 1, "%s: identifier %d" % (label, icon_id))
        languages = images.get(icon_id, {})
        if not check(list(languages) == [ENGLISH_US], "%s: languages %r" % (label, list(languages))):
            continue
        data = languages[ENGLISH_US]
        check(length == len(data), "%s: directory says %d bytes, image has %d"
              % (label, length, len(data)))
        check(png_header(data) == (size, size, 8, 6, 0, 0, 0),
              "%s: not an 8-bit RGBA non-interlaced %dx%d PNG" % (label, size, size))
        check(index < len(ico_files) and data == ico_files[index],
              "%s: differs from image %d of icons/icon.ico" % (label, index + 1))
    first = images.get(1, {}).get(ENGLISH_US, b"")
    with open(os.path.join(icons_dir, "32x32.png"), "rb") as handle:
        check(first == handle.read(), "the first icon image differs from icons/32x32.png")


# --- Version information ------------------------------------------------------------------------

def align(at):
    return (at + 3) & ~3


def version_node(data, at):
    """(key, value bytes, children) of one version-information node."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end, p = at + length, at + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = align(key_end + 2)
    value = data[p:p + (value_length * 2 if kind == 1 else value_length)]
    p = align(p + len(value))
    children = []
    while p < end:
        child_length = struct.unpack_from("<H", data, p)[0]
        children.append(version_node(data, p))
        p = align(p + child_length)
    return key, value, children


def check_version(tree):
    name, language, data = only_entry(tree, RT_VERSION, "version information")
    check((name, language) == (1, ENGLISH_US), "version information is %r/%r" % (name, language))
    if not data:
        return
    key, fixed, children = version_node(data, 0)
    check(key == "VS_VERSION_INFO", "version root key %r" % key)
    fields = struct.unpack_from("<13I", fixed)
    expected = {"signature": (0, 0xFEEF04BD), "file version (high)": (2, 0x00010000),
                "file version (low)": (3, 0), "product version (high)": (4, 0x00010000),
                "product version (low)": (5, 0), "flags mask": (6, 0x3F), "flags": (7, 0),
                "operating system": (8, 0x40004), "file type": (9, 1), "file subtype": (10, 0)}
    for label, (index, value) in expected.items():
        check(fields[index] == value, "fixed %s is 0x%x, not 0x%x" % (label, fields[index], value))

    blocks = {child[0]: child for child in children}
    check(sorted(blocks) == ["StringFileInfo", "VarFileInfo"], "version blocks %r" % sorted(blocks))
    tables = blocks.get("StringFileInfo", ("", b"", []))[2]
    check([table[0].upper() for table in tables] == ["000004B0"],
          "string tables %r" % [table[0] for table in tables])
    strings = {entry[0]: entry[1].decode("utf-16-le").rstrip("\0")
               for table in tables for entry in table[2]}
    check(strings == {"CompanyName": "Corvanta", "FileDescription": "Corvanta ERP",
                      "FileVersion": "1.0.0", "ProductName": "Corvanta ERP",
                      "ProductVersion": "1.0.0"}, "version strings %r" % strings)
    variables = blocks.get("VarFileInfo", ("", b"", []))[2]
    translations = [(entry[0], entry[1]) for entry in variables]
    check(translations == [("Translation", struct.pack("<HH", 0x0000, 0x04B0))],
          "version translations %r" % translations)


# --- Manifest -----------------------------------------------------------------------------------

def check_manifest(tree):
    name, language, data = only_entry(tree, RT_MANIFEST, "manifest")
    check((name, language) == (1, ENGLISH_US), "manifest is %r/%r" % (name, language))
    if not data:
        return
    ns = "{urn:schemas-microsoft-com:asm.v1}"
    root = ElementTree.fromstring(data)
    check(root.tag == ns + "assembly", "manifest root %r" % root.tag)
    check(root.attrib == {"manifestVersion": "1.0"}, "manifest attributes %r" % root.attrib)
    shape = [(element.tag, [(inner.tag, [leaf.tag for leaf in inner]) for inner in element])
             for element in root]
    check(shape == [(ns + "dependency", [(ns + "dependentAssembly", [ns + "assemblyIdentity"])])],
          "manifest holds more than the Common-Controls dependency: %r" % shape)
    identity = root.find("%sdependency/%sdependentAssembly/%sassemblyIdentity" % (ns, ns, ns))
    check(identity is not None and identity.attrib == {
        "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
        "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"},
        "assembly identity %r" % (identity.attrib if identity is not None else None))


def main() -> int:
    program, icons_dir = sys.argv[1:]
    with open(program, "rb") as handle:
        tree = resources(handle.read())
    check_icons(tree, icons_dir)
    check_version(tree)
    check_manifest(tree)
    for failure in failures:
        print("FAILED: %s" % failure)
    if not failures:
        print("%s: icon group, version information and manifest as expected" % program)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
