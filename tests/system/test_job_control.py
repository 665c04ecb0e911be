"""The line editor under an interactive shell's job control (bash in tmux):
stopped by Ctrl-Z or `kill -STOP` and brought back with `fg`, started in the
background, ended by a signal while the shell waits for it, and a window
closed while a question is asked.

Each run is checked on the screen, in the message that the fake git
receives (or that it receives none), and in the terminal's settings before
and after, as the shell itself records them (`stty -g`).
"""

import os
import shutil
import signal
import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Shell, waiting_for_input

FAKE_GIT = 'cp "$MESSAGE" "$LOG/message"\necho recorded\n'


class JobControlTest(unittest.TestCase):
    def setUp(self):
        self.start()

    def start(self, shell: str = "bash"):
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(FAKE_GIT)
        self.shell = Shell(self.sandbox, program=shell)
        self.addCleanup(self.shell.close)
        self.shell.wait_for_shell()
        # No core file from the quit signal.
        self.shell.command("ulimit -c 0")
        self.record_settings("before")
        self.shell.wait_for_shell()

    def record_settings(self, name: str):
        """Has the shell record the terminal's settings (`stty -g`) in the
        sandbox's file `name`; waits until it has."""
        path = os.path.join(self.sandbox.root, name)
        self.shell.command(f"stty -g > {path}.new && mv {path}.new {path}")
        support.wait_until(lambda: os.path.exists(path), f"the settings {name}")

    def wait_for_line(self, line: str):
        """Waits until `line` (a prompt and what is typed after it) is the
        last line on the screen."""
        line = line.rstrip(" ")
        self.shell.wait_for_screen(lambda l: bool(l) and l[-1] == line,
                                   f"{line!r} last on the screen")

    def wait_for_editor(self):
        pid = self.shell.program_pid()
        support.wait_until(lambda: not self.shell.in_line_mode(),
                           "the editor to take the terminal")
        support.wait_until(lambda: waiting_for_input(pid), "the editor to wait")

    def to_scope(self, command: str = None):
        self.shell.command(command or support.binary())
        self.wait_for_line(P_TYPE)
        self.wait_for_editor()
        self.shell.text("1")
        self.shell.keys("Enter")
        self.wait_for_line(P_SCOPE)
        self.wait_for_editor()

    def finish_after_scope(self):
        """Enter on the scope, a short description, the rest left empty;
        then the settings as the shell finds them after the run."""
        self.shell.keys("Enter")
        self.wait_for_line(P_SUBJECT)
        self.shell.text("t")
        self.shell.keys("Enter")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.wait_for_line(prompt)
            self.shell.keys("Enter")
        self.shell.wait_for_shell()
        self.record_settings("after")

    def assert_settings_as_found(self):
        path = os.path.join(self.sandbox.root, "{}")
        with open(path.format("before")) as before, open(path.format("after")) as after:
            self.assertEqual(after.read(), before.read())

    def assert_committed(self, message: str):
        self.assertEqual(self.sandbox.read_log("message"), message.encode())
        self.assertEqual(self.sandbox.message_files(), [])

    def test_fg_after_any_stop_takes_the_terminal_again_and_draws(self):
        # The shell has used the terminal meanwhile: its own settings, its
        # own paste mode, its rows on the screen. The answer takes two rows
        # and is drawn once, below the shell's last line; the cursor stands
        # two characters before the end, as it stood. Sent on in the
        # background first (bg), the run stops again as it takes the
        # terminal, and is drawn only once it is in the foreground.
        def ctrl_z(pid):
            self.shell.keys("C-z")

        def kill_stop(pid):
            os.kill(pid, signal.SIGSTOP)

        def ctrl_z_then_bg(pid):
            ctrl_z(pid)
            self.wait_for_stop_told(pid)
            self.shell.command("bg")
            support.wait_until(lambda: state(pid) == "T", "the job to stop again")
            self.shell.keys("Enter")

        answer = "登录模块" + "".join(chr(0x4E00 + i) for i in range(36))
        shown = [P_SCOPE + answer[:35], answer[35:]]
        for stop in (ctrl_z, kill_stop, ctrl_z_then_bg):
            with self.subTest(stop=stop.__name__):
                if stop is not ctrl_z:
                    self.start()
                self.to_scope()
                self.shell.text(answer)
                self.shell.keys("Left", "Left")
                self.shell.wait_for_screen(lambda l: l[-2:] == shown, "the answer")
                pid = self.shell.program_pid()
                stop(pid)
                self.wait_for_stop_told(pid)
                self.shell.command("fg")
                lines = self.shell.wait_for_screen(lambda l: l[-2:] == shown,
                                                   "the answer drawn again")
                self.wait_for_editor()
                fg = max(i for i, l in enumerate(lines) if l == "$ fg")
                self.assertEqual(lines[fg + 2:], shown, "\n".join(lines))
                self.assertEqual(self.shell.cursor(), (6, len(lines) - 1))
                self.shell.text("x")
                edited = answer[:-2] + "x" + answer[-2:]
                self.wait_for_line(edited[35:])
                self.finish_after_scope()
                self.assert_committed(f"feat({edited}): t\n\n")
                self.assert_settings_as_found()

    def test_every_stop_gives_the_settings_back_under_a_shell_that_keeps_none(self):
        # dash, unlike bash, does not put its own settings back when a job
        # stops: left as the editor had them (no echo, no CR to NL), the
        # shell could run no typed command. So each stop, not only the
        # first, gives them back, and each fg takes the terminal again.
        dash = shutil.which("dash")
        if dash is None:
            self.fail("dash is not installed; this test needs it")
        self.start(shell=dash)
        self.to_scope()
        self.shell.text("core")
        self.wait_for_line(P_SCOPE + "core")
        pid = self.shell.program_pid()
        for stop in range(3):
            with self.subTest(stop=stop + 1):
                self.shell.keys("C-z")
                self.wait_for_stop_told(pid)
                # A command typed now runs: the settings are the shell's.
                self.record_settings(f"stopped{stop}")
                path = os.path.join(self.sandbox.root, "{}")
                with open(path.format("before")) as before, \
                        open(path.format(f"stopped{stop}")) as stopped:
                    self.assertEqual(stopped.read(), before.read())
                self.shell.wait_for_shell()
                self.shell.command("fg")
                self.wait_for_line(P_SCOPE + "core")
                self.wait_for_editor()
        self.shell.text("s")
        self.wait_for_line(P_SCOPE + "cores")
        self.finish_after_scope()
        self.assert_committed("feat(cores): t\n\n")
        self.assert_settings_as_found()

    def wait_for_stop_told(self, pid: int):
        """Waits until the job is stopped and the shell, back at its prompt,
        has said so."""
        support.wait_until(lambda: state(pid) == "T", "the job to stop")
        self.shell.wait_for_screen(
            lambda l: "Stopped" in "".join(l[-3:]) and l[-1] == "$",
            "the shell to tell of the stop")

    def test_the_suspend_key_is_the_terminals_own(self):
        # With `stty susp ^X`, Ctrl-Z at a question is an ordinary key (it
        # edits nothing) and Ctrl-X stops the run; fg goes on from there.
        self.shell.command("stty susp ^X")
        self.record_settings("before")
        self.shell.wait_for_shell()
        self.to_scope()
        self.shell.text("co")
        self.shell.keys("C-z")
        self.shell.text("re")
        self.wait_for_line(P_SCOPE + "core")
        pid = self.shell.program_pid()
        self.assertNotEqual(state(pid), "T")
        self.shell.keys("C-x")
        self.wait_for_stop_told(pid)
        self.shell.command("fg")
        self.wait_for_line(P_SCOPE + "core")
        self.wait_for_editor()
        self.finish_after_scope()
        self.assert_committed("feat(core): t\n\n")
        self.assert_settings_as_found()

    def test_started_in_the_background_it_asks_once_brought_to_the_foreground(self):
        self.shell.command(support.binary() + " &")
        pid = self.shell.program_pid()
        support.wait_until(lambda: state(pid) == "T",
                           "the job stopped by its use of the terminal")
        # The shell tells of the stop at its next prompt.
        self.shell.keys("Enter")
        self.shell.wait_for_screen(
            lambda l: any("Stopped" in line for line in l) and l[-1] == "$",
            "the shell to tell of the stop")
        self.shell.command("fg")
        # No key pressed: the prompt shows again, where the editor waits.
        self.wait_for_line(P_TYPE)
        self.wait_for_editor()
        self.shell.text("1")
        self.shell.keys("Enter")
        self.wait_for_line(P_SCOPE)
        self.shell.text("core")
        self.finish_after_scope()
        self.assert_committed("feat(core): t\n\n")
        self.assert_settings_as_found()

    def test_the_shells_word_after_a_signal_starts_a_line_of_its_own(self):
        # After an interrupt the shell writes no word, only its prompt on a
        # new line.
        cases = [
            ("C-\\", None, "Quit"),
            (None, signal.SIGTERM, "Terminated"),
            (None, signal.SIGALRM, "Alarm clock"),
            ("C-c", None, "$"),
        ]
        for key, number, word in cases:
            with self.subTest(word=word):
                if key != cases[0][0]:
                    self.start()
                self.to_scope()
                self.shell.text("scope")
                self.shell.keys("Home")
                self.wait_for_line(P_SCOPE + "scope")
                if key:
                    self.shell.keys(key)
                else:
                    os.kill(self.shell.program_pid(), number)
                lines = self.shell.wait_for_screen(
                    lambda l: l[-1] == "$", "the shell's prompt")
                answer = max(i for i, l in enumerate(lines) if l.startswith(P_SCOPE))
                self.assertEqual(lines[answer], P_SCOPE + "scope", "\n".join(lines))
                self.assertTrue(lines[answer + 1].startswith(word),
                                "\n".join(lines))
                self.record_settings("after")
                self.assert_settings_as_found()
                self.assertFalse(os.path.exists(self.sandbox.log_path("message")))

    def test_closing_the_window_at_any_answer_records_nothing(self):
        # The shell's hang-up signal and the editor's own finding of the
        # terminal gone race; neither may let a half-typed answer through.
        for prompt in (P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES):
            with self.subTest(prompt=prompt):
                if prompt != P_SUBJECT:
                    self.start()
                self.to_scope()
                self.shell.text("core")
                self.shell.keys("Enter")
                for asked in (P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES):
                    self.wait_for_line(asked)
                    if asked == prompt:
                        break
                    self.shell.text("typo" if asked == P_SUBJECT else "")
                    self.shell.keys("Enter")
                self.shell.text("half typed")
                self.wait_for_line(prompt + "half typed")
                pid = self.shell.program_pid()
                self.shell.close()
                support.wait_until(lambda: ended(pid), "the program to end")
                self.assertFalse(os.path.exists(self.sandbox.log_path("message")),
                                 "git ran")
                self.assertEqual(self.sandbox.message_files(), [])


def state(pid: int) -> str:
    """The process state letter (S sleeping, T stopped, Z ended, ...), or
    "" for a process that is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return ""


def ended(pid: int) -> bool:
    return state(pid) in ("Z", "")


if __name__ == "__main__":
    unittest.main()
