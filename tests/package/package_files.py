"""Readers of the files a package check looks into: language files and desktop entries."""


def lang_texts(path):
    """Section -> key -> text of a language file (UTF-16 LE with a byte-order mark, CR LF)."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-16-le").lstrip("\ufeff")
    sections, current = {}, None
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


def desktop_entry(path):
    """Key -> value of the [Desktop Entry] group of a desktop file; localised keys as Name[ja]."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry
