"""Shared pieces of the system tests: the program, a sandbox, the texts.

The program under test is named by the environment variable COMMITFORM_BIN
(CTest sets it to the built target). Every run gets a sandbox of its own: a
`bin` directory that holds the fake `git` and comes first on PATH, a `tmp`
directory used as TMPDIR, and a `log` directory where the fake git leaves what
it saw.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_texts import (MENU_LINES, P_BODY, P_BREAKING,  # noqa: E402,F401
                           P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE)

# Type 1, a scope, a short description, the rest left empty.
PLAIN_ANSWERS = b"1\ncore\nadd login check\n\n\n\n"
PLAIN_MESSAGE = b"feat(core): add login check\n\n"

# What the six questions write when each answer is accepted at once.
QUESTIONS_OUTPUT = (
    "".join(line + "\n" for line in MENU_LINES)
    + "".join(p + "\n" for p in (P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES))
).encode()

# Long enough for a loaded CI machine; never a measure of speed.
DEADLINE_SECONDS = 10.0


def columns(text: str) -> int:
    """Columns that `text` takes at the terminal."""
    return sum(0 if unicodedata.combining(c)
               else 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
               for c in text)


def binary() -> str:
    path = os.environ.get("COMMITFORM_BIN")
    if not path:
        raise RuntimeError("COMMITFORM_BIN must name the commitform binary to test")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"COMMITFORM_BIN={path!r} is not an executable file")
    return path


def wait_until(condition, what: str, deadline: float = DEADLINE_SECONDS):
    """Polls `condition` until it returns a true value, which is returned."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.02)


def default_signals():
    """Gives every signal its default action and lets every one through, in
    a child about to start the program: the tests may run from a job that
    came with some ignored or blocked (a background job, a CI runner), and
    both survive exec. A test that needs one ignored says so after this."""
    for number in signal.valid_signals():
        if number in (signal.SIGKILL, signal.SIGSTOP):
            continue
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # not one a process may handle
    signal.pthread_sigmask(signal.SIG_SETMASK, ())


class Sandbox:
    """A temporary directory with bin/ (fake git), tmp/ (TMPDIR) and log/."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="commitform-system-")
        self.root = os.path.realpath(self._dir.name)
        self.bin = os.path.join(self.root, "bin")
        self.tmp = os.path.join(self.root, "tmp")
        self.log = os.path.join(self.root, "log")
        for d in (self.bin, self.tmp, self.log):
            os.mkdir(d)
        self.git = os.path.join(self.bin, "git")

    def close(self):
        self._dir.cleanup()

    def write_git(self, body: str):
        """Installs a fake git: a shell script with `body` after the #! line.

        In the script, $LOG is the log directory and $MESSAGE the path given
        after -F (the last argument). The body is not run for what comes
        before the questions: the check (a dry run) is answered at once, there
        is something to commit, and the reads of the repository before the
        questions find nothing. The read of the scopes at Tab runs the body.
        """
        # Written aside and moved in place: a run may be executing the old one.
        new = self.git + ".new"
        with open(new, "w") as f:
            f.write('#!/bin/sh\n'
                    'case " $* " in *" log -n 1 "*|*" rev-parse "*) exit 1;; esac\n'
                    '[ "$2" = --dry-run ] && exit 0\n'
                    'for MESSAGE; do :; done\n' + body)
        os.chmod(new, 0o755)
        os.replace(new, self.git)

    def env(self, **overrides) -> dict:
        env = {
            "PATH": f"{self.bin}:/usr/bin:/bin",
            "TMPDIR": self.tmp,
            "LOG": self.log,
            "LANG": "C.UTF-8",
        }
        # A sanitizer build reads its settings from these.
        env.update((k, v) for k, v in os.environ.items() if k.endswith("SAN_OPTIONS"))
        env.update(overrides)
        return env

    def log_path(self, name: str) -> str:
        return os.path.join(self.log, name)

    def read_log(self, name: str) -> bytes:
        with open(self.log_path(name), "rb") as f:
            return f.read()

    def message_files(self, directory: str = None) -> list:
        """The message files present in the temporary directory."""
        directory = directory or self.tmp
        if not os.path.isdir(directory):
            return []
        return sorted(n for n in os.listdir(directory) if n.startswith("git_commit_"))


def require_tmux() -> str:
    path = shutil.which("tmux")
    if path is None:
        raise AssertionError("tmux is not installed; the terminal tests need it")
    return path


REAL_GIT = shutil.which("git")


class RealGitRepository:
    """For a test case: a throw-away repository of the real git (self.work)
    in a sandbox of its own (self.sandbox), and an environment (self.env)
    that keeps the user's and the system's git settings out, with a fixed
    author and a terminal that can edit."""

    def make_repository(self, init: bool = True):
        self.sandbox = Sandbox()
        self.addCleanup(self.sandbox.close)
        self.work = os.path.join(self.sandbox.root, "work")
        os.mkdir(self.work)
        self.env = {
            "PATH": os.path.dirname(REAL_GIT) + ":/usr/bin:/bin",
            "HOME": self.sandbox.root, "XDG_CONFIG_HOME": self.sandbox.root,
            "GIT_CONFIG_NOSYSTEM": "1", "TERM": "xterm-256color",
            "GIT_AUTHOR_NAME": "A", "GIT_AUTHOR_EMAIL": "a@example.org",
            "GIT_COMMITTER_NAME": "A", "GIT_COMMITTER_EMAIL": "a@example.org",
        }
        if init:
            self.run_git("init", "-q")
            self.run_git("config", "commit.gpgsign", "false")

    def run_git(self, *args, input: bytes = None, cwd: str = None,
                check: bool = True,
                errors_in_output: bool = False) -> subprocess.CompletedProcess:
        """The real git run in the repository (or `cwd`), its output kept."""
        return subprocess.run(
            [REAL_GIT, *args], cwd=cwd or self.work,
            env=dict(self.sandbox.env(), **self.env), input=input,
            stdin=None if input is not None else subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT if errors_in_output else subprocess.PIPE,
            check=check, timeout=60)

    def stage_file(self, name: str = "file", text: str = "x\n"):
        """Adds `text` to the file `name` and stages it."""
        with open(os.path.join(self.work, name), "a") as f:
            f.write(text)
        self.run_git("add", name)
