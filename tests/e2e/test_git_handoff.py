"""The hand-off to git: the message file, finding and running git, and the
report of what git said or why it could not run."""

import os
import re
import resource
import select
import signal
import subprocess
import time
import unittest
from dataclasses import dataclass, field
from typing import Callable, Optional

from helpers import (E2ETest, GIT_SUMMARY, INPUT_ENDED, LF, P_TYPE,
                     PLAIN_ANSWERS, PLAIN_MESSAGE, QUESTIONS, TEMP_NAME,
                     Result, answers, binary)

NOT_FOUND = b'exec: "git": executable file not found in $PATH\n'
RELATIVE = (b'exec: "git": cannot run executable found relative to current '
            b"directory\n")


class MessageFileTest(E2ETest):
    def test_message_layouts(self):
        # Answers after the type -> message.
        cases = [
            (["readme", "typo", "", "", ""], b"docs(readme): typo\n\n"),
            (["readme", "typo", "", "", "#7"],
             b"docs(readme): typo\n\nCloses fix #7"),
            (["readme", "typo", "why", "old api gone", "#7, #8"],
             b"docs(readme): typo\n\nwhy\n\nBREAKING CHANGE: old api gone\n\n"
             b"Closes fix #7, #8"),
            (["readme", "typo", "why", "", ""], b"docs(readme): typo\n\nwhy\n\n"),
            (["readme", "typo", "", "gone", ""],
             b"docs(readme): typo\n\nBREAKING CHANGE: gone\n\n"),
            (["100%s", "a (b): c\\n", "%d%%", "\\t", "%n"],
             b"docs(100%s): a (b): c\\n\n\n%d%%\n\nBREAKING CHANGE: \\t\n\n"
             b"Closes fix %n"),
            (["范围", "简述", "", "", "议题"],
             "docs(范围): 简述\n\nCloses fix 议题".encode()),
        ]
        for rest, message in cases:
            with self.subTest(rest=rest):
                box = self.sandbox()
                result = box.run([], answers("docs", *rest))
                self.assertResult(result, QUESTIONS + LF, 0)
                self.assertEqual(self.assertGitRun(box).message, message)

    def test_what_git_is_given(self):
        box = self.sandbox()
        box.fake_git(("out", GIT_SUMMARY))
        result = box.run(["-amend", "-S"], PLAIN_ANSWERS)
        self.assertResult(result, QUESTIONS + GIT_SUMMARY, 0)
        call = self.assertGitRun(box)
        self.assertEqual(call.argv, ["commit", "--amend", "-S", "-F", call.path])
        self.assertEqual(os.path.dirname(call.path), box.tmp)
        self.assertRegex(os.path.basename(call.path), TEMP_NAME)
        self.assertLess(int(os.path.basename(call.path)[len("git_commit_"):]),
                        2**32)
        self.assertEqual(call.mode, "600")
        self.assertEqual(call.message, PLAIN_MESSAGE)
        # Standard input on the null device, both output streams on one pipe,
        # the message file's descriptor not inherited.
        self.assertEqual((call.stdin, call.fd0), (b"", "/dev/null"))
        self.assertRegex(call.fd1, r"^pipe:")
        self.assertEqual(call.fd2, call.fd1)
        self.assertNotIn(call.path, call.open_files)
        # Working directory and environment are handed on.
        self.assertEqual((call.cwd, call.mark), (box.work, "inherited"))

    def test_mode_is_600_whatever_the_umask(self):
        box = self.sandbox()
        old = os.umask(0)
        try:
            box.run([], PLAIN_ANSWERS)
        finally:
            os.umask(old)
        self.assertEqual(self.assertGitRun(box).mode, "600")

    def test_temp_directory_choice(self):
        # TMPDIR as a function of the sandbox -> directory part of the path.
        cases = [
            ("trailing slash", lambda b: b.tmp + "/", lambda b: b.tmp + "/"),
            ("two slashes", lambda b: b.tmp + "//", lambda b: b.tmp + "//"),
            ("relative", lambda b: "tmp", lambda b: "tmp/"),
            ("empty", lambda b: "", lambda b: "/tmp/"),
            ("unset", lambda b: None, lambda b: "/tmp/"),
        ]
        for label, tmpdir, directory in cases:
            with self.subTest(label):
                box = self.sandbox()
                os.symlink(box.tmp, os.path.join(box.work, "tmp"))
                result = box.run([], PLAIN_ANSWERS,
                                 env=box.env(TMPDIR=tmpdir(box)))
                self.assertResult(result, QUESTIONS + LF, 0)
                call = self.assertGitRun(box)
                prefix = directory(box)
                self.assertTrue(call.path.startswith(prefix), call.path)
                self.assertRegex(call.path[len(prefix):], TEMP_NAME)
                self.assertEqual(call.message, PLAIN_MESSAGE)
                self.assertFalse(os.path.lexists(
                    os.path.join(box.work, call.path)), call.path)

    def test_temp_file_not_created(self):
        cases = [
            ("missing", "no such file or directory"),
            ("afile", "not a directory"),
        ]
        for name, reason in cases:
            with self.subTest(name):
                box = self.sandbox()
                with open(os.path.join(box.root, "afile"), "w"):
                    pass
                tmpdir = os.path.join(box.root, name)
                result = box.run([], PLAIN_ANSWERS, env=box.env(TMPDIR=tmpdir))
                self.assertEqual((result.stderr, result.status), (b"", 125))
                self.assertTrue(result.stdout.startswith(QUESTIONS))
                self.assertRegex(
                    result.stdout[len(QUESTIONS):].decode(),
                    r"\Aopen " + re.escape(tmpdir + "/") + TEMP_NAME.pattern
                    + ": " + reason + r"\n\Z")
                self.assertGitNotRun(box)


class FindingGitTest(E2ETest):
    def test_git_not_found(self):
        cases = [
            ("unset", lambda b: None),
            ("empty", lambda b: ""),
            ("no git in it", lambda b: b.tmp + ":" + b.rec),
            ("only a directory named git", lambda b: b.root + "/dirgit"),
            ("only a git that may not run", lambda b: b.root + "/plain"),
        ]
        for label, path in cases:
            with self.subTest(label):
                box = self.sandbox()
                self.make_decoys(box)
                result = box.run([], PLAIN_ANSWERS, env=box.env(PATH=path(box)))
                self.assertResult(result, QUESTIONS + NOT_FOUND, 127)
                self.assertGitNotRun(box)

    def test_git_found_relative_to_working_directory(self):
        # The working directory holds an executable git; entries that name it
        # relatively come before the fake git's directory.
        cases = [
            ("dot", lambda b: ".:" + b.bin),
            ("leading empty entry", lambda b: ":" + b.bin),
            ("inner empty entry", lambda b: b.root + "/none::" + b.bin),
            ("dot slash", lambda b: "./:" + b.bin),
            ("relative dir", lambda b: "sub:" + b.bin),
            ("relative dotdot", lambda b: "sub/..:" + b.bin),
        ]
        for label, path in cases:
            with self.subTest(label):
                box = self.sandbox()
                os.mkdir(os.path.join(box.work, "sub"))
                for d in (box.work, os.path.join(box.work, "sub")):
                    box.fake_git(directory=d)
                result = box.run([], PLAIN_ANSWERS, env=box.env(PATH=path(box)))
                self.assertResult(result, QUESTIONS + RELATIVE, 126)
                self.assertGitNotRun(box)

    def test_entries_that_hold_no_runnable_git_are_passed_over(self):
        cases = [
            ("missing directory", lambda b: b.root + "/none:" + b.bin),
            ("directory named git", lambda b: b.root + "/dirgit:" + b.bin),
            ("git that may not run", lambda b: b.root + "/plain:" + b.bin),
            ("empty entry, no git here", lambda b: ":" + b.bin),
            ("uncleaned entry", lambda b: b.root + "//none/../bin/."),
        ]
        for label, path in cases:
            with self.subTest(label):
                box = self.sandbox()
                self.make_decoys(box)
                box.fake_git(("out", b"ran\n"))
                result = box.run([], PLAIN_ANSWERS, env=box.env(PATH=path(box)))
                self.assertResult(result, QUESTIONS + b"ran\n", 0)
                self.assertEqual(self.assertGitRun(box).message, PLAIN_MESSAGE)

    @staticmethod
    def make_decoys(box):
        os.makedirs(os.path.join(box.root, "dirgit", "git"))
        os.mkdir(os.path.join(box.root, "plain"))
        decoy = os.path.join(box.root, "plain", "git")
        with open(decoy, "w") as f:
            f.write("#!/bin/sh\n: > /dev/null\n")
        os.chmod(decoy, 0o644)


class GitReportTest(E2ETest):
    def test_report_and_exit_status(self):
        # (writes, exit status) -> (printed report, exit status of the run).
        big = b"x" * 300000
        cases = [
            ([("out", GIT_SUMMARY)], 0, GIT_SUMMARY),
            ([("out", b"out1\n"), ("err", b"err1\n"), ("out", b"out2\n"),
              ("err", b"err2")], 0, b"out1\nerr1\nout2\nerr2\n"),
            ([("err", "\n\n \u3000 line one\n\n  line two \t\n\n".encode())],
             0, b"line one\n\n  line two\n"),
            ([], 0, b"\n"),
            ([("out", b" \n\t\r\n")], 0, b"\n"),
            ([("out", b"end\xff")], 0, b"end\xff\n"),
            ([("out", big)], 0, big + b"\n"),
            ([("err", b"error: nothing added to commit\n")], 1,
             b"error: nothing added to commit\n"),
            ([], 1, b"\n"),
            ([("out", b"partial\n"), ("err", b"fatal: bad\n")], 3,
             b"partial\nfatal: bad\n"),
            ([("err", b"fatal: worse\n")], 128, b"fatal: worse\n"),
        ]
        for writes, exit_status, report in cases:
            with self.subTest(writes=[(s, d[:40]) for s, d in writes],
                              exit_status=exit_status):
                box = self.sandbox()
                box.fake_git(*writes, exit_status=exit_status)
                result = box.run([], PLAIN_ANSWERS)
                self.assertResult(result, QUESTIONS + report, exit_status)
                self.assertEqual(self.assertGitRun(box).message, PLAIN_MESSAGE)

    def test_git_ended_by_signal(self):
        for name, text in (("KILL", b"killed"), ("TERM", b"terminated"),
                           ("HUP", b"hangup")):
            with self.subTest(name):
                box = self.sandbox()
                box.fake_git(("out", b"partial output\n"), ("err", b"more"),
                             signal=name)
                result = box.run([], PLAIN_ANSWERS)
                self.assertResult(result, QUESTIONS + b"signal: " + text + LF,
                                  128 + signal.Signals["SIG" + name])
                self.assertGitRun(box)

    def test_git_fails_to_start(self):
        cases = [
            ("plain text", b"this is no program\n", "exec format error"),
            ("empty file", b"", "exec format error"),
            ("missing interpreter", b"#!/nonexistent/shell\n",
             "no such file or directory"),
        ]
        for label, content, reason in cases:
            with self.subTest(label):
                box = self.sandbox()
                with open(box.git, "wb") as f:
                    f.write(content)
                os.chmod(box.git, 0o755)
                result = box.run([], PLAIN_ANSWERS)
                self.assertResult(
                    result,
                    QUESTIONS + f"fork/exec {box.git}: {reason}\n".encode(),
                    126)


def small_files():
    """Child set-up: files of at most 16 bytes, and SIGXFSZ at its default
    action, which ends a process that writes past the limit (Python itself
    ignores the signal)."""
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (16, hard))
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)


def no_program(box):
    with open(box.git, "w") as f:
        f.write("this is no program\n")


@dataclass
class Ending:
    """One way a run can end: how the sandbox is set up, the last line the
    run writes (a pattern, given the sandbox) and its exit status."""
    label: str
    line: Callable
    status: int
    writes: tuple = ()        # what the fake git writes
    git: dict = field(default_factory=dict)  # more fake_git arguments
    env: Callable = lambda box: {}           # environment overrides
    stdin: bytes = PLAIN_ANSWERS
    preexec: Optional[Callable] = None
    prepare: Callable = lambda box: None


def literal(text):
    return lambda box: re.escape(text)


def message_file(box):
    return re.escape(box.tmp + "/") + TEMP_NAME.pattern


ENDINGS = [
    Ending("git recorded the commit", literal("[main 1a2b3c4] x"), 0,
           writes=(("out", b"[main 1a2b3c4] x\n"),)),
    Ending("git refused the commit", literal("nothing added to commit"), 1,
           writes=(("err", b"nothing added to commit\n"),),
           git={"exit_status": 1}),
    Ending("git ended with a status of its own", literal("fatal: bad"), 3,
           writes=(("err", b"fatal: bad\n"),), git={"exit_status": 3}),
    Ending("input ended before a required answer",
           literal(INPUT_ENDED.decode().rstrip("\n")), 125,
           stdin=answers("feat", "scope")),
    Ending("message file not created",
           lambda b: "open " + re.escape(b.root + "/none/") + TEMP_NAME.pattern
           + ": no such file or directory", 125,
           env=lambda b: {"TMPDIR": b.root + "/none"}),
    Ending("message file not written (file-size limit)",
           lambda b: "write " + message_file(b) + ": file too large", 125,
           preexec=small_files),
    Ending("git not found", literal(NOT_FOUND.decode().rstrip("\n")), 127,
           env=lambda b: {"PATH": b.root + "/none"}),
    Ending("git found only relative to the working directory",
           literal(RELATIVE.decode().rstrip("\n")), 126,
           env=lambda b: {"PATH": ".:" + b.bin},
           prepare=lambda b: b.fake_git(directory=b.work)),
    Ending("git could not be started",
           lambda b: re.escape(f"fork/exec {b.git}: exec format error"), 126,
           prepare=no_program),
    Ending("git killed", literal("signal: killed"), 128 + signal.SIGKILL,
           git={"signal": "KILL"}),
    Ending("git terminated", literal("signal: terminated"),
           128 + signal.SIGTERM, git={"signal": "TERM"}),
]


class ExitStatusTest(E2ETest):
    def test_exit_status_tells_how_the_run_ended(self):
        for ending in ENDINGS:
            with self.subTest(ending.label):
                box = self.sandbox()
                box.fake_git(*ending.writes, **ending.git)
                ending.prepare(box)
                result = box.run([], ending.stdin,
                                 env=box.env(**ending.env(box)),
                                 preexec=ending.preexec)
                self.assertEqual((result.stderr, result.status),
                                 (b"", ending.status), result.stdout)
                last_line = result.stdout.decode().split("\n")[-2]
                self.assertRegex(last_line, r"\A" + ending.line(box) + r"\Z")


class ReaderGoneTest(E2ETest):
    def test_reader_gone_after_git_ran_leaves_no_message_file(self):
        # git has recorded the commit when the reader of the output goes; the
        # program then ends by SIGPIPE on writing git's report.
        box = self.sandbox()
        go = os.path.join(box.root, "go")
        box.fake_git(("out", GIT_SUMMARY), wait_for=go)
        read_end, write_end = os.pipe()
        with subprocess.Popen([binary()], stdin=subprocess.PIPE,
                              stdout=write_end, stderr=subprocess.PIPE,
                              env=box.env(), cwd=box.work) as proc:
            os.close(write_end)
            proc.stdin.write(PLAIN_ANSWERS)
            proc.stdin.close()
            box.wait_until_git_runs()
            os.close(read_end)
            open(go, "w").close()
            stderr = proc.stderr.read()
            proc.wait(timeout=120)
        self.assertEqual((proc.returncode, stderr), (-signal.SIGPIPE, b""))
        self.assertEqual(self.assertGitRun(box).message, PLAIN_MESSAGE)
        box.assert_no_message_file(box.tmp)


class AfterGitExitsTest(E2ETest):
    def test_children_of_git_are_heard_for_two_seconds_then_left(self):
        # A hook's background job writes a line 0.3 s after git's exit, and
        # another one keeps git's output open for 8 s without writing. The
        # second one looks, 0.5 s after git's exit, whether the message file
        # is still there.
        box = self.sandbox()
        box.fake_git(
            ("out", b"[main 1a2b3c4] x\n"), exit_status=3,
            shell=(
                '(sleep 0.3; echo late) &\n'
                '(sleep 0.5; if [ -e "$last" ]; then echo kept; else echo gone; '
                'fi > "$rec/file_during_wait"; exec sleep 8) &\n'
                'echo $! > "$rec/holder"\n'
                ': > "$rec/exiting"'))
        result = box.run([], PLAIN_ANSWERS)
        ended = time.time()
        exiting = os.stat(os.path.join(box.rec, "exiting")).st_mtime
        with open(os.path.join(box.rec, "holder")) as f:
            holder = int(f.read())
        try:
            os.kill(holder, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.assertResult(result, QUESTIONS + b"[main 1a2b3c4] x\nlate\n", 3)
        # About 2 s after git's exit; a bound far from the 8 s of the job,
        # for a loaded machine.
        self.assertLess(ended - exiting, 6.5)
        with open(os.path.join(box.rec, "file_during_wait")) as f:
            self.assertEqual(f.read(), "gone\n")

    def test_no_descriptor_left_for_the_output_pipe(self):
        # The limit is lowered once the program waits for the first answer
        # (its loader needs descriptors too): with 4, only the message file
        # fits beside the standard streams; with 5, also /dev/null for git's
        # input, but not the pipe for its output. The failure is this
        # program's own, though its text names git's start.
        for limit in (4, 5):
            with self.subTest(limit=limit):
                box = self.sandbox()
                env = box.env()
                # A leak checker (sanitizer build) needs descriptors at exit.
                env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "")
                                       + ":detect_leaks=0")
                proc = subprocess.Popen(
                    [binary()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, env=env, cwd=box.work)
                self.addCleanup(proc.wait)
                self.addCleanup(proc.kill)
                shown = b""
                end = time.monotonic() + 60
                while not shown.endswith(P_TYPE):
                    self.assertLess(time.monotonic(), end, shown)
                    ready, _, _ = select.select([proc.stdout], [], [], 0.1)
                    if ready:
                        chunk = os.read(proc.stdout.fileno(), 4096)
                        self.assertNotEqual(chunk, b"", "ended early")
                        shown += chunk
                _, hard = resource.prlimit(proc.pid, resource.RLIMIT_NOFILE)
                resource.prlimit(proc.pid, resource.RLIMIT_NOFILE,
                                 (limit, hard))
                out, err = proc.communicate(PLAIN_ANSWERS, timeout=120)
                result = Result(shown + out, err, proc.returncode)
                self.assertResult(
                    result,
                    QUESTIONS + f"fork/exec {box.git}: too many open files\n"
                    .encode(), 125)
                self.assertGitNotRun(box)
                box.assert_no_message_file(box.tmp)


if __name__ == "__main__":
    unittest.main()
