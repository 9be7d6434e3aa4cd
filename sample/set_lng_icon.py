#!/usr/bin/env python3
"""Writes an icon file's bytes as hexadecimal text into the Icon= key of a language file's [File] section.

Usage: set_lng_icon.py LANGUAGE.lng ICON.ico
The file keeps its encoding (UTF-8 or UTF-16 LE, with their byte-order marks) and its CR LF line ends.
"""
import sys

BOMS = [(b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le")]


def main(lng_path, ico_path):
    raw = open(lng_path, "rb").read()
    bom, encoding = next(((b, e) for b, e in BOMS if raw.startswith(b)), (b"", "utf-8"))
    lines = raw[len(bom):].decode(encoding).split("\r\n")
    icon = "Icon=" + open(ico_path, "rb").read().hex().upper()
    headers = [i for i, line in enumerate(lines) if line.startswith("[")]
    first = next((i for i in headers if lines[i][1:-1].lower() == "file"), None)
    if first is None:
        sys.exit(f"{lng_path}: no [File] section")
    end = next((i for i in headers if i > first), len(lines))
    keys = [i for i in range(first + 1, end) if lines[i].lower().startswith("icon=")]
    if keys:
        lines[keys[0]] = icon
    else:
        # Append as the section's last key, before the blank lines that end it.
        while end > first + 1 and lines[end - 1] == "":
            end -= 1
        lines.insert(end, icon)
    open(lng_path, "wb").write(bom + "\r\n".join(lines).encode(encoding))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
