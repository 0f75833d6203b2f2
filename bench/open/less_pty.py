#!/usr/bin/python3
"""Runs less on FILE in a ROWSxCOLS pty and prints the milliseconds until the
text MARK (the last line of its first screen) is drawn, and less's PSS in kB
at that moment: "<ms> <pss>". Prints "n/a" when less never draws it."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

path, rows, cols, mark = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode()
csi = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|\x1b[=>]|\r")

start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    os.environ.update(TERM="xterm", LESS="", LESSOPEN="", LINES=str(rows), COLUMNS=str(cols))
    os.execvp("less", ["less", path])

seen = b""
shown = None
while time.monotonic() - start < 30:
    ready, _, _ = select.select([fd], [], [], 0.5)
    if not ready:
        continue
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    if mark in csi.sub(b"", seen):
        shown = (time.monotonic() - start) * 1000
        break

pss = "n/a"
try:
    with open(f"/proc/{pid}/smaps_rollup") as f:
        pss = re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M).group(1)
except (OSError, AttributeError):
    pass
try:
    os.write(fd, b"q")
    time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)
except OSError:
    pass
os.waitpid(pid, 0)
print(f"{shown:.1f} {pss}" if shown is not None else "n/a n/a")
