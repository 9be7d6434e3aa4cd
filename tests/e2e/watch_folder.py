#!/usr/bin/env python3
"""Writes every name created in FOLDER (not below it), one line each as it happens, until it is ended.

Usage: watch_folder.py FOLDER OUT
A scenario learns from it what was made in a folder even when an undo took it away again, and when: the
first line of OUT is "ready" once the watch is in place, and the scenario may append lines of its own."""
import ctypes
import os
import sys

IN_CREATE = 0x00000100
IN_MOVED_TO = 0x00000080

folder, out_path = sys.argv[1], sys.argv[2]
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(0)
if fd < 0:
    sys.exit(f"watch_folder.py: inotify_init1 failed: {os.strerror(ctypes.get_errno())}")
if libc.inotify_add_watch(fd, os.fsencode(folder), IN_CREATE | IN_MOVED_TO) < 0:
    sys.exit(f"watch_folder.py: cannot watch {folder}: {os.strerror(ctypes.get_errno())}")
# Appended to, so that the scenario can write lines of its own in between (when it pressed a button).
with open(out_path, "a", buffering=1) as out:
    out.write("ready\n")
    while True:
        data = os.read(fd, 65536)
        at = 0
        while at < len(data):
            _wd, mask, _cookie, length = (int.from_bytes(data[at + i:at + i + 4], "little") for i in (0, 4, 8, 12))
            name = data[at + 16:at + 16 + length].rstrip(b"\0").decode("utf-8", "replace")
            out.write(("created " if mask & IN_CREATE else "moved in ") + name + "\n")
            at += 16 + length
