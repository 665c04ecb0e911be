"""Shared fixture for the end-to-end tests of commitform.

The tests run the built program as a user would: answers on standard input,
a fake `git` first on PATH, and exact bytes compared on standard output and
standard error. The program is found through the environment variable
COMMITFORM_BIN (CTest sets it to the built target).
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from dataclasses import dataclass
from typing import Optional

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import program_texts as texts  # noqa: E402

LF = b"\n"

# The menu and the six prompts, byte for byte.
MENU = "".join(line + "\n" for line in texts.MENU_LINES).encode()
P_TYPE = texts.P_TYPE.encode()
P_SCOPE = texts.P_SCOPE.encode()
P_SUBJECT = texts.P_SUBJECT.encode()
P_BODY = texts.P_BODY.encode()
P_BREAKING = texts.P_BREAKING.encode()
P_CLOSES = texts.P_CLOSES.encode()
INPUT_ENDED = texts.INPUT_ENDED.encode()

# What the six questions write when every answer is accepted at once.
QUESTIONS = (
    MENU + P_TYPE + LF + P_SCOPE + LF + P_SUBJECT + LF
    + P_BODY + LF + P_BREAKING + LF + P_CLOSES + LF
)

# A summary line such as a real git prints after a commit.
GIT_SUMMARY = b"[main 1a2b3c4] docs(readme): typo\n 1 file changed, 1 insertion(+)\n"

TEMP_NAME = re.compile(r"git_commit_(0|[1-9][0-9]{0,9})")


def usage(program: str) -> bytes:
    return (
        f"Usage of {program}:\n"
        "  -S\t对commit进行签名\n"
        "  -amend\n    \t覆盖上次提交信息\n"
        "  -author\n    \t关于本软件开发者\n"
        "  -hook\n    \t作为 git 的 prepare-commit-msg 钩子运行\n"
    ).encode()


def answers(*lines) -> bytes:
    """Standard input holding each answer on a line of its own."""
    return b"".join((l if isinstance(l, bytes) else l.encode()) + LF for l in lines)


# Answers that pick docs, scope readme, subject typo and leave the rest empty.
PLAIN_ANSWERS = answers("3", "readme", "typo", "", "", "")
PLAIN_MESSAGE = b"docs(readme): typo\n\n"


def binary() -> str:
    path = os.environ.get("COMMITFORM_BIN")
    if not path:
        raise AssertionError(
            "COMMITFORM_BIN must name the built commitform program")
    return path


def open_pty(test: unittest.TestCase) -> tuple:
    """A new pseudo-terminal's two ends (master, slave). Where none can be
    had the test fails, so that a machine without them cannot pass the
    terminal tests unseen; COMMITFORM_SKIP_PTY_TESTS=1 skips them instead."""
    try:
        return os.openpty()
    except OSError as e:
        if os.environ.get("COMMITFORM_SKIP_PTY_TESTS") == "1":
            test.skipTest(f"no pseudo-terminal: {e}")
        test.fail(f"no pseudo-terminal: {e} "
                  "(COMMITFORM_SKIP_PTY_TESTS=1 skips these tests)")


@dataclass
class Result:
    stdout: bytes
    stderr: bytes
    status: int


@dataclass
class GitCall:
    """What the fake git saw when it ran."""
    argv: list          # arguments after argument zero, as str
    stdin: bytes        # what it read from standard input (at most 4096 bytes)
    fd0: str            # what its standard input was
    fd1: str            # what its standard output was
    fd2: str            # what its standard error was
    open_files: list    # targets of all its open descriptors
    message: bytes      # the bytes of the file named by its last argument
    mode: str           # that file's permission bits, e.g. "600"
    path: str           # that file's path, exactly as passed
    cwd: str
    mark: str           # the value of COMMITFORM_E2E_MARK in its environment


def _q(path) -> str:
    return shlex.quote(str(path))


class Sandbox:
    """A temp dir with a fake git, a temp directory for the message file and
    a working directory to run in."""

    def __init__(self, test: unittest.TestCase):
        self.test = test
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="commitform-e2e-"))
        test.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")    # holds the fake git
        self.tmp = os.path.join(self.root, "tmp")    # TMPDIR
        self.work = os.path.join(self.root, "work")  # working directory
        self.rec = os.path.join(self.root, "rec")    # what the fake git saw
        self.chunks = os.path.join(self.root, "chunks")
        for d in (self.bin, self.tmp, self.work, self.rec, self.chunks):
            os.mkdir(d)
        self.git = os.path.join(self.bin, "git")
        self.fake_git()

    def fake_git(self, *writes, exit_status: int = 0,
                 signal: Optional[str] = None, directory: Optional[str] = None,
                 wait_for: Optional[str] = None, shell: str = ""):
        """Installs a fake git in `directory` (default: the sandbox's bin).

        It records what it was given, waits until the file `wait_for` exists
        (when given), then performs `writes`, a sequence of
        ("out" | "err", bytes), in order, runs the shell code `shell` (where
        $rec is the record directory and $last the message file), and then
        exits with `exit_status`, or kills itself with `signal` (a name such
        as "KILL")."""
        directory = directory or self.bin
        lines = [
            "#!/bin/sh",
            # Its own tools, whatever search path the test gave the program.
            "PATH=/usr/bin:/bin",
            f"rec={_q(self.rec)}",
            ': > "$rec/ran"',
            'for a in "$@"; do printf "%s\\0" "$a"; done > "$rec/argv"',
            # Bounded, in case standard input never ends.
            'head -c 4096 > "$rec/stdin"',
            # Read in command substitutions, which leave the shell's own
            # descriptors untouched.
            'for n in 0 1 2; do',
            '  t=$(readlink "/proc/$$/fd/$n"); printf "%s" "$t" > "$rec/fd$n"',
            'done',
            'fds=$(for f in /proc/$$/fd/*; do readlink "$f"; done)',
            'printf "%s\n" "$fds" > "$rec/fds"',
            'eval "last=\\${$#}"',
            'printf "%s" "$last" > "$rec/path"',
            'cat -- "$last" > "$rec/message"',
            'stat -c %a -- "$last" > "$rec/mode"',
            'pwd > "$rec/cwd"',
            'printf "%s" "$COMMITFORM_E2E_MARK" > "$rec/mark"',
        ]
        if wait_for:
            # Bounded, in case the test has gone without creating the file.
            lines.append(f"i=0; while [ ! -e {_q(wait_for)} ] && "
                         "[ $i -lt 6000 ]; do sleep 0.01; i=$((i + 1)); done")
        for stream, data in writes:
            chunk = os.path.join(self.chunks, str(len(os.listdir(self.chunks))))
            with open(chunk, "wb") as f:
                f.write(data)
            lines.append(f"cat {_q(chunk)}" + (" >&2" if stream == "err" else ""))
        if shell:
            lines.append(shell)
        if signal:
            lines.append(f"kill -{signal} $$")
        lines.append(f"exit {exit_status}")
        path = os.path.join(directory, "git")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(path, 0o755)
        return path

    def env(self, **overrides) -> dict:
        """The environment of a run: the fake git first on PATH, then the
        system's tools that the fake git uses; TMPDIR the sandbox's temp
        directory. An override of None removes the variable."""
        env = {
            "PATH": f"{self.bin}:/usr/bin:/bin",
            "TMPDIR": self.tmp,
            "COMMITFORM_E2E_MARK": "inherited",
        }
        # A sanitizer build reads its settings from the environment.
        env.update((k, v) for k, v in os.environ.items()
                   if k.endswith("SAN_OPTIONS"))
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run(self, args=(), stdin: bytes = b"", env: Optional[dict] = None,
            argv0: Optional[str] = None, cwd: Optional[str] = None,
            preexec=None) -> Result:
        """Runs the program (`preexec` as subprocess's preexec_fn); afterwards
        checks that no message file was left in the sandbox's temp
        directory."""
        proc = subprocess.run(
            [argv0 or binary(), *args], executable=binary(), input=stdin,
            capture_output=True, env=self.env() if env is None else env,
            cwd=cwd or self.work, timeout=120, preexec_fn=preexec)
        self.assert_no_message_file(self.tmp)
        return Result(proc.stdout, proc.stderr, proc.returncode)

    def assert_no_message_file(self, directory: str):
        left = glob.glob(os.path.join(glob.escape(directory), "git_commit_*"))
        self.test.assertEqual(left, [], "a message file was left behind")

    def wait_until_git_runs(self):
        """Waits until the fake git has started."""
        end = time.monotonic() + 60  # only a guard against a hung run
        while not os.path.exists(os.path.join(self.rec, "ran")):
            self.test.assertLess(time.monotonic(), end, "git did not run")
            time.sleep(0.01)

    def git_call(self) -> Optional[GitCall]:
        """What the fake git recorded, or None when it did not run."""
        if not os.path.exists(os.path.join(self.rec, "ran")):
            return None

        def read(name) -> bytes:
            with open(os.path.join(self.rec, name), "rb") as f:
                return f.read()

        def text(name) -> str:
            return read(name).decode("utf-8", "surrogateescape")

        argv = text("argv")
        return GitCall(
            argv=argv.split("\0")[:-1] if argv else [],
            stdin=read("stdin"),
            fd0=text("fd0"),
            fd1=text("fd1"),
            fd2=text("fd2"),
            open_files=text("fds").splitlines(),
            message=read("message"),
            mode=text("mode").strip(),
            path=text("path"),
            cwd=text("cwd").rstrip("\n"),
            mark=text("mark"),
        )


class E2ETest(unittest.TestCase):
    maxDiff = None

    def sandbox(self) -> Sandbox:
        return Sandbox(self)

    def assertResult(self, result: Result, stdout: bytes, status: int,
                     stderr: bytes = b""):
        self.assertEqual(
            (result.stdout, result.stderr, result.status),
            (stdout, stderr, status))

    def assertGitNotRun(self, box: Sandbox):
        self.assertIsNone(box.git_call(), "git was run")

    def assertGitRun(self, box: Sandbox) -> GitCall:
        call = box.git_call()
        self.assertIsNotNone(call, "git was not run")
        return call


def real_git_repository(box, git: str, **extra_env) -> dict:
    """Makes `box.work` an empty repository of the real `git`, on branch main,
    with an identity of its own and nothing of the user's configuration;
    returns the environment to run git and commitform in."""
    home = os.path.join(box.root, "home")
    os.mkdir(home)
    env = box.env(
        PATH=os.path.dirname(git) + ":/usr/bin:/bin", HOME=home,
        XDG_CONFIG_HOME=home, GIT_CONFIG_NOSYSTEM="1", LC_ALL="C",
        GIT_AUTHOR_NAME="E2E Author", GIT_AUTHOR_EMAIL="author@example.org",
        GIT_COMMITTER_NAME="E2E Author",
        GIT_COMMITTER_EMAIL="author@example.org", **extra_env)
    for args in (("init", "-q"), ("symbolic-ref", "HEAD", "refs/heads/main"),
                 ("config", "commit.gpgsign", "false")):
        subprocess.run([git, *args], cwd=box.work, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True,
                       check=True, timeout=60)
    return env
