"""commitform under real faults: git killed by signals, the program itself
interrupted, a closed output pipe, resource limits that make the message file
fail or memory run out, a git that cannot be started, and what git inherits.

Every run answers type 1, a scope and a short description on a pipe, with a
fake git first on PATH and TMPDIR in a sandbox; the faults are made by the
operating system itself (signals, rlimits, file types), not by mocks.
"""

import os
import re
import resource
import select
import signal
import subprocess
import time
import unittest

import support
from support import PLAIN_ANSWERS, PLAIN_MESSAGE, QUESTIONS_OUTPUT

import program_texts  # found through the path that support sets up

RUN_TIMEOUT = 60  # only a guard against a hung run


def core_limit(size: int):
    """A child set-up step that limits core images to `size` bytes (or to the
    hard limit, when that is lower)."""

    def setup():
        _, hard = resource.getrlimit(resource.RLIMIT_CORE)
        soft = size if hard == resource.RLIM_INFINITY else min(size, hard)
        resource.setrlimit(resource.RLIMIT_CORE, (soft, hard))

    return setup


no_core_files = core_limit(0)


def child_setup(*steps):
    def setup():
        no_core_files()
        support.default_signals()
        for step in steps:
            step()

    return setup


def ignored_signals(preexec) -> int:
    """The mask of ignored signals of a process started with `preexec`."""
    status = subprocess.run(
        ["cat", "/proc/self/status"], stdin=subprocess.DEVNULL,
        capture_output=True, check=True,
        preexec_fn=preexec, restore_signals=False,
    ).stdout.decode()
    return int(re.search(r"^SigIgn:\s*([0-9a-f]+)$", status, re.M).group(1), 16)


class FaultTest(unittest.TestCase):
    def setUp(self):
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.bin = support.binary()

    def run_program(self, stdin=PLAIN_ANSWERS, preexec=None, env=None, **kwargs):
        return subprocess.run(
            [self.bin], input=stdin, capture_output=True,
            env=env or self.sandbox.env(), cwd=self.sandbox.root,
            preexec_fn=preexec or child_setup(), timeout=RUN_TIMEOUT, **kwargs,
        )

    def assert_failed_before_git(self, done, line_pattern: str,
                                 status: int = 125) -> re.Match:
        """The run answered all questions, then printed one failure line that
        matches `line_pattern`, exited with `status`, ran no git and left no
        file."""
        self.assertTrue(
            done.stdout.startswith(QUESTIONS_OUTPUT), f"stdout: {done.stdout!r}"
        )
        line = done.stdout[len(QUESTIONS_OUTPUT):].decode()
        match = re.fullmatch(line_pattern + "\n", line)
        self.assertIsNotNone(match, f"failure line {line!r} does not match {line_pattern!r}")
        self.assertEqual(done.returncode, status, done.stderr)
        self.assertEqual(done.stderr, b"")
        self.assertFalse(os.path.exists(self.sandbox.log_path("ran")), "git was run")
        self.assertEqual(self.sandbox.message_files(), [])
        return match

    def install_recording_git(self):
        self.sandbox.write_git('touch "$LOG/ran"\n')

    def message_path_pattern(self, directory: str) -> str:
        return "(" + re.escape(directory) + r"/git_commit_(?:0|[1-9][0-9]{0,9}))"


class GitEndedBySignalTest(FaultTest):
    def core_dumped_by(self, script: str, size: int) -> bool:
        """Whether this machine reports a core image for `script` ending
        itself when run directly with core images limited to `size`: the kernel
        decides (a core handler behind a pipe, for one, ignores a zero limit)."""
        pid = os.fork()
        if pid == 0:
            try:
                resource.setrlimit(resource.RLIMIT_CORE, (size, size))
                null = os.open(os.devnull, os.O_RDWR)
                for fd in (0, 1, 2):
                    os.dup2(null, fd)
                os.chdir(self.sandbox.root)
                os.execve(script, ["git"], self.sandbox.env(LOG=self.sandbox.root))
            finally:
                os._exit(127)
        _, status = os.waitpid(pid, 0)
        self.assertTrue(os.WIFSIGNALED(status), f"{script} did not end by a signal")
        return os.WCOREDUMP(status)

    def test_signal_line_without_partial_output(self):
        # Whether " (core dumped)" follows is the kernel's call, made from the
        # core-file limit git had (recorded by git itself) and the machine's
        # core handling; the same script run directly with that limit tells.
        # The last case lets git write a core image (into the sandbox).
        for sig_name, description, size in [
            ("KILL", "killed", 0),
            ("TERM", "terminated", 0),
            ("SEGV", "segmentation Fault", 0),
            ("SEGV", "segmentation Fault", 64 << 20),
        ]:
            with self.subTest(signal=sig_name, core_limit=size):
                self.sandbox.write_git(
                    "sed -n 's/^Max core file size *\\([^ ]*\\).*/\\1/p' /proc/$$/limits"
                    ' > "$LOG/core_limit"\n'
                    "echo partial output\n"
                    "echo partial error >&2\n"
                    f"kill -{sig_name} $$\n"
                    "echo not reached\n"
                )
                done = self.run_program(preexec=child_setup(core_limit(size)))

                git_limit = self.sandbox.read_log("core_limit").decode().strip()
                os.remove(self.sandbox.log_path("core_limit"))
                git_limit = (
                    resource.RLIM_INFINITY if git_limit == "unlimited" else int(git_limit)
                )
                expected = "signal: " + description
                if self.core_dumped_by(self.sandbox.git, git_limit):
                    expected += " (core dumped)"
                self.assertEqual(done.stdout, QUESTIONS_OUTPUT + expected.encode() + b"\n")
                self.assertEqual(done.returncode, 128 + signal.Signals["SIG" + sig_name])
                self.assertEqual(self.sandbox.message_files(), [])


class InterruptedWhileGitRunsTest(FaultTest):
    """The program sets up no signal handling: a signal that arrives while git
    runs ends it at once, without clean-up, so the message file stays."""

    FAKE_GIT = (
        'echo $$ > "$LOG/pid"\n'
        "trap 'echo INT >> \"$LOG/signals\"; exit 130' INT\n"
        'touch "$LOG/running"\n'
        "i=0\n"
        'while [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n'
        'touch "$LOG/finished"\n'
    )

    def start(self) -> subprocess.Popen:
        self.sandbox.write_git(self.FAKE_GIT)
        out = open(os.path.join(self.sandbox.root, "stdout"), "wb")
        self.addCleanup(out.close)
        proc = subprocess.Popen(
            [self.bin], stdin=subprocess.PIPE, stdout=out, stderr=out,
            env=self.sandbox.env(), cwd=self.sandbox.root,
            preexec_fn=child_setup(), start_new_session=True,
        )
        self.addCleanup(self.end_group, proc)
        proc.stdin.write(PLAIN_ANSWERS)
        proc.stdin.close()
        support.wait_until(
            lambda: os.path.exists(self.sandbox.log_path("running")), "git to run"
        )
        return proc

    @staticmethod
    def end_group(proc):
        # The group was made for this run (start_new_session); it still holds
        # the fake git when only the program was signalled.
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()

    def git_alive(self) -> bool:
        pid = int(self.sandbox.read_log("pid"))
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            return False

    def assert_message_file_remains(self):
        files = self.sandbox.message_files()
        self.assertEqual(len(files), 1, f"message files: {files}")
        with open(os.path.join(self.sandbox.tmp, files[0]), "rb") as f:
            self.assertEqual(f.read(), PLAIN_MESSAGE)

    def wait_for_end(self, proc, sig) -> int:
        try:
            return proc.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end on {sig.name} while git ran")

    def check_signal_to_the_program_alone(self, sig):
        proc = self.start()
        proc.send_signal(sig)
        self.assertEqual(self.wait_for_end(proc, sig), -sig)
        # Ended at once: it did not wait for git, which still runs.
        self.assertTrue(self.git_alive(), "git ended before the program did")
        self.assertFalse(os.path.exists(self.sandbox.log_path("finished")))
        self.assertFalse(os.path.exists(self.sandbox.log_path("signals")))
        self.assert_message_file_remains()

    def test_interrupt_to_the_program_alone_ends_it_while_git_still_runs(self):
        self.check_signal_to_the_program_alone(signal.SIGINT)

    def test_termination_to_the_program_alone_ends_it_while_git_still_runs(self):
        self.check_signal_to_the_program_alone(signal.SIGTERM)

    def test_interrupt_to_the_process_group_reaches_git_too(self):
        proc = self.start()
        os.killpg(proc.pid, signal.SIGINT)
        self.assertEqual(self.wait_for_end(proc, signal.SIGINT), -signal.SIGINT)
        support.wait_until(
            lambda: os.path.exists(self.sandbox.log_path("signals")),
            "git to record the interrupt",
        )
        self.assertEqual(self.sandbox.read_log("signals"), b"INT\n")
        support.wait_until(lambda: not self.git_alive(), "git to end")
        self.assertFalse(os.path.exists(self.sandbox.log_path("finished")))
        self.assert_message_file_remains()


class BrokenPipeTest(FaultTest):
    def test_closed_output_pipe_ends_the_program_by_sigpipe(self):
        self.install_recording_git()
        for inherited in (signal.SIG_DFL, signal.SIG_IGN):
            with self.subTest(inherited=inherited.name):
                preexec = child_setup(lambda: signal.signal(signal.SIGPIPE, inherited))
                ignored = bool(ignored_signals(preexec) & (1 << (signal.SIGPIPE - 1)))
                self.assertEqual(
                    ignored, inherited == signal.SIG_IGN,
                    "the child does not start with SIGPIPE as this case needs",
                )

                read_end, write_end = os.pipe()
                os.close(read_end)  # the reader has gone before the first write
                proc = subprocess.Popen(
                    [self.bin], stdin=subprocess.PIPE, stdout=write_end,
                    stderr=subprocess.PIPE, env=self.sandbox.env(),
                    cwd=self.sandbox.root, preexec_fn=preexec, restore_signals=False,
                )
                os.close(write_end)
                _, err = proc.communicate(PLAIN_ANSWERS, timeout=RUN_TIMEOUT)
                self.assertEqual(proc.returncode, -signal.SIGPIPE, err)
                self.assertEqual(err, b"")
                self.assertFalse(os.path.exists(self.sandbox.log_path("ran")))
                self.assertEqual(self.sandbox.message_files(), [])


class BlockedBrokenPipeTest(FaultTest):
    def test_closed_output_pipe_ends_the_program_with_sigpipe_blocked(self):
        # A blocked signal mask survives exec; blocked, SIGPIPE would only
        # turn the write into an ignored error and the run would go on.
        self.install_recording_git()
        read_end, write_end = os.pipe()
        os.close(read_end)
        proc = subprocess.Popen(
            [self.bin], stdin=subprocess.PIPE, stdout=write_end,
            stderr=subprocess.PIPE, env=self.sandbox.env(), cwd=self.sandbox.root,
            preexec_fn=child_setup(
                lambda: signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGPIPE})),
            restore_signals=False,
        )
        os.close(write_end)
        _, err = proc.communicate(PLAIN_ANSWERS, timeout=RUN_TIMEOUT)
        self.assertEqual(proc.returncode, -signal.SIGPIPE, err)
        self.assertFalse(os.path.exists(self.sandbox.log_path("ran")))
        self.assertEqual(self.sandbox.message_files(), [])


class NonBlockingStreamsTest(FaultTest):
    """Standard input and output may come as non-blocking descriptors (a
    parent that shares them set the flag). A read or write that would block
    must then wait, not count as the end of input or lose output."""

    def start(self, stdin, stdout):
        return subprocess.Popen(
            [self.bin], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
            env=self.sandbox.env(), cwd=self.sandbox.root,
            preexec_fn=child_setup(), restore_signals=False,
        )

    def test_answers_that_arrive_later_are_waited_for(self):
        self.install_recording_git()
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        proc = self.start(read_end, subprocess.PIPE)
        os.close(read_end)
        # Answer only once the program waits at the type prompt.
        shown = b""
        while not shown.endswith(support.P_TYPE.encode()):
            chunk = os.read(proc.stdout.fileno(), 4096)
            self.assertTrue(chunk, f"output ended early: {shown!r}")
            shown += chunk
        os.write(write_end, PLAIN_ANSWERS)
        os.close(write_end)
        rest, err = proc.communicate(timeout=RUN_TIMEOUT)
        self.assertEqual(shown + rest, QUESTIONS_OUTPUT + b"\n", err)
        self.assertEqual(proc.returncode, 0)
        self.assertTrue(os.path.exists(self.sandbox.log_path("ran")))

    def test_a_report_larger_than_the_pipe_is_written_whole(self):
        size = 300_000  # several times what a pipe holds
        self.sandbox.write_git(f'head -c {size} /dev/zero | tr "\\0" x\n')
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        proc = self.start(subprocess.PIPE, write_end)
        os.close(write_end)
        proc.stdin.write(PLAIN_ANSWERS)
        proc.stdin.close()
        out = b""
        while chunk := os.read(read_end, 65536):
            out += chunk
        os.close(read_end)
        proc.wait(timeout=RUN_TIMEOUT)
        self.assertEqual(out, QUESTIONS_OUTPUT + b"x" * size + b"\n")
        self.assertEqual(proc.returncode, 0)


class IgnoredChildSignalTest(FaultTest):
    def test_git_status_is_reported_when_started_with_sigchld_ignored(self):
        # With SIGCHLD ignored the kernel reaps children itself and their
        # status is lost, unless the program restores the default first.
        self.sandbox.write_git('echo "nothing to commit"\nexit 3\n')
        done = self.run_program(
            preexec=child_setup(lambda: signal.signal(signal.SIGCHLD, signal.SIG_IGN)),
            restore_signals=False,
        )
        self.assertEqual(done.stdout, QUESTIONS_OUTPUT + b"nothing to commit\n")
        self.assertEqual(done.returncode, 3)
        self.assertEqual(self.sandbox.message_files(), [])


class MessageFileFaultTest(FaultTest):
    def test_write_fails_when_the_file_size_limit_is_reached(self):
        # Whether SIGXFSZ came ignored or at its default action, which would
        # end the program with the file half written.
        self.install_recording_git()
        for disposition in (signal.SIG_IGN, signal.SIG_DFL):
            with self.subTest(sigxfsz=disposition.name):

                def small_files():
                    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (16, hard))
                    signal.signal(signal.SIGXFSZ, disposition)

                subject = "x" * 200
                done = self.run_program(
                    stdin=f"1\ncore\n{subject}\n\n\n\n".encode(),
                    preexec=child_setup(small_files),
                )
                match = self.assert_failed_before_git(
                    done,
                    "write " + self.message_path_pattern(self.sandbox.tmp) + ": file too large",
                )
                self.assertFalse(os.path.exists(match.group(1)))

    def test_open_fails_when_no_descriptor_is_left(self):
        # The limit is lowered once the program has started (its loader needs
        # a descriptor too), while it waits for the first answer: then only
        # standard input, output and error fit.
        self.install_recording_git()
        # A leak checker (in a sanitizer build) needs descriptors of its own at
        # exit; it has none here.
        env = self.sandbox.env()
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        proc = subprocess.Popen(
            [self.bin], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=env, cwd=self.sandbox.root,
            preexec_fn=child_setup(),
        )
        self.addCleanup(proc.wait)
        self.addCleanup(proc.kill)
        prompt = support.P_TYPE.encode()
        shown = b""
        end = time.monotonic() + support.DEADLINE_SECONDS
        while not shown.endswith(prompt):
            self.assertLess(time.monotonic(), end, f"no type prompt: {shown!r}")
            ready, _, _ = select.select([proc.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(proc.stdout.fileno(), 4096)
                self.assertNotEqual(chunk, b"", "the program ended early")
                shown += chunk
        _, hard = resource.prlimit(proc.pid, resource.RLIMIT_NOFILE)
        resource.prlimit(proc.pid, resource.RLIMIT_NOFILE, (3, hard))
        out, err = proc.communicate(PLAIN_ANSWERS, timeout=RUN_TIMEOUT)

        done = subprocess.CompletedProcess(proc.args, proc.returncode, shown + out, err)
        self.assert_failed_before_git(
            done, "open " + self.message_path_pattern(self.sandbox.tmp) + ": too many open files"
        )

    def test_open_fails_in_an_unusable_temporary_directory(self):
        self.install_recording_git()
        plain_file = os.path.join(self.sandbox.tmp, "plain")
        with open(plain_file, "w") as f:
            f.write("not a directory\n")
        for tmpdir, reason in [
            (os.path.join(self.sandbox.tmp, "absent"), "no such file or directory"),
            (plain_file, "not a directory"),
        ]:
            with self.subTest(reason=reason):
                done = self.run_program(env=self.sandbox.env(TMPDIR=tmpdir))
                self.assert_failed_before_git(
                    done, "open " + self.message_path_pattern(tmpdir) + ": " + reason
                )


class GitNotRunnableTest(FaultTest):
    def test_git_that_is_no_program_gives_exec_format_error(self):
        with open(self.sandbox.git, "w") as f:
            f.write("this text is not a program\n")
        os.chmod(self.sandbox.git, 0o755)
        done = self.run_program()
        self.assert_failed_before_git(
            done, re.escape(f"fork/exec {self.sandbox.git}: exec format error"), 126
        )


class WhatGitInheritsTest(FaultTest):
    FAKE_GIT = (
        'echo "$MESSAGE" > "$LOG/path"\n'
        'stat -c %a "$MESSAGE" > "$LOG/mode"\n'
        'ls -l /proc/$$/fd > "$LOG/fds"\n'
    )

    def test_message_file_is_private_not_inherited_and_freshly_named(self):
        self.sandbox.write_git(self.FAKE_GIT)
        paths = []
        for run in ("first", "second"):
            log = os.path.join(self.sandbox.log, run)
            os.mkdir(log)
            # With no creation mask, the mode shown is the one the program
            # asked for.
            done = self.run_program(
                env=self.sandbox.env(LOG=log), preexec=child_setup(lambda: os.umask(0))
            )
            self.assertEqual(done.returncode, 0, done.stdout)
            path = self.sandbox.read_log(f"{run}/path").decode().rstrip("\n")
            self.assertRegex(path, "^" + self.message_path_pattern(self.sandbox.tmp) + "$")
            fds = self.sandbox.read_log(f"{run}/fds").decode()
            self.assertIn("-> /dev/null", fds, "the listing shows no link targets")
            self.assertNotIn(path, fds, "git inherited the message file's descriptor")
            self.assertEqual(self.sandbox.read_log(f"{run}/mode"), b"600\n")
            self.assertEqual(self.sandbox.message_files(), [])
            paths.append(path)
        self.assertNotEqual(paths[0], paths[1])

    def test_signal_dispositions_are_passed_on_but_for_file_size(self):
        # The program ignores SIGXFSZ for itself only: git gets its default
        # action back, and every other signal as the program got it.
        self.sandbox.write_git('cat /proc/$$/status > "$LOG/status"\n')

        def ignore_both():
            signal.signal(signal.SIGHUP, signal.SIG_IGN)
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        done = self.run_program(preexec=child_setup(ignore_both))
        self.assertEqual(done.returncode, 0, done.stdout)
        status = self.sandbox.read_log("status").decode()
        ignored = int(re.search(r"^SigIgn:\s*([0-9a-f]+)$", status, re.M).group(1), 16)
        self.assertTrue(ignored & (1 << (signal.SIGHUP - 1)), "SIGHUP not passed on")
        self.assertFalse(ignored & (1 << (signal.SIGXFSZ - 1)), "git got SIGXFSZ ignored")


def sanitizer_build() -> bool:
    """Whether the program is built with AddressSanitizer, whose shadow memory
    cannot be mapped under an address-space limit."""
    with open(support.binary(), "rb") as f:
        return b"__asan_init" in f.read()


def address_space(size: int):
    def setup():
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        soft = size if hard == resource.RLIM_INFINITY else min(size, hard)
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))

    return setup


class OutOfMemoryTest(FaultTest):
    """Memory runs out under an address-space limit well below what is read."""

    LIMIT = 128 << 20
    TOO_MUCH = 300_000_000

    def setUp(self):
        super().setUp()
        if sanitizer_build():
            self.skipTest("a sanitizer build cannot run with its address space limited")

    def test_report_larger_than_memory_is_cut_and_gits_status_kept(self):
        # git (also under the limit, which its tools do not come near) prints
        # more than fits and then refuses; its report is printed as far as it
        # was kept, and read to its end, or git would never exit.
        self.sandbox.write_git(
            f'echo start\nhead -c {self.TOO_MUCH} /dev/zero | tr "\\0" x\nexit 3\n'
        )
        out_path = os.path.join(self.sandbox.root, "stdout")
        with open(out_path, "wb") as out:
            done = subprocess.run(
                [self.bin], input=PLAIN_ANSWERS, stdout=out, stderr=subprocess.PIPE,
                env=self.sandbox.env(), cwd=self.sandbox.root,
                preexec_fn=child_setup(address_space(self.LIMIT)), timeout=RUN_TIMEOUT,
            )
        self.assertEqual((done.returncode, done.stderr), (3, b""))
        self.assertEqual(self.sandbox.message_files(), [])
        cut = program_texts.REPORT_CUT.encode()
        with open(out_path, "rb") as f:
            head = f.read(len(QUESTIONS_OUTPUT) + 7)
            f.seek(-(len(cut) + 2), os.SEEK_END)
            tail = f.read()
            size = f.tell()
        self.assertEqual(head, QUESTIONS_OUTPUT + b"start\nx")
        self.assertEqual(tail, b"x\n" + cut)
        self.assertLess(size, len(QUESTIONS_OUTPUT) + self.TOO_MUCH)

    def test_answer_larger_than_memory_is_a_failure_before_git(self):
        self.install_recording_git()
        answers = subprocess.Popen(
            ["sh", "-c", f'printf "1\\ncore\\n"; head -c {self.TOO_MUCH} /dev/zero'],
            stdout=subprocess.PIPE,
        )
        self.addCleanup(answers.wait)
        self.addCleanup(answers.stdout.close)
        done = subprocess.run(
            [self.bin], stdin=answers.stdout, capture_output=True,
            env=self.sandbox.env(), cwd=self.sandbox.root,
            preexec_fn=child_setup(address_space(self.LIMIT)), timeout=RUN_TIMEOUT,
        )
        # The line gets a line of its own after the prompt of the answer that
        # could not be held, as when the input ends there.
        asked = "".join(line + "\n" for line in support.MENU_LINES) + "".join(
            (support.P_TYPE + "\n", support.P_SCOPE + "\n", support.P_SUBJECT + "\n")
        )
        self.assertEqual(
            (done.stdout, done.stderr, done.returncode),
            ((asked + program_texts.OUT_OF_MEMORY).encode(), b"", 125),
        )
        self.assertFalse(os.path.exists(self.sandbox.log_path("ran")), "git was run")
        self.assertEqual(self.sandbox.message_files(), [])


if __name__ == "__main__":
    unittest.main()
