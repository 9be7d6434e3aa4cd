#!/usr/bin/env python3
"""Prints the target path of Windows shell links (.lnk), one line per file, read from the bytes alone.

Usage: lnk_target.py FILE...

The path comes from the link's LinkInfo (local base path + common path suffix) and from its item-ID list
(drive item, then each file-entry item's long name); where a link has both, they must agree. Exit status 1 when a file is not
a shell link or names no local path. Shares no code with the program that wrote the links.
"""
import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("mbcs" if sys.platform == "win32" else "cp1252")


def from_link_info(data, at):
    size, header_size, flags, _volume, local_base, _network, suffix = struct.unpack_from("<7I", data, at)
    if not flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        return None
    if header_size >= 0x24:
        local_base_w, suffix_w = struct.unpack_from("<2I", data, at + 28)
        return c_string(data, at + local_base_w, True) + c_string(data, at + suffix_w, True)
    return c_string(data, at + local_base, False) + c_string(data, at + suffix, False)


def long_name(item):
    """The Unicode long name of a file-entry item (type 0x3x), from its 0xBEEF0004 extension block."""
    short_end = item.index(b"\0", 12)
    at = short_end + 1
    at += at % 2
    while at + 8 <= len(item):
        ext_size, _version, signature = struct.unpack_from("<HHI", item, at)
        if signature == 0xBEEF0004 and ext_size:
            version = struct.unpack_from("<H", item, at + 2)[0]
            name_at = at + (0x2E if version >= 9 else 0x2A if version >= 8 else 0x1E if version >= 7 else 0x14)
            return c_string(item, name_at, True)
        if ext_size == 0:
            break
        at += ext_size
    return item[12:short_end].decode("cp1252")


def from_id_list(data, at):
    end = at + struct.unpack_from("<H", data, at)[0] + 2
    at += 2
    parts = []
    while at < end:
        size = struct.unpack_from("<H", data, at)[0]
        if size == 0:
            break
        item = data[at + 2:at + size]
        kind = item[0] & 0x70
        if kind == 0x20:  # a drive: "C:\"
            parts.append(item[1:].split(b"\0")[0].decode("ascii").rstrip("\\"))
        elif kind == 0x30:  # a folder or file entry
            parts.append(long_name(item))
        at += size
    return "\\".join(parts) if parts else None


def link_target(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data)[0] != HEADER_SIZE or data[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = HEADER_SIZE
    id_list = None
    if flags & HAS_ID_LIST:
        id_list = at
        at += struct.unpack_from("<H", data, at)[0] + 2
    target = from_link_info(data, at) if flags & HAS_LINK_INFO else None
    listed = from_id_list(data, id_list) if id_list is not None else None
    if target and listed and target.lower() != listed.lower():
        raise ValueError(f"its LinkInfo names {target}, its ID list {listed}")
    if not (target or listed):
        raise ValueError("names no local path")
    return target or listed


def main():
    status = 0
    for path in sys.argv[1:]:
        try:
            print(link_target(path))
        except (ValueError, struct.error, IndexError, UnicodeDecodeError) as error:
            print(f"{path}: {error}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
