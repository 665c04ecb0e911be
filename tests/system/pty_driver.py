"""commitform on a pseudo-terminal whose other side the test holds: for
tests where the exact bytes, their timing or the terminal itself matter (a
key split between reads, a hang-up, a terminal that is not the controlling
one).

Everything the program writes is collected as it comes; what the test writes
reaches the program as a terminal's keys do. The test keeps a descriptor of
the terminal too, to read its settings from outside.
"""

import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import threading
import time
import unittest

import support
from terminal import waiting_for_input


def open_pty() -> tuple:
    """A new pseudo-terminal's two ends (master, slave). Where none can be
    had the test fails, so that a machine without them cannot pass these
    tests unseen; COMMITFORM_SKIP_PTY_TESTS=1 skips them instead."""
    try:
        return os.openpty()
    except OSError as e:
        if os.environ.get("COMMITFORM_SKIP_PTY_TESTS") == "1":
            raise unittest.SkipTest(f"no pseudo-terminal: {e}") from None
        raise AssertionError(f"no pseudo-terminal: {e} "
                             "(COMMITFORM_SKIP_PTY_TESTS=1 skips these tests)") from None


def _hold_the_foreground():
    """In the child before exec: starts a process of a group of its own
    that takes the terminal's foreground and sleeps until the terminal
    hangs up, and waits until it has."""
    group = os.getpgrp()
    if os.fork() == 0:
        try:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpgrp())
            signal.signal(signal.SIGHUP, signal.SIG_DFL)
            for _ in range(600):
                time.sleep(0.1)
        finally:
            os._exit(0)
    end = time.monotonic() + support.DEADLINE_SECONDS
    while os.tcgetpgrp(0) == group:
        if time.monotonic() > end:
            raise OSError("the foreground was not taken")
        time.sleep(0.001)


class PtyRun:
    def __init__(self, sandbox: support.Sandbox, controlling: bool = True,
                 ignore=(), columns: int = 100, rows: int = 30,
                 background: bool = False, keys: dict = None,
                 argv=None, env=None, cwd=None):
        """Starts the program in a session of its own on a new
        pseudo-terminal: its controlling terminal if `controlling`, else
        only its standard input, output and error (as under `setsid`).
        `ignore` names signals the program inherits as ignored. With
        `background` (and `controlling`), a process of another group holds
        the terminal's foreground: the program runs as a background job.
        `keys` sets the terminal's special characters first, as `stty`
        does: {termios.VINTR: b"\\x18"}; b"\\0" turns one off.
        `argv` runs in place of the program (git, which runs it as a hook),
        `env` and `cwd` in place of the sandbox's."""
        self._master, slave = open_pty()
        fcntl.ioctl(self._master, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, 0, 0))
        self.slave = os.open(os.ttyname(slave), os.O_RDWR | os.O_NOCTTY)

        def setup():
            os.setsid()
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            support.default_signals()
            for s in ignore:
                signal.signal(s, signal.SIG_IGN)
            if background and controlling:
                _hold_the_foreground()

        if keys:
            settings = termios.tcgetattr(self.slave)
            for index, byte in keys.items():
                settings[6][index] = byte
            termios.tcsetattr(self.slave, termios.TCSANOW, settings)
        self.found = termios.tcgetattr(self.slave)
        self.process = subprocess.Popen(
            argv or [support.binary()], stdin=slave, stdout=slave, stderr=slave,
            env=env or sandbox.env(TERM="xterm-256color"), cwd=cwd or sandbox.root,
            preexec_fn=setup, restore_signals=False,
        )
        os.close(slave)
        self._output = bytearray()
        self._lock = threading.Lock()
        self._hanging_up = threading.Event()
        self._reader = threading.Thread(target=self._collect, daemon=True)
        self._reader.start()

    def _collect(self):
        # The other side is closed here, once no read of it is under way: a
        # read in progress would keep it open, and the terminal would not
        # hang up.
        while not self._hanging_up.is_set():
            ready, _, _ = select.select([self._master], [], [], 0.02)
            if not ready:
                continue
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # EIO once the program and the test let go
                chunk = b""
            if not chunk:
                break
            with self._lock:
                self._output += chunk
        self._hanging_up.wait()
        os.close(self._master)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=support.DEADLINE_SECONDS)
        self.hang_up()
        if self.slave >= 0:
            os.close(self.slave)
            self.slave = -1

    @property
    def output(self) -> bytes:
        with self._lock:
            return bytes(self._output)

    def write(self, data: bytes):
        os.write(self._master, data)  # the reader thread closes it only later

    def hang_up(self):
        """Closes the terminal's other side, as a closed window does."""
        self._hanging_up.set()
        self._reader.join(timeout=support.DEADLINE_SECONDS)
        if self._reader.is_alive():
            raise AssertionError("the terminal's reader did not stop")

    def settings(self):
        return termios.tcgetattr(self.slave)

    def editing(self) -> bool:
        """Whether the line editor holds the terminal (line mode off)."""
        return not self.settings()[3] & termios.ICANON

    def wait_for_output(self, condition, what: str) -> bytes:
        last = [b""]

        def check():
            last[0] = self.output
            return condition(last[0])

        try:
            support.wait_until(check, what)
        except AssertionError:
            raise AssertionError(
                f"gave up waiting for {what}; the output is:\n{last[0]!r}"
            ) from None
        return last[0]

    def wait_for_prompt(self, prompt: str, count: int = 1):
        """Waits until `prompt` has been written `count` times and the
        editor waits for a key there."""
        encoded = prompt.encode()
        self.wait_for_output(lambda o: o.count(encoded) >= count,
                             f"the prompt {prompt!r} (x{count})")
        self.wait_for_editor()

    def type(self, keys: bytes, shown: str):
        """Types `keys` and waits until `shown` has been written after them
        and the editor waits for the next key."""
        start = len(self.output)
        self.write(keys)
        self.wait_for_output(lambda o: shown.encode() in o[start:],
                             f"{shown!r} drawn")
        self.wait_for_editor()

    def wait_for_editor(self):
        """Waits until the editor holds the terminal and waits for a key."""
        support.wait_until(
            lambda: self.editing() and waiting_for_input(self.process.pid),
            "the editor to wait for a key",
        )

    def wait(self) -> int:
        """The exit status, as a shell shows it (128+n after signal n)."""
        try:
            code = self.process.wait(timeout=support.DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                f"the program did not end; its output:\n{self.output!r}"
            ) from None
        return 128 - code if code < 0 else code
