"""A program on an 80 x 25 pseudo-terminal, read back with timestamps.

The harness's only view of a program is what a terminal would get: the
bytes it writes, when they arrive, and what the kernel says about the
process (its CPU clock and its resident memory). It can answer the
program's questions about the terminal's 16 colours as xterm does.
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

COLS, ROWS = 80, 25

# xterm's own 16 colours, as it answers an OSC 4 query for them.
XTERM_PALETTE = ["0000/0000/0000", "cdcd/0000/0000", "0000/cdcd/0000", "cdcd/cdcd/0000",
                 "0000/0000/eeee", "cdcd/0000/cdcd", "0000/cdcd/cdcd", "e5e5/e5e5/e5e5",
                 "7f7f/7f7f/7f7f", "ffff/0000/0000", "0000/ffff/0000", "ffff/ffff/0000",
                 "5c5c/5c5c/ffff", "ffff/0000/ffff", "0000/ffff/ffff", "ffff/ffff/ffff"]
_PALETTE_QUERY = re.compile(rb"\x1b\]4;(\d+);\?(\x07|\x1b\\)")


def now_ns():
    return time.perf_counter_ns()


class Session:
    """One program on its own pty. Every byte read is kept as (time, bytes)."""

    def __init__(self, argv, env, cwd, answer_palette=False):
        self.started_ns = now_ns()
        self.answer_palette = answer_palette
        self._unanswered = b""  # the end of the output, where a question may start
        pid, fd = pty.fork()
        if pid == 0:
            try:
                # Set on the child's side so the size holds from its first look.
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.chunks = []
        self.closed = False
        self.status = None
        self._poll = select.poll()
        self._poll.register(fd, select.POLLIN)

    # -- reading ---------------------------------------------------------

    def _read_once(self, timeout_s):
        """Reads what is there within timeout_s; False once the pty is gone."""
        if self.closed:
            return False
        ready = self._poll.poll(max(0, int(timeout_s * 1000)))
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.chunks.append((now_ns(), data))
        if self.answer_palette:
            self._answer(data)
        return True

    def _answer(self, data):
        """Answers each OSC 4 query as xterm does, with the same terminator."""
        text = self._unanswered + data
        end = 0
        for query in _PALETTE_QUERY.finditer(text):
            entry = int(query.group(1))
            if entry < len(XTERM_PALETTE):
                os.write(self.fd, b"\x1b]4;%d;rgb:%s%s" % (entry, XTERM_PALETTE[entry].encode(), query.group(2)))
            end = query.end()
        self._unanswered = text[end:][-32:]

    def read_for(self, seconds):
        """Reads everything that comes for that long."""
        until = now_ns() + int(seconds * 1e9)
        while now_ns() < until and self._read_once((until - now_ns()) / 1e9):
            pass

    def read_until(self, predicate, timeout_s):
        """Reads until predicate(all bytes since the call) holds."""
        first = len(self.chunks)
        until = now_ns() + int(timeout_s * 1e9)
        while True:
            if predicate(b"".join(c for _, c in self.chunks[first:])):
                return True
            if now_ns() >= until or not self._read_once((until - now_ns()) / 1e9):
                return predicate(b"".join(c for _, c in self.chunks[first:]))

    def read_reply(self, quiet_s, first_timeout_s=2.0):
        """The bytes that follow an input: from the first byte until nothing
        more comes for quiet_s. Returns (bytes, time of the last byte) or
        (b"", None) when nothing came."""
        first = len(self.chunks)
        until = now_ns() + int(first_timeout_s * 1e9)
        while len(self.chunks) == first:
            if now_ns() >= until or not self._read_once((until - now_ns()) / 1e9):
                return b"", None
        while True:
            count = len(self.chunks)
            if not self._read_once(quiet_s) or len(self.chunks) == count:
                break
        reply = self.chunks[first:]
        return b"".join(c for _, c in reply), reply[-1][0]

    def settle(self, quiet_s):
        """Reads until nothing comes for quiet_s; the time of the last byte
        read so far (None before any)."""
        while True:
            count = len(self.chunks)
            if not self._read_once(quiet_s) or len(self.chunks) == count:
                break
        return self.chunks[-1][0] if self.chunks else None

    def read_to_end(self, timeout_s):
        until = now_ns() + int(timeout_s * 1e9)
        while now_ns() < until and self._read_once((until - now_ns()) / 1e9):
            pass

    def output_since(self, index):
        return b"".join(c for _, c in self.chunks[index:])

    # -- writing and the process -------------------------------------------

    def send(self, data):
        sent = now_ns()
        os.write(self.fd, data)
        return sent

    def cpu_ns(self):
        """The process's CPU time (user and system) in nanoseconds."""
        # The clock id of a process's CPU clock, as clock_getcpuclockid makes it.
        return time.clock_gettime_ns(((~self.pid) << 3) | 2)

    def peak_rss_kb(self):
        """The high-water mark of the process's resident memory."""
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def wait(self, timeout_s=10.0):
        until = time.monotonic() + timeout_s
        while self.status is None and time.monotonic() < until:
            self.read_for(0.02)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)
        try:
            os.close(self.fd)
        except OSError:
            pass


# -- frames ---------------------------------------------------------------

SYNC_BEGIN, SYNC_END = b"\x1b[?2026h", b"\x1b[?2026l"


# A palette setting alone (and the cursor's visibility said again, which
# makes xterm redraw): a frame of palette mode that changes no cell.
_PALETTE_FRAME = re.compile(rb"\x1b\]4;[0-9;rgb:/a-f]*\x1b\\(?:\x1b\[\?25[hl])?")


def split_frames(chunks, gap_ns=1_500_000):
    """Cuts timed chunks into frames: after each end-of-update mark, where
    the output paused outside a marked update (a frame is written in one
    go), and after each palette setting that stands alone, even when one
    read brought two. Returns [(time of the frame's last byte, bytes)]."""
    frames = []
    current, last_t = b"", None
    for t, data in chunks:
        in_update = current.count(SYNC_BEGIN) > current.count(SYNC_END)
        if last_t is not None and t - last_t > gap_ns and current and not in_update:
            frames.append((last_t, current))
            current = b""
        current += data
        last_t = t
        while True:
            alone = _PALETTE_FRAME.match(current)
            if alone and alone.end() < len(current):
                frames.append((t, current[:alone.end()]))
                current = current[alone.end():]
            elif SYNC_END in current:
                cut = current.index(SYNC_END) + len(SYNC_END)
                frames.append((t, current[:cut]))
                current = current[cut:]
            else:
                break
    if current:
        frames.append((last_t, current))
    return frames


_TOKEN = re.compile(
    rb"\x1b\[([0-9;?]*)[ -/]*([@-~])"  # CSI
    rb"|\x1b\]([ -~]*)(?:\x07|\x1b\\)"  # OSC
    rb"|\x1b[()][0-9A-Za-z]"  # character-set choice
    rb"|\x1b[=>78]"  # keypad and cursor save
    rb"|[\x00-\x1f]"  # other controls
    rb"|[^\x00-\x1f]+"  # text
)


def _whole_utf8(text):
    """Splits off a character that a read cut in two."""
    for back in range(1, min(4, len(text)) + 1):
        byte = text[-back]
        if byte & 0xC0 != 0x80:  # the last character's first byte
            length = 1 if byte < 0x80 else 2 if byte >= 0xC0 and byte < 0xE0 else 3 if byte < 0xF0 else 4
            return (text, b"") if back >= length else (text[:-back], text[-back:])
    return text, b""


class Screen:
    """Just enough of a terminal to follow the terminal front end's own
    output: cursor placement, forward moves, clears, SGR colours and text,
    with line wrap off, and the 16 indexed colours set by OSC 4."""

    def __init__(self):
        self.chars = [[" "] * COLS for _ in range(ROWS)]
        self.looks = [[None] * COLS for _ in range(ROWS)]
        self.col = self.row = 0
        self.sgr = ()
        self.palette = {}  # entry -> "rgb:..." as set; the terminal's own otherwise
        self._pending = b""

    def feed(self, data):
        data = self._pending + data
        self._pending = b""
        at = 0
        while at < len(data):
            match = _TOKEN.match(data, at)
            token = match.group(0)
            if token == b"\x1b" and (len(data) - at < 32 or data.startswith(b"\x1b]", at)):
                self._pending = data[at:]  # a sequence cut by the read
                return
            if match.group(3) is not None:
                self._osc(match.group(3).decode())
            elif match.group(2) is not None:
                self._csi(match.group(1).decode(), match.group(2).decode())
            elif token[0] >= 0x20:
                if match.end() == len(data):
                    token, self._pending = _whole_utf8(token)
                self._text(token)
            at = match.end()

    def _csi(self, params, final):
        if params.startswith("?"):
            return
        numbers = [int(p) if p else 0 for p in params.split(";")] if params else []
        if final == "H":
            row = numbers[0] if numbers and numbers[0] else 1
            col = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.col = min(row, ROWS) - 1, min(col, COLS) - 1
        elif final == "C":
            self.col = min(self.col + (numbers[0] if numbers and numbers[0] else 1), COLS - 1)
        elif final == "J" and numbers == [2]:
            self.chars = [[" "] * COLS for _ in range(ROWS)]
            self.looks = [[self.sgr] * COLS for _ in range(ROWS)]
        elif final == "m":
            self._colours(numbers or [0])

    def _osc(self, text):
        parts = text.split(";")
        if parts[0] == "4":
            for entry, colour in zip(parts[1::2], parts[2::2]):
                self.palette[int(entry)] = colour
        elif parts[0] == "104":
            for entry in parts[1:] or range(16):
                self.palette.pop(int(entry), None)

    def _drawn(self, colour, base):
        """An indexed colour as the terminal draws it, through its palette."""
        if colour and len(colour) == 1:
            n = colour[0] - base
            entry = n if n < 8 else n - 60 + 8
            return ("entry", entry, self.palette.get(entry))
        return colour

    def _colours(self, numbers):
        fg, bg, blink = dict(self.sgr).get("fg"), dict(self.sgr).get("bg"), dict(self.sgr).get("blink")
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n == 0:
                fg = bg = blink = None
            elif n in (38, 48) and i + 1 < len(numbers):
                width = 3 if numbers[i + 1] == 5 else 5
                value = tuple(numbers[i + 1:i + width])
                if n == 38:
                    fg = value
                else:
                    bg = value
                i += width - 1
            elif 30 <= n <= 37 or 90 <= n <= 97:
                fg = (n,)
            elif 40 <= n <= 47 or 100 <= n <= 107:
                bg = (n,)
            elif n == 5:
                blink = True
            elif n == 25:
                blink = None
            i += 1
        self.sgr = (("fg", fg), ("bg", bg), ("blink", blink))

    def _text(self, data):
        for ch in data.decode("utf-8", "replace"):
            self.chars[self.row][self.col] = ch
            self.looks[self.row][self.col] = self.sgr
            if self.col < COLS - 1:
                self.col += 1

    def state(self):
        """The picture: each cell's glyph and its colours as drawn."""
        drawn = {}
        for row in self.looks:
            for look in row:
                if look not in drawn:
                    d = dict(look) if look else {}
                    drawn[look] = (self._drawn(d.get("fg"), 30), self._drawn(d.get("bg"), 40), d.get("blink"))
        looks = tuple(tuple(drawn[look] for look in row) for row in self.looks)
        return hash((tuple(map(tuple, self.chars)), looks))

    def text_rows(self):
        return ["".join(row) for row in self.chars]
