"""A seeded chaos driver: the built program on a pseudo-terminal, with a
fake git, fed random streams of keys, pastes, escapes, resizes, stops and
continues, and ended by Enter after Enter, a signal or a hang-up; now and
then as a background job or without a controlling terminal.

After each run it checks what must hold whatever came: no sanitizer report,
no crash or hang, an exit status from the documented set, a message (when
git ran) that is valid UTF-8 holding only confirmed text and only after the
last question, no message file left where git did not run, and the
terminal's settings and paste mode given back.

A bounded number of seeds runs by default (CHAOS_RUNS more, from
CHAOS_FIRST_SEED); CHAOS_SEED replays one. A failing seed is printed.
"""

import os
import random
import signal
import struct
import fcntl
import termios
import time
import unittest

import support
from pty_driver import PtyRun
from support import P_CLOSES

FAKE_GIT = ('case " $* " in *" log "*) printf "feat(core): a\\nfix(登录): b\\n"; '
            'exit 0;; esac\ncp "$MESSAGE" "$LOG/message"\necho recorded\n')

PASTE_ON = b"\x1b[?2004h"
PASTE_OFF = b"\x1b[?2004l"

# What the README documents: git's own status (0 for the fake one), 125,
# and 128+n for the signals the driver sends.
ENDING_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM)
STATUSES = {0, 125} | {128 + s for s in ENDING_SIGNALS}

SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"runtime error:",
                   b"UndefinedBehaviorSanitizer")

ESCAPES = [b"\x1b[D", b"\x1b[C", b"\x1b[1;5D", b"\x1b[3~", b"\x1b[3;5~",
           b"\x1bOH", b"\x1bOF", b"\x1b[A", b"\x1b[B", b"\x1b\x1b[D",
           b"\x1bb", b"\x1bf", b"\x1bd", b"\x1b\x7f", b"\x1b\r", b"\x1b",
           b"\x1b]0;title\x07", b"\x1bP1$r\x1b\\", b"\x1b_x\x1b\\",
           b"\x1b]", b"\x1bP", b"\x1bX", b"\x1b_", b"\x1b^", b"\x1b[[A",
           b"\x1b[?1;2c", b"\x1b[200~", b"\x1b[201~"]
CONTROLS = [b"\t", b"\x1f", b"\x19", b"\x17", b"\x15", b"\x0b", b"\x14",
            b"\x01", b"\x05", b"\x02", b"\x06", b"\x08", b"\x7f", b"\x0c",
            b"\x04", b"\x10", b"\x0e", b"\r", b"\n", b"\r\n"]
TEXTS = ["a", "core", "修复", "登录模块", "é", "e\u0301", "😀", " ", "~"]


def chunk(rng: random.Random) -> bytes:
    """One random piece of what a terminal may send."""
    kind = rng.random()
    if kind < 0.3:
        return rng.choice(TEXTS).encode() * rng.randint(1, 3)
    if kind < 0.5:
        return rng.choice(CONTROLS)
    if kind < 0.65:
        sequence = rng.choice(ESCAPES)
        return sequence[:rng.randint(1, len(sequence))] if rng.random() < 0.3 else sequence
    if kind < 0.75:
        return bytes(rng.randrange(256) for _ in range(rng.randint(1, 4)))
    if kind < 0.9:
        body = b"".join(rng.choice([rng.choice(TEXTS).encode(), b"\r\n", b"\n",
                                    b"\x03", b"\x1c", b"\x1a", b"\x1b[D", b"\t",
                                    b"\xff"]) for _ in range(rng.randint(0, 6)))
        end = b"\x1b[201~" if rng.random() < 0.85 else b""
        return b"\x1b[200~" + body + end
    # The signal keys, rarely: each ends or stops the run.
    return rng.choice([b"\x03", b"\x1c", b"\x1a"]) if rng.random() < 0.3 else b"\x15"


def valid_message(message: bytes) -> bool:
    try:
        text = message.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return all(c in "\n\t" or (ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0)
               for c in text)


class Chaos:
    """One seeded run, from start to checks; `log` tells what was done."""

    def __init__(self, seed: int):
        self.seed = seed
        self.rng = random.Random(seed)
        self.log = []
        self.written = b""
        # The statuses that the keys typed (not pasted) may end the run with.
        self.ending_keys = set()

    def note(self, *what):
        self.log.append(" ".join(str(w) for w in what))

    def run(self) -> list:
        """The problems found (empty when all held)."""
        rng = self.rng
        sandbox = support.Sandbox()
        try:
            sandbox.write_git(FAKE_GIT)
            controlling = rng.random() < 0.85
            background = controlling and rng.random() < 0.1
            columns, rows = rng.choice([(100, 30), (20, 5), (3, 2), (1, 1)])
            self.note("controlling", controlling, "background", background,
                      "size", columns, rows)
            run = PtyRun(sandbox, controlling=controlling, columns=columns,
                         rows=rows, background=background)
            try:
                return self.drive(run, sandbox, controlling, background)
            finally:
                run.close()
        finally:
            sandbox.close()

    def drive(self, run, sandbox, controlling, background) -> list:
        rng = self.rng
        pid = run.process.pid
        if not background:
            support.wait_until(run.editing, "the editor to take the terminal")
        for _ in range(rng.randint(5, 40)):
            if run.process.poll() is not None:
                break
            action = rng.random()
            if action < 0.8:
                data = chunk(rng)
                self.note("write", data)
                # Between questions the terminal's own signal keys are on:
                # there a pasted one may act too.
                held = run.editing()
                run.write(data)
                held = held and run.editing()
                self.written += data
                if not held or not data.startswith(b"\x1b[200~"):
                    for key, status in ((b"\x03", 130), (b"\x1c", 131)):
                        if key in data:
                            self.ending_keys.add(status)
            elif action < 0.88:
                size = (rng.randint(1, 120), rng.randint(1, 40))
                self.note("resize", *size)
                fcntl.ioctl(run.slave, termios.TIOCSWINSZ,
                            struct.pack("HHHH", size[1], size[0], 0, 0))
                if not controlling:
                    os.kill(pid, signal.SIGWINCH)
            elif action < 0.94:
                stop = rng.choice([signal.SIGTSTP, signal.SIGSTOP])
                self.note("stop", stop.name, "and continue")
                os.kill(pid, stop)
                time.sleep(rng.random() * 0.05)
                os.kill(pid, signal.SIGCONT)
            else:
                pause = rng.random() * 0.08
                self.note("sleep", round(pause, 3))
                time.sleep(pause)
            time.sleep(rng.random() * 0.01)

        ending = rng.choice(["answers", "answers", "signal", "hang-up"])
        if background and ending == "answers":
            ending = "signal"
        hung_up = False
        if run.process.poll() is None:
            self.note("end by", ending)
            # A Ctrl-Z in the stream stopped it: as `fg` would, go on.
            os.kill(pid, signal.SIGCONT)
            if ending == "answers":
                # Out of a paste left open, then a clear answer at each
                # question: "1" is a type, a scope and a description alike.
                if self.written.rfind(b"\x1b[200~") > self.written.rfind(b"\x1b[201~"):
                    run.write(b"\x1b[201~")
                time.sleep(0.1)
                end = time.monotonic() + support.DEADLINE_SECONDS
                while run.process.poll() is None and time.monotonic() < end:
                    run.write(b"\x15\x0b1\r")
                    time.sleep(0.05)
                    if b"\x1a" in b"".join(l.encode() for l in self.log):
                        os.kill(pid, signal.SIGCONT)
            elif ending == "signal":
                number = rng.choice(ENDING_SIGNALS)
                self.note("signal", number.name)
                os.kill(pid, number)
                os.kill(pid, signal.SIGCONT)
            else:
                run.hang_up()
                hung_up = True
        try:
            status = run.wait()
        except AssertionError:
            return ["the program did not end"]
        return self.check(run, sandbox, status, hung_up, background)

    def check(self, run, sandbox, status, hung_up, background) -> list:
        problems = []
        # What the program wrote last may still be on its way to the reader.
        output = run.output
        while True:
            time.sleep(0.1)
            if run.output == output:
                break
            output = run.output
        for mark in SANITIZER_MARKS:
            if mark in output:
                problems.append(f"a sanitizer report ({mark.decode()})")
        if status not in STATUSES:
            problems.append(f"the status {status} is not a documented one")
        git_ran = os.path.exists(sandbox.log_path("message"))
        if git_ran:
            message = sandbox.read_log("message")
            if not valid_message(message):
                problems.append(f"the message is not clean UTF-8: {message!r}")
            if P_CLOSES.encode() not in output:
                problems.append("git ran before the last question")
            if status not in (0,) and not hung_up:
                problems.append(f"git ran, then the status was {status}")
        elif sandbox.message_files():
            problems.append(f"message files left: {sandbox.message_files()}")
        if status in (130, 131) and status not in self.ending_keys and not any(
                l == f"signal {signal.Signals(status - 128).name}" for l in self.log):
            problems.append(f"the status {status} with no such key typed or signal sent")
        if status == 0 and not git_ran:
            problems.append("status 0 without git")
        if not hung_up:
            if run.settings() != run.found:
                problems.append("the terminal's settings were not given back")
            if not background and output.rfind(PASTE_ON) > output.rfind(PASTE_OFF):
                problems.append("bracketed paste left on")
        return problems


def seeds() -> list:
    if "CHAOS_SEED" in os.environ:
        return [int(os.environ["CHAOS_SEED"])]
    first = int(os.environ.get("CHAOS_FIRST_SEED", "1"))
    return list(range(first, first + int(os.environ.get("CHAOS_RUNS", "40"))))


class ChaosTest(unittest.TestCase):
    def test_random_streams_keep_every_promise(self):
        failed = []
        for seed in seeds():
            chaos = Chaos(seed)
            problems = chaos.run()
            if problems:
                failed.append(seed)
                print(f"\nseed {seed} failed (replay: CHAOS_SEED={seed}):",
                      *problems, "what was done:", *chaos.log, sep="\n  ",
                      flush=True)
        self.assertEqual(failed, [], "failing seeds")


if __name__ == "__main__":
    unittest.main()
