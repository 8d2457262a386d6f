#!/usr/bin/python3
"""Checks an unpacked package tree for what a desktop needs to show and start Tarvex: the
menu entry names the program and the icon that are there, its translations are the language
files' own texts, every icon size is the size its folder says, the metadata points at the
menu entry and at screenshots that exist, and the bin link reaches the program and its
language files.

Usage: check_contents.py ROOT SOURCE_DIR VERSION
  ROOT        the unpacked package (holds usr/)
  SOURCE_DIR  the source tree (res/Lang/, docs/screenshots/)
  VERSION     the program's version, e.g. 1.6
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

from package_files import desktop_entry, lang_texts

APP_ID = "org.tarvex.Tarvex"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Desktop-entry locale -> language file.
LOCALES = {"": "ENG", "zh_CN": "CHS", "zh_TW": "CHT", "ja": "JAP"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

problems = []


def check(ok, text):
    if not ok:
        problems.append(text)
    return ok


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def inside(root, link):
    """Where link leads, resolved inside root (the tree is not installed, so absolute links and
    relative ones are both read against it)."""
    path = link
    for _ in range(10):
        if not os.path.islink(path):
            return path
        target = os.readlink(path)
        path = os.path.join(root, target.lstrip("/")) if target.startswith("/") else \
            os.path.normpath(os.path.join(os.path.dirname(path), target))
    return None


def main(root, source, version):
    usr = os.path.join(root, "usr")
    langs = {code: lang_texts(os.path.join(source, "res", "Lang", code + ".lang")) for code in LOCALES.values()}

    # The program, reached the way a desktop does: the command of the menu entry, on PATH.
    desktop = os.path.join(usr, "share", "applications", APP_ID + ".desktop")
    if not check(os.path.isfile(desktop), "no menu entry " + desktop):
        return
    entry = desktop_entry(desktop)
    command = entry.get("Exec", "").split()[0] if entry.get("Exec") else ""
    check(entry.get("TryExec", command) == command, "TryExec and Exec name different programs")
    program = inside(root, os.path.join(usr, "bin", command))
    check(program == os.path.join(usr, "lib", "tarvex", "tarvex"),
          "Exec %r leads to %r, not lib/tarvex/tarvex" % (command, program))
    check(program and os.access(program, os.X_OK), "the program is not executable")
    # A header chip opens with the program: the entry takes a file and names the type the package
    # registers for *.DQK, in that case only.
    check(entry.get("Exec", "").split()[1:] == ["%f"], "Exec %r does not take a file" % entry.get("Exec"))
    mime = os.path.join(usr, "share", "mime", "packages", APP_ID + ".xml")
    if check(os.path.isfile(mime), "no shared-mime-info entry " + mime):
        ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
        types = ET.parse(mime).getroot().findall("m:mime-type", ns)
        globs = [(t.get("type"), g.get("pattern"), g.get("case-sensitive")) for t in types for g in t.findall("m:glob", ns)]
        check(globs == [("application/x-tarvex-header-chip", "*.DQK", "true")], "mime globs %r" % globs)
        check(entry.get("MimeType") == "application/x-tarvex-header-chip;", "MimeType %r" % entry.get("MimeType"))
    for code in LOCALES.values():
        shipped = os.path.join(usr, "lib", "tarvex", "Lang", code + ".lang")
        with open(os.path.join(source, "res", "Lang", code + ".lang"), "rb") as a:
            check(os.path.isfile(shipped) and open(shipped, "rb").read() == a.read(),
                  "Lang/%s.lang beside the program differs from res/Lang" % code)

    # The entry's texts in every language are the program's own title and description.
    for locale, code in LOCALES.items():
        suffix = "[%s]" % locale if locale else ""
        want_name = langs[code]["Application"]["Title"]
        want_comment = langs[code]["About Dialog"]["AD Text"]
        check(entry.get("Name" + suffix) == want_name,
              "Name%s is %r, the %s title is %r" % (suffix, entry.get("Name" + suffix), code, want_name))
        check(entry.get("Comment" + suffix) == want_comment,
              "Comment%s is %r, not the %s description %r" % (suffix, entry.get("Comment" + suffix), code, want_comment))
    check(entry.get("Name") == "Tarvex for File", "the menu entry does not read 'Tarvex for File'")
    check({"Utility", "FileTools"} <= set(entry.get("Categories", "").split(";")), "Categories lack Utility;FileTools")
    check(entry.get("Terminal") == "false", "Terminal is not false")

    # Every icon the entry names, at the size its folder says.
    icon = entry.get("Icon", "")
    check(icon == APP_ID, "Icon is %r" % icon)
    hicolor = os.path.join(usr, "share", "icons", "hicolor")
    for size in ICON_SIZES:
        png = os.path.join(hicolor, "%dx%d" % (size, size), "apps", icon + ".png")
        if check(os.path.isfile(png), "no %d px icon" % size):
            check(png_size(png) == (size, size), "the %d px icon is %s" % (size, png_size(png)))
    svg = os.path.join(hicolor, "scalable", "apps", icon + ".svg")
    if check(os.path.isfile(svg), "no scalable icon"):
        tree = ET.parse(svg).getroot()
        check(tree.tag == "{http://www.w3.org/2000/svg}svg" and tree.get("viewBox"), "the scalable icon is no SVG")
        check(len(tree) > 0, "the scalable icon is empty")

    # The metadata describes this entry, with its names, this version and screenshots we have.
    metainfo = os.path.join(usr, "share", "metainfo", APP_ID + ".metainfo.xml")
    if not check(os.path.isfile(metainfo), "no metainfo"):
        return
    component = ET.parse(metainfo).getroot()
    check(component.findtext("id") == APP_ID, "metainfo id is %r" % component.findtext("id"))
    launchable = component.find("launchable")
    check(launchable is not None and launchable.get("type") == "desktop-id"
          and launchable.text == APP_ID + ".desktop", "metainfo does not launch the menu entry")
    names = {n.get(XML_LANG, ""): n.text for n in component.findall("name")}
    for locale in LOCALES:
        suffix = "[%s]" % locale if locale else ""
        check(names.get(locale) == entry.get("Name" + suffix),
              "metainfo name %r for %r, the menu entry says %r" % (names.get(locale), locale, entry.get("Name" + suffix)))
    releases = [r.get("version") for r in component.iter("release")]
    check(releases[:1] == [version], "the newest release is %s, the program is %s" % (releases[:1], version))
    images = list(component.iter("image"))
    check(len(images) >= 4, "the metainfo shows %d screenshots" % len(images))
    for image in images:
        name = image.text.strip().rsplit("/", 1)[-1]
        shot = os.path.join(source, "docs", "screenshots", name)
        if check(os.path.isfile(shot), "screenshot %s is not in docs/screenshots" % name):
            size = png_size(shot)
            check(size is not None, name + " is no PNG")
            if image.get("width"):
                check(size == (int(image.get("width")), int(image.get("height"))),
                      "%s is %s, the metainfo says %sx%s" % (name, size, image.get("width"), image.get("height")))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    main(*sys.argv[1:])
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
