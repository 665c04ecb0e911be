"""What one key costs in the line editor, through a pseudo-terminal.

Runs the built program at a pseudo-terminal of 120x40 with a fake git,
answers the first two questions and, at the short description, pastes an
answer of 1,000, 10,000 or 65,536 characters (ASCII or Chinese). Then it
presses keys one at a time, each after the drawing of the one before has
arrived, and reads what each costs: the bytes the program writes and the CPU
time it uses (its process CPU clock, in nanoseconds). Last it pastes 256 KiB
and 1 MiB into an empty answer, inside bracketed-paste markers, handed on in
4 KiB pieces 1 ms apart as terminals do, and reads the time (pauses
included), the CPU time and the bytes written until the drawing has settled. Peak memory is the process's VmHWM.

Called by bench/run; on its own:

    python3 bench/editor_keys.py --commitform build/commitform

Prints a Markdown section: the figures, then each target beside its result.
"""

import argparse
import ctypes
import os
import pty
import signal
import statistics
import struct
import sys
import tempfile
import termios
import threading
import time
import fcntl

COLUMNS, ROWS = 120, 40
SIZES = (1000, 10000, 65536)
PIECE = 4096
# A drawing is taken as whole once the program has written nothing for this
# long after its first byte: it builds each drawing before writing it.
SETTLE = 0.004
SCREENFUL = COLUMNS * ROWS * 4  # every cell, 4 bytes each
# Between two pieces of a paste, as a terminal hands them on while the
# program reads: each piece comes on its own.
PASTE_PAUSE = 0.001

TYPE_PROMPT = "选择或输入一个提交类型(必填): ".encode()
SCOPE_PROMPT = "说明本次提交的影响范围(必填): ".encode()
SUBJECT_PROMPT = "对本次提交进行简短描述(必填): ".encode()

LEFT, RIGHT, HOME, END = b"\x1b[D", b"\x1b[C", b"\x01", b"\x05"
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"


def ascii_text(count):
    return "".join(" " if i % 7 == 6 else chr(ord("a") + i % 26) for i in range(count))


def chinese_text(count):
    return "".join(chr(0x4E00 + (i * 37) % 0x5000) for i in range(count))


# Characters of several code points each: a family joined by ZWJ, a flag, a
# skin tone, a variation selector, an accent, a Hangul syllable in jamo.
CLUSTERS = ("\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1E8\U0001F1F3",
            "\U0001F44D\U0001F3FD", "\u2764\uFE0F", "e\u0301", "\u1112\u1161\u11AB", " ")


def cluster_text(count):
    """`count` characters as a reader counts them."""
    return "".join(CLUSTERS[i % len(CLUSTERS)] for i in range(count))


class CpuClock:
    """CPU time of another process, in seconds."""

    def __init__(self, pid):
        self.pid = pid
        self.clock = None
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            clock = ctypes.c_int()
            if libc.clock_getcpuclockid(pid, ctypes.byref(clock)) == 0:
                self.libc, self.clock = libc, clock.value
        except (OSError, AttributeError):
            pass

    def read(self):
        if self.clock is not None:
            class Timespec(ctypes.Structure):
                _fields_ = [("sec", ctypes.c_long), ("nsec", ctypes.c_long)]
            ts = Timespec()
            if self.libc.clock_gettime(self.clock, ctypes.byref(ts)) == 0:
                return ts.sec + ts.nsec / 1e9
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Editor:
    """The program at a pseudo-terminal, its output read as it comes."""

    def __init__(self, program, fake_git_dir, columns=COLUMNS, rows=ROWS, env=None):
        env = dict(os.environ, PATH=fake_git_dir + ":/usr/bin:/bin",
                   TERM="xterm-256color", LANG="C.UTF-8", **(env or {}))
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            try:
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.cpu = CpuClock(pid)
        self.lock = threading.Lock()
        self.written = 0  # bytes the program wrote
        self.last_output = time.monotonic()
        self.tail = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.written += len(data)
                self.last_output = time.monotonic()
                self.tail = (self.tail + data)[-8192:]

    def send(self, data):
        view = memoryview(data)
        while view:
            n = os.write(self.fd, view)
            view = view[n:]

    def wait_for(self, prompt, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if prompt in self.tail:
                    self.tail = b""
                    return
            time.sleep(0.002)
        sys.exit("editor benchmark: no prompt %r" % prompt.decode())

    # Waits until the program has written something after `since` bytes and
    # then nothing for `settle` seconds; returns when the output stopped. A
    # key that changes nothing on the screen writes nothing: after `silent`
    # seconds without a byte, that is taken to be the case.
    def settled(self, since, settle=SETTLE, timeout=60, silent=1.0):
        start = time.monotonic()
        while time.monotonic() < start + timeout:
            with self.lock:
                written, last = self.written, self.last_output
            now = time.monotonic()
            if written > since and now - last >= settle:
                return last
            if written == since and now - start >= silent:
                return now
            time.sleep(settle / 4)
        sys.exit("editor benchmark: the program stopped answering")

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def paste(self, text, pause=0.0):
        """Hands a paste on in 4 KiB pieces, `pause` seconds apart; returns
        when it was sent."""
        data = PASTE_START + text.encode() + PASTE_END
        for i in range(0, len(data), PIECE):
            self.send(data[i:i + PIECE])
            if pause:
                time.sleep(pause)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def at_subject(program, fake_git_dir):
    editor = Editor(program, fake_git_dir)
    editor.wait_for(TYPE_PROMPT)
    editor.send(b"1\r")
    editor.wait_for(SCOPE_PROMPT)
    editor.send(b"bench\r")
    editor.wait_for(SUBJECT_PROMPT)
    time.sleep(0.05)
    return editor


def press(editor, keys, times):
    """Presses `keys` in turn, `times` keys in all, each once the drawing of
    the one before has arrived; returns (bytes per key, CPU seconds per key).
    The CPU time is the median of the keys': on a busy machine a key now and
    then costs a lot more than its work."""
    with editor.lock:
        start_bytes = editor.written
    cpu = []
    for i in range(times):
        with editor.lock:
            before = editor.written
        start_cpu = editor.cpu.read()
        editor.send(keys[i % len(keys)])
        editor.settled(before)
        cpu.append(editor.cpu.read() - start_cpu)
    with editor.lock:
        written = editor.written - start_bytes
    return written / times, statistics.median(cpu)


def keys_session(program, fake_git_dir, text, keys):
    """One answer of `text`: the cost of each kind of key."""
    editor = at_subject(program, fake_git_dir)
    try:
        with editor.lock:
            before = editor.written
        editor.paste(text)
        editor.settled(before, settle=0.3, timeout=600)
        typed = b"x" if text.isascii() else "改".encode()
        results = {}
        results["left"] = press(editor, [LEFT], keys)
        results["right"] = press(editor, [RIGHT], keys)  # back at the end
        results["insert at end"] = press(editor, [typed], keys)
        press(editor, [HOME, END], 2)  # the first time lays the answer out
        results["home/end"] = press(editor, [HOME, END], keys)
        press(editor, [HOME], 1)
        results["insert at start"] = press(editor, [typed], keys)
        results["peak"] = editor.peak_kib()
        return results
    finally:
        editor.close()


def paste_session(program, fake_git_dir, size):
    """A paste of `size` bytes into an empty answer: (seconds, CPU seconds,
    bytes written, peak KiB)."""
    editor = at_subject(program, fake_git_dir)
    try:
        text = ascii_text(size)
        with editor.lock:
            before = editor.written
        start, start_cpu = time.monotonic(), editor.cpu.read()
        editor.paste(text, pause=PASTE_PAUSE)
        end = editor.settled(before, settle=0.5, timeout=900)
        with editor.lock:
            written = editor.written - before
        return end - start, editor.cpu.read() - start_cpu, written, editor.peak_kib()
    finally:
        editor.close()


def fake_git(work):
    path = os.path.join(work, "git")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(path, 0o755)
    return work


def fmt_bytes(n):
    return "%.2f MiB" % (n / 2**20) if n >= 2**20 else "%.1f KiB" % (n / 1024)


def verdict(ok):
    return "PASS" if ok else "MISS"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--fake-git-dir", help="a directory holding a fake git")
    p.add_argument("--keys", type=int, default=300, help="presses per figure")
    p.add_argument("--label", default="", help="what was built, for the heading")
    args = p.parse_args()
    program = os.path.abspath(args.commitform)
    work = tempfile.mkdtemp(prefix="commitform-editor-bench-")
    git_dir = os.path.abspath(args.fake_git_dir) if args.fake_git_dir else fake_git(work)

    rows, sessions = [], {}
    for script, make, sizes in (("ASCII", ascii_text, SIZES),
                                ("Chinese", chinese_text, SIZES),
                                ("Clusters", cluster_text, SIZES[-1:])):
        for size in sizes:
            text = make(size)
            r = keys_session(program, git_dir, text, args.keys)
            sessions[(script, size)] = (r, len(text.encode()))
            rows.append((script, size, r))
            print("editor bench: %s %d done" % (script, size), file=sys.stderr)
    pastes = {}
    for size in (256 * 1024, 1024 * 1024):
        pastes[size] = paste_session(program, git_dir, size)
        print("editor bench: paste of %d KiB done" % (size // 1024), file=sys.stderr)

    kinds = ("left", "right", "insert at end", "insert at start", "home/end")
    out = []
    out.append("### Keys in the line editor%s" % (" (" + args.label + ")" if args.label else ""))
    out.append("")
    out.append("Through a pseudo-terminal of %dx%d; the answer pasted at the short "
               "description, then %d presses of each key, one at a time (home/end: "
               "in turn, after the first pair). Bytes written per key (mean), CPU time "
               "per key (median); peak RSS of the whole run." % (COLUMNS, ROWS, args.keys))
    out.append("")
    out.append("| Answer | " + " | ".join("%s: bytes, CPU" % k for k in kinds) + " | Peak RSS |")
    out.append("|---" * (len(kinds) + 2) + "|")
    for script, size, r in rows:
        cells = ["%.0f B, %.1f us" % (r[k][0], r[k][1] * 1e6) for k in kinds]
        out.append("| %s %d | %s | %.1f MiB |" % (script, size, " | ".join(cells), r["peak"] / 1024))
    out.append("")
    out.append("Paste into an empty answer, in %d-byte pieces %g ms apart inside "
               "bracketed-paste markers (the time includes the pauses):" % (PIECE, PASTE_PAUSE * 1e3))
    out.append("")
    out.append("| Paste | Time to settle | CPU | Bytes written | Peak RSS |")
    out.append("|---|---|---|---|---|")
    for size, (wall, cpu, written, peak) in pastes.items():
        out.append("| %d KiB ASCII | %.1f ms | %.1f ms | %s | %.1f MiB |" % (
            size // 1024, wall * 1e3, cpu * 1e3, fmt_bytes(written), peak / 1024))
    out.append("")

    # Targets.
    checks = []
    worst_left = max(r["left"][0] for _, _, r in rows)
    checks.append(("bytes per Left, worst answer", "%.1f B" % worst_left, "<= 64", worst_left <= 64))
    worst_insert = max(max(r["insert at end"][0], r["insert at start"][0]) for _, _, r in rows)
    checks.append(("bytes per insertion (start or end), worst answer", "%.0f B" % worst_insert,
                   "<= %d (one screenful)" % SCREENFUL, worst_insert <= SCREENFUL))
    for kind in ("left", "right", "insert at end", "insert at start", "home/end"):
        for script in ("ASCII", "Chinese"):
            # Against the larger of the smaller sizes: an answer that fits in
            # the window is not redrawn by Home or End, a taller one is.
            small = max(sessions[(script, size)][0][kind][1] for size in SIZES[:-1])
            large = sessions[(script, SIZES[-1])][0][kind][1]
            ratio = large / small if small > 0 else float("inf")
            checks.append(("CPU per key flat: %s, %s, %d chars over the larger of %s" % (
                               kind, script, SIZES[-1], " and ".join(str(n) for n in SIZES[:-1])),
                           "%.2f (%.1f vs %.1f us)" % (ratio, large * 1e6, small * 1e6), "<= 2", ratio <= 2))
    small, large = pastes[256 * 1024], pastes[1024 * 1024]
    per_mib_small, per_mib_large = small[1] * 4, large[1]
    ratio = per_mib_large / per_mib_small if per_mib_small > 0 else float("inf")
    checks.append(("1 MiB paste linear: CPU per MiB at 1 MiB over that at 256 KiB",
                   "%.2f (%.1f vs %.1f ms/MiB)" % (ratio, per_mib_large * 1e3, per_mib_small * 1e3),
                   "<= 2", ratio <= 2))
    checks.append(("1 MiB paste: bytes written", fmt_bytes(large[2]), "<= 2 MiB",
                   large[2] <= 2 * 2**20))
    for (script, size), (r, answer_bytes) in sessions.items():
        limit = 3 * answer_bytes / 1024 + 4096
        checks.append(("peak RSS, %s %d" % (script, size), "%.1f MiB" % (r["peak"] / 1024),
                       "<= %.1f MiB" % (limit / 1024), r["peak"] <= limit))
    limit = 3 * 1024 + 4096
    checks.append(("peak RSS, 1 MiB paste", "%.1f MiB" % (large[3] / 1024),
                   "<= %.1f MiB" % (limit / 1024), large[3] <= limit))
    out.append("| Target | Figure | Bound | Result |")
    out.append("|---|---|---|---|")
    for what, figure, bound, ok in checks:
        out.append("| %s | %s | %s | %s |" % (what, figure, bound, verdict(ok)))
    missed = sum(1 for c in checks if not c[3])
    out.append("")
    out.append("%d editor target(s) missed." % missed)
    print("\n".join(out))


if __name__ == "__main__":
    main()
