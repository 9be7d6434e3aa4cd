#!/usr/bin/env python3
"""One measured run of a Windows program under Wine, inside a prefix of its own (bench/installer.sh).

Usage: installer_measure.py PROGRAM ARGUMENTS...   (WINEPREFIX set)
Prints key=value lines: code, lifetime (the program's own process, from start to end), wall (start until
no process of the prefix runs any more, wineserver aside), peak_kib (the program's peak working set,
VmHWM from /proc, polled while it runs).

       installer_measure.py --first-window TITLE PROGRAM ARGUMENTS...   (WINEPREFIX and DISPLAY set)
Prints first_window: seconds from the start until a visible window titled TITLE is on the X server (xdotool),
then ends every process of the prefix.
"""
import os
import subprocess
import sys
import time

POLL = 0.01


def prefix_processes(prefix):
    """The Windows processes of this prefix (Wine's loader runs them; scripts that merely carry WINEPREFIX
    in their environment, and the wineserver, do not count)."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
            if not exe.startswith("wine64") and exe not in ("wine", "wine-preloader"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if f"WINEPREFIX={prefix}".encode() in env:
            found.append(int(pid))
    return found


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def first_window(title, command):
    start = time.monotonic()
    proc = subprocess.Popen(["wine"] + command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Polled here: xdotool's own --sync waits half a second between its looks.
    found = False
    while not found and time.monotonic() - start < 120:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not found:
            time.sleep(POLL)
    seconds = time.monotonic() - start
    subprocess.run(["wineserver", "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc.wait(timeout=60)
    print(f"first_window={seconds:.3f}" if found else "first_window=nan")


def main():
    if sys.argv[1] == "--first-window":
        first_window(sys.argv[2], sys.argv[3:])
        return
    prefix = os.environ["WINEPREFIX"]
    start = time.monotonic()
    # wine execs into the Windows process: this pid is the program itself.
    proc = subprocess.Popen(["wine"] + sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while proc.poll() is None:
        peak = max(peak, peak_kib(proc.pid))
        time.sleep(POLL)
    lifetime = time.monotonic() - start
    while prefix_processes(prefix):
        time.sleep(POLL)
    wall = time.monotonic() - start
    print(f"code={proc.returncode}\nlifetime={lifetime:.3f}\nwall={wall:.3f}\npeak_kib={peak}")


if __name__ == "__main__":
    main()
