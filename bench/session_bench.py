#!/usr/bin/env python3
"""Measures the session front end (a BBS caller) over socket pairs:

    bench/session_bench.py --appgen PATH [--sessions 100] [--keys 200] [--json FILE]

- bytes to the first full menu in cp437 and in utf-8, and what that is in
  seconds at 2400, 9600 and 33600 bps (10 bits a byte on the line);
- bytes of the menu's paint (from the clear before it to the full menu,
  font loads, palette strings and audio APCs aside) for a caller whose
  terminal answers as CTerm (SyncTERM) and for a plain ANSI-BBS one;
- bytes for one typed character in a field and for one move of the menu bar;
- N sessions at once: memory per session (proportional set size), CPU while
  all wait, and key-to-frame p99 with N sessions against one;
- behind a slow line (9,600 and 28,800 bit/s, 10 bits a byte, small socket
  buffers between) and a fast one, for a CTerm and a plain ANSI-BBS caller:
  seconds and bytes to the painted menu, and from Ctrl-X to the end of the
  credits (the connection closed).

Each session is `appgen --stdio` on one end of a socket pair, the client on
the other (raw, no telnet: the bytes counted are the screen's).
"""

import argparse
import json
import os
import re
import select
import socket
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True

DOWN, UP, ENTER = b"\x1b[B", b"\x1b[A", b"\r"
MENU_TEXT = b"Slap Enter"
# The program's start-up waits (two delays of 750 ms) and the session's wait
# for the caller's answers.
START_LIMIT_S = 8.0


class Caller:
    def __init__(self, appgen, charset, workdir):
        self.sock, theirs = self._socketpair()
        self.proc = subprocess.Popen(
            [appgen, "--stdio", "--charset", charset],
            stdin=theirs, stdout=theirs, stderr=subprocess.DEVNULL, cwd=workdir)
        theirs.close()
        self.received = bytearray()

    def _socketpair(self):
        return socket.socketpair()

    def read_for(self, seconds):
        """Reads whatever comes for `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.sock], [], [], left)
            if ready:
                data = self.sock.recv(65536)
                if not data:
                    return
                self.received += data

    def read_until_quiet(self, quiet, limit=START_LIMIT_S):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            ready, _, _ = select.select([self.sock], [], [], quiet)
            if not ready:
                return
            data = self.sock.recv(65536)
            if not data:
                return
            self.received += data

    def wait_for(self, text, limit=START_LIMIT_S):
        end = time.monotonic() + limit
        while text not in self.received and time.monotonic() < end:
            ready, _, _ = select.select([self.sock], [], [], 0.05)
            if ready:
                data = self.sock.recv(65536)
                if not data:
                    break
                self.received += data
        return text in self.received

    def key(self, data):
        """Sends a key and returns (seconds to the first byte of the answer, bytes of the answer)."""
        self.received.clear()
        start = time.monotonic()
        self.sock.sendall(data)
        select.select([self.sock], [], [], 2.0)
        first = time.monotonic() - start
        self.read_until_quiet(0.03, 2.0)
        return first, len(self.received)

    def close(self):
        self.sock.close()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def rollup_kb(pid, *fields):
    """The sum of those fields of /proc/PID/smaps_rollup, in kB."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in fields:
                total += int(value.split()[0])
    return total


def pss_kb(pid):
    return rollup_kb(pid, "Pss")


def private_kb(pid):
    """The pages no other process maps: the session's own memory."""
    return rollup_kb(pid, "Private_Clean", "Private_Dirty")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def p99(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]


class Answering_Caller(Caller):
    """A caller whose terminal answers the device attributes query: as CTerm
    (SyncTERM, with its font state after) or as a plain VT terminal."""

    def __init__(self, appgen, workdir, cterm):
        super().__init__(appgen, "cp437", workdir)
        self.cterm = cterm
        self.answered = 0

    def read_for_menu(self, limit=START_LIMIT_S):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            quiet = 0.5 if MENU_TEXT in self.received else 1.0
            ready, _, _ = select.select([self.sock], [], [], quiet)
            if not ready:
                if MENU_TEXT in self.received:
                    return
                continue
            data = self.sock.recv(65536)
            if not data:
                return
            self.received += data
            self.answer()

    def answer(self):
        while True:
            at = self.received.find(b"\x1b[", self.answered)
            if at < 0 or at + 3 > len(self.received):
                return
            self.answered = at + 1
            rest = self.received[at:]
            if rest.startswith(b"\x1b[c"):
                self.sock.sendall(b"\x1b[=67;84;101;114;109;1;332c" if self.cterm else b"\x1b[?1;0c")
            elif rest.startswith(b"\x1b[=1n") and self.cterm:
                self.sock.sendall(b"\x1b[=1;46;99;0;0;0;0n")


class Slow_Caller(Answering_Caller):
    """An answering caller on a line of `bps` bit/s (None: as fast as it
    goes): it takes a hundredth of a second's bytes every 10 ms, and the
    socket buffers between are small, as a modem's are."""

    BUFFER = 4096

    def __init__(self, appgen, workdir, cterm, bps):
        self.bps = bps
        super().__init__(appgen, workdir, cterm)
        if bps:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, self.BUFFER)

    def _socketpair(self):
        ours, theirs = socket.socketpair()
        if self.bps:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, self.BUFFER)
        return ours, theirs

    def read_paced(self, done, quiet, limit):
        """Reads at the line's rate until `done(received)` and then `quiet`
        seconds with nothing, or the connection closes; the moment of the
        last byte, and whether it closed."""
        slice_bytes = max(1, self.bps // 10 // 100) if self.bps else 65536
        end = time.monotonic() + limit
        last = time.monotonic()
        while time.monotonic() < end:
            if self.bps:
                time.sleep(0.01)
                ready = select.select([self.sock], [], [], 0)[0]
            else:
                ready = select.select([self.sock], [], [], 0.05)[0]
            if not ready:
                if done(self.received) and time.monotonic() - last >= quiet:
                    return last, False
                continue
            data = self.sock.recv(slice_bytes)
            if not data:
                return last, True
            last = time.monotonic()
            self.received += data
            self.answer()
        return last, False


def slow_line(appgen, workdir, cterm, bps):
    """Seconds and bytes to the painted menu, then from Ctrl-X to the
    connection's close, behind a line of `bps`."""
    caller = Slow_Caller(appgen, workdir, cterm, bps)
    start = time.monotonic()
    painted, _ = caller.read_paced(lambda got: MENU_TEXT in got, 1.0, 30)
    menu_bytes = len(caller.received)
    caller.received.clear()
    caller.answered = 0
    pressed = time.monotonic()
    caller.sock.sendall(b"\x18")
    ended, closed = caller.read_paced(lambda got: False, 0, 30)
    exit_bytes = len(caller.received)
    caller.close()
    return {
        "menu_seconds": painted - start,
        "menu_bytes": menu_bytes,
        "exit_seconds": ended - pressed if closed else None,
        "exit_bytes": exit_bytes,
    }


# The clear that starts the paint (SGR 0, the profile's modes, home, ED 2),
# and the strings that are not the paint: font loads (DCS), palette (OSC)
# and audio (APC).
CLEAR = re.compile(rb"\x1b\[0m(\x1b\[[?=]\d+[hl])*\x1b\[H\x1b\[2J")
NOT_PAINT = re.compile(rb"\x1b[P\]_].*?\x1b\\", re.S)


def menu_paint(appgen, workdir, cterm):
    """Bytes of the menu's paint, from the clear before it to the full menu."""
    caller = Answering_Caller(appgen, workdir, cterm)
    caller.read_for_menu()
    received = bytes(caller.received)
    caller.close()
    menu = received.find(MENU_TEXT)
    starts = [m.start() for m in CLEAR.finditer(received[:menu])]
    if menu < 0 or not starts:
        return 0
    return len(NOT_PAINT.sub(b"", received[starts[-1]:]))


def first_menu(appgen, charset, workdir):
    caller = Caller(appgen, charset, workdir)
    caller.wait_for(MENU_TEXT)
    caller.read_until_quiet(0.5)
    size = len(caller.received)
    caller.close()
    return size


def per_key(appgen, workdir, keys):
    caller = Caller(appgen, "cp437", workdir)
    caller.wait_for(MENU_TEXT)
    caller.read_until_quiet(0.5)
    moves = [caller.key(DOWN if i % 2 == 0 else UP)[1] for i in range(keys)]
    caller.key(ENTER)
    caller.read_until_quiet(0.5)
    typed = []
    for i in range(keys):
        typed.append(caller.key(b"x")[1])
        if i % 20 == 19:
            caller.key(b"\x7f" * 20)
    caller.close()
    return statistics.median(typed), statistics.median(moves)


def many(appgen, workdir, sessions, rounds, idle_s):
    callers = [Caller(appgen, "cp437", workdir) for _ in range(sessions)]
    for caller in callers:
        caller.wait_for(MENU_TEXT, limit=30)
    for caller in callers:
        caller.read_until_quiet(0.3)
    time.sleep(1.0)
    pss = [pss_kb(c.proc.pid) for c in callers]
    private = [private_kb(c.proc.pid) for c in callers]
    before = sum(cpu_ticks(c.proc.pid) for c in callers)
    time.sleep(idle_s)
    after = sum(cpu_ticks(c.proc.pid) for c in callers)
    ticks = os.sysconf("SC_CLK_TCK")
    latencies = []
    for i in range(rounds):
        key = DOWN if i % 2 == 0 else UP
        for caller in callers:
            latencies.append(caller.key(key)[0])
    for caller in callers:
        caller.close()
    return {
        "pss_kb_median": statistics.median(pss),
        "private_kb_median": statistics.median(private),
        "idle_cpu_percent_of_a_core": 100.0 * (after - before) / ticks / idle_s,
        "key_to_frame_p99_ms": 1000 * p99(latencies),
        "key_to_frame_median_ms": 1000 * statistics.median(latencies),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--appgen", required=True)
    parser.add_argument("--sessions", type=int, default=100)
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--json")
    parser.add_argument("--lines-only", action="store_true", help="only the slow and fast lines' figures")
    args = parser.parse_args()
    workdir = subprocess.check_output(["mktemp", "-d"], text=True).strip()

    figures = {}
    if args.lines_only:
        for cterm in (True, False):
            for bps in (None, 28800, 9600):
                line = slow_line(args.appgen, workdir, cterm, bps)
                print(f"{'CTerm' if cterm else 'ANSI-BBS'} {bps or 'fast'}: {line}")
        return
    for charset in ("cp437", "utf-8"):
        size = first_menu(args.appgen, charset, workdir)
        figures[f"first_menu_bytes_{charset}"] = size
        for bps in (2400, 9600, 33600):
            figures[f"first_menu_seconds_{charset}_{bps}"] = size * 10 / bps
    figures["menu_paint_bytes_cterm"] = menu_paint(args.appgen, workdir, True)
    figures["menu_paint_bytes_ansi"] = menu_paint(args.appgen, workdir, False)
    figures["typed_char_bytes"], figures["bar_move_bytes"] = per_key(args.appgen, workdir, args.keys)
    for cterm in (True, False):
        for bps in (None, 28800, 9600):
            figures[f"line_{'cterm' if cterm else 'ansi'}_{bps or 'fast'}"] = slow_line(
                args.appgen, workdir, cterm, bps)
    one = many(args.appgen, workdir, 1, args.keys, args.idle)
    lots = many(args.appgen, workdir, args.sessions, max(10, args.keys // 10), args.idle)
    figures["one"] = one
    figures[f"sessions_{args.sessions}"] = lots

    rows = [
        ("bytes to the first full menu, cp437", f"{figures['first_menu_bytes_cp437']:,}"),
        ("bytes to the first full menu, utf-8", f"{figures['first_menu_bytes_utf-8']:,}"),
    ]
    rows += [
        ("bytes of the menu's paint, CTerm caller (SyncTERM)", f"{figures['menu_paint_bytes_cterm']:,}"),
        ("bytes of the menu's paint, plain ANSI-BBS caller", f"{figures['menu_paint_bytes_ansi']:,}"),
    ]
    for bps in (2400, 9600, 33600):
        rows.append((f"seconds to the first menu at {bps} bps, cp437 / utf-8",
                     f"{figures[f'first_menu_seconds_cp437_{bps}']:.1f} / {figures[f'first_menu_seconds_utf-8_{bps}']:.1f}"))
    rows += [
        ("bytes for one typed character in a field (median)", f"{figures['typed_char_bytes']:g}"),
        ("bytes for one move of the menu bar (median)", f"{figures['bar_move_bytes']:g}"),
        (f"memory per session, PSS, {args.sessions} at once (median; goal <= 1 MB)",
         f"{lots['pss_kb_median'] / 1024:.2f} MB ({'met' if lots['pss_kb_median'] <= 1024 else 'NOT met'})"),
        (f"memory per session, its own pages (private), {args.sessions} at once (median)",
         f"{lots['private_kb_median'] / 1024:.2f} MB"),
        ("memory per session, PSS, one alone", f"{one['pss_kb_median'] / 1024:.2f} MB"),
        (f"CPU while {args.sessions} sessions wait {args.idle:g} s", f"{lots['idle_cpu_percent_of_a_core']:.4f} % of a core"),
        ("key to frame, one session, median / p99", f"{one['key_to_frame_median_ms']:.3f} / {one['key_to_frame_p99_ms']:.3f} ms"),
        (f"key to frame, {args.sessions} sessions keyed in turn, median / p99",
         f"{lots['key_to_frame_median_ms']:.3f} / {lots['key_to_frame_p99_ms']:.3f} ms"),
        ("p99 ratio, many against one", f"{lots['key_to_frame_p99_ms'] / one['key_to_frame_p99_ms']:.2f}"),
    ]
    for cterm in (True, False):
        who = "CTerm" if cterm else "ANSI-BBS"
        for bps in (None, 28800, 9600):
            line = figures[f"line_{'cterm' if cterm else 'ansi'}_{bps or 'fast'}"]
            rate = f"{bps:,} bit/s" if bps else "a fast line"
            exit_s = "did not end" if line["exit_seconds"] is None else f"{line['exit_seconds']:.2f} s"
            rows.append((f"{who} caller on {rate}: menu painted / Ctrl-X to the end of the credits",
                         f"{line['menu_seconds']:.2f} s, {line['menu_bytes']:,} bytes / "
                         f"{exit_s}, {line['exit_bytes']:,} bytes"))
    print("| figure | value |")
    print("|---|---|")
    for name, value in rows:
        print(f"| {name} | {value} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=2)
    subprocess.run(["rm", "-rf", workdir])


if __name__ == "__main__":
    main()
