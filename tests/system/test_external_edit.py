"""Ctrl-X Ctrl-E: an answer written in the user's own editor, the one git
would start. At a real terminal (tmux) with the real git in a throw-away
repository: which editor runs, the file it is given, what comes back to the
answer and to the commit, the editor's failures, undo, and the terminal's
settings inside the editor and after it. Through the pseudo-terminal driver,
where the exact bytes and the terminal itself matter: bracketed paste off
while the editor runs, Ctrl-C left to the editor, and a hang-up meanwhile.

Each editor here is a script that records what it was given (its arguments,
the file's mode and contents, the terminal's settings) and writes a known
text into the file.
"""

import os
import shlex
import signal
import unittest

import support
from pty_driver import PtyRun
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from program_texts import (EDITOR_EXITED, EDITOR_KILLED, EDITOR_NOT_FOUND,
                           EDITOR_REST_LEFT_OUT)
from terminal import Shell, Terminal, split_note, waiting_for_input
from test_paste import layout

COLUMNS = 100
CTRL_X_CTRL_E = ("C-x", "C-e")

# What the editors save: lines with a tab, Chinese, an empty line and an
# indented one, ending in the line break editors add.
SAVED = "第一行\t制表符 tab\n第二行 second line\n\n\t缩进的第四行\n"
DESCRIPTION = SAVED[:-1]
FIRST_LINE = "第一行\t制表符 tab"

PASTE_ON = b"\x1b[?2004h"
PASTE_OFF = b"\x1b[?2004l"
RUNNING = "EDITOR-RUNNING"


def write_editor(path: str, log: str, text_file: str, then: str = "exit 0"):
    """An editor script at `path`: records its arguments, the mode and the
    contents of the file (its last argument) and the terminal's settings in
    `log`, writes the contents of `text_file` into the file and runs
    `then`."""
    q = shlex.quote
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f"printf '%s\\n' \"$@\" > {q(log)}/args\n"
                "for file; do :; done\n"
                f"stat -c %a \"$file\" > {q(log)}/mode\n"
                f"cp \"$file\" {q(log)}/found\n"
                f"stty -g > {q(log)}/stty\n"
                f"cat {q(text_file)} > \"$file\"\n"
                + then + "\n")
    os.chmod(path, 0o755)


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class ExternalEditTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository()
        self.stage_file()
        self.text_file = os.path.join(self.sandbox.root, "saved")
        self.set_saved(SAVED)
        self.editor = os.path.join(self.sandbox.root, "editor")
        write_editor(self.editor, self.sandbox.log, self.text_file)
        # An editor that must not be the one started.
        self.wrong = os.path.join(self.sandbox.root, "wrong-editor")
        self.wrong_log = os.path.join(self.sandbox.root, "wrong")
        os.mkdir(self.wrong_log)
        write_editor(self.wrong, self.wrong_log, self.text_file, "exit 1")

    def set_saved(self, text: str):
        with open(self.text_file, "w") as f:
            f.write(text)

    def start(self, setup: str = "", **env) -> Terminal:
        """A run in the repository after the shell code `setup`; `env` sets
        (None: unsets) the editor variables, which are otherwise unset."""
        # A run before in the same sandbox left its exit status there.
        status = os.path.join(self.sandbox.root, "status")
        if os.path.exists(status):
            os.remove(status)
        variables = {"GIT_EDITOR": None, "VISUAL": None, "EDITOR": None}
        variables.update(env)
        self.term = Terminal(self.sandbox, width=COLUMNS,
                             env=dict(self.env, **variables),
                             setup=f"cd {shlex.quote(self.work)}; {setup}")
        self.addCleanup(self.term.close)
        return self.term

    def head(self) -> bytes:
        """HEAD's message as recorded."""
        return self.run_git("cat-file", "commit", "HEAD").stdout.split(b"\n\n", 1)[1]

    def wait_for_answer(self, prompt: str, text: str, above=()) -> list:
        """Waits until the screen ends with the lines `above`, then `prompt`
        with `text` after it, and the editor waits there."""
        rows = list(above) + layout(prompt, text, COLUMNS)
        while rows and rows[-1] == "":
            rows.pop()
        lines = self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                          f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()
        return lines

    def answer_up_to(self, prompt: str):
        """Answers the questions before `prompt` (type 1, scope core, short
        description "add login check"); `prompt` then waits."""
        for shown, answer in [(P_TYPE, "1"), (P_SCOPE, "core"),
                              (P_SUBJECT, "add login check"), (P_BODY, "")]:
            self.wait_for_answer(shown, "")
            if shown == prompt:
                return
            self.term.type(answer)
        raise AssertionError(f"no question {prompt!r} here")

    def finish(self, after: str):
        """Enter at each question after `after`; the run ends with git's
        status 0."""
        questions = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]
        for prompt in questions[questions.index(after) + 1:]:
            self.wait_for_answer(prompt, "")
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)

    def edit(self, typed: str, prompt: str = P_BODY):
        """Types `typed` at `prompt` and opens it in the editor."""
        self.term.text(typed)
        self.wait_for_answer(prompt, typed)
        self.term.keys(*CTRL_X_CTRL_E)

    def read_log(self, name: str) -> str:
        return self.sandbox.read_log(name).decode()

    def test_the_full_description_comes_back_exactly_and_enter_records_it(self):
        # git's order: GIT_EDITOR, core.editor, VISUAL, EDITOR.
        cases = [
            ("GIT_EDITOR", self.wrong,
             {"GIT_EDITOR": self.editor, "VISUAL": self.wrong, "EDITOR": self.wrong}),
            ("core.editor", self.editor, {"VISUAL": self.wrong, "EDITOR": self.wrong}),
            ("VISUAL", None, {"VISUAL": self.editor, "EDITOR": self.wrong}),
        ]
        for name, core_editor, env in cases:
            with self.subTest(editor=name):
                if core_editor:
                    self.run_git("config", "core.editor", core_editor)
                else:
                    self.run_git("config", "--unset", "core.editor", check=False)
                for f in ("args", "found"):
                    if os.path.exists(self.sandbox.log_path(f)):
                        os.remove(self.sandbox.log_path(f))
                self.start(**env)
                self.answer_up_to(P_BODY)
                self.edit("旧的 old")
                self.wait_for_answer(P_BODY, DESCRIPTION, above=[P_BODY + "旧的 old"])
                # The editor got one argument: the path of a file that held
                # the answer as it stood, private, in the temporary
                # directory; the file is gone now.
                args = self.read_log("args").splitlines()
                self.assertEqual(len(args), 1, args)
                path = args[0]
                self.assertEqual(os.path.dirname(path), self.sandbox.tmp)
                self.assertTrue(os.path.basename(path).startswith("commitform_answer_"))
                self.assertEqual(self.read_log("mode"), "600\n")
                self.assertEqual(self.read_log("found"), "旧的 old\n")
                self.assertFalse(os.path.exists(path))
                self.assertEqual(os.listdir(self.sandbox.tmp), [])
                self.term.key("Enter")
                self.finish(P_BODY)
                self.assertEqual(
                    self.head().decode(),
                    f"feat(core): add login check\n\n{DESCRIPTION}\n")
                self.assertEqual(os.listdir(self.wrong_log), [])
                self.term.close()
                self.stage_file()

    def test_a_one_line_answer_keeps_the_first_line_and_says_so(self):
        cases = [
            # (question, typed first, saved, the answer then, the subject)
            (P_TYPE, "feat", "fix\n第二行\n", "fix", "fix(core): add login check"),
            (P_SUBJECT, "x", SAVED, FIRST_LINE, f"feat(core): {FIRST_LINE}"),
        ]
        for prompt, typed, saved, answer, subject in cases:
            with self.subTest(prompt=prompt):
                self.set_saved(saved)
                self.start(GIT_EDITOR=self.editor)
                self.answer_up_to(prompt)
                self.edit(typed, prompt)
                self.wait_for_answer(prompt, answer,
                                     above=[prompt + typed, EDITOR_REST_LEFT_OUT])
                self.term.key("Enter")
                if prompt == P_TYPE:
                    self.wait_for_answer(P_SCOPE, "")
                    self.term.type("core")
                    self.wait_for_answer(P_SUBJECT, "")
                    self.term.type("add login check")
                    self.finish(P_SUBJECT)
                else:
                    self.finish(prompt)
                self.assertEqual(self.head().decode(), subject + "\n")
                self.assertEqual(os.listdir(self.sandbox.tmp), [])
                self.term.close()
                self.stage_file()

    def test_the_first_line_alone_needs_no_word_and_is_marked(self):
        self.set_saved("修复登录超时\n\n")
        self.start(GIT_EDITOR=self.editor)
        self.answer_up_to(P_SUBJECT)
        self.edit("x", P_SUBJECT)
        self.wait_for_answer(P_SUBJECT, "修复登录超时", above=[P_SUBJECT + "x"])
        # Marked as any start is, until the first key.
        text, styles = self.term.styled_screen()[-1]
        text, _ = split_note(text, styles)
        self.assertEqual(text, P_SUBJECT + "修复登录超时")
        self.assertEqual(styles[:len(text)],
                         " " * len(P_SUBJECT) + "r" * len("修复登录超时"))
        self.term.key("Enter")
        self.finish(P_SUBJECT)
        self.assertEqual(self.head().decode(), "feat(core): 修复登录超时\n")

    def test_an_editor_that_fails_leaves_the_answer_as_it_was(self):
        failing = os.path.join(self.sandbox.root, "failing")
        write_editor(failing, self.sandbox.log, self.text_file, "exit 1")
        # The shell itself ends by the signal (a script it ran would end
        # it with status 128 + 15 instead).
        killed = f'cat {shlex.quote(self.text_file)} > "$1"; kill -TERM $$; :'
        cases = [
            (failing, EDITOR_EXITED.format(1)),
            (killed, EDITOR_KILLED.format(15)),
            (os.path.join(self.sandbox.root, "no-such-editor"), EDITOR_NOT_FOUND),
        ]
        for editor, line in cases:
            with self.subTest(line=line):
                self.start(GIT_EDITOR=editor)
                self.answer_up_to(P_BODY)
                self.edit("旧的\t说明")
                self.wait_for_answer(P_BODY, "旧的\t说明", above=[line])
                self.assertEqual(os.listdir(self.sandbox.tmp), [])
                self.term.key("Enter")
                self.finish(P_BODY)
                self.assertEqual(self.head().decode(),
                                 "feat(core): add login check\n\n旧的\t说明\n")
                self.term.close()
                self.stage_file()

    def test_undo_takes_the_editors_text_back_in_one_step(self):
        self.start(GIT_EDITOR=self.editor)
        self.answer_up_to(P_BODY)
        self.edit("旧的 old")
        self.wait_for_answer(P_BODY, DESCRIPTION)
        self.term.key("C-_")
        self.wait_for_answer(P_BODY, "旧的 old")
        self.term.text("!")
        self.wait_for_answer(P_BODY, "旧的 old!")
        self.term.key("Enter")
        self.finish(P_BODY)
        self.assertEqual(self.head().decode(),
                         "feat(core): add login check\n\n旧的 old!\n")

    def test_ctrl_x_set_as_the_interrupt_key_interrupts(self):
        self.start(setup="stty intr ^X", GIT_EDITOR=self.editor)
        self.answer_up_to(P_BODY)
        self.term.text("旧的")
        self.wait_for_answer(P_BODY, "旧的")
        self.term.keys(*CTRL_X_CTRL_E)
        self.assertEqual(self.term.exit_status(), 128 + signal.SIGINT)
        self.assertFalse(os.path.exists(self.sandbox.log_path("args")), "the editor ran")
        self.assertNotEqual(self.run_git("rev-parse", "-q", "--verify", "HEAD",
                                         check=False).returncode, 0)

    def test_the_terminal_is_handed_over_as_found_and_taken_back(self):
        # This editor leaves the terminal's settings changed behind it.
        write_editor(self.editor, self.sandbox.log, self.text_file,
                     "stty -echo -icrnl intr ^K")
        self.start(GIT_EDITOR=self.editor)
        self.answer_up_to(P_BODY)
        editing = self.term.current_settings()
        self.edit("旧的")
        self.wait_for_answer(P_BODY, DESCRIPTION)
        self.assertEqual(self.read_log("stty").strip(), self.term.settings("before"))
        self.assertEqual(self.term.current_settings(), editing)
        self.term.key("Enter")
        self.finish(P_BODY)
        self.assertEqual(self.term.settings("after"), self.term.settings("before"))


def fake_git_sandbox(then: str) -> support.Sandbox:
    """A sandbox whose fake git names an editor script that prints RUNNING
    and then runs `then` before it exits."""
    sandbox = support.Sandbox()
    text_file = os.path.join(sandbox.root, "saved")
    with open(text_file, "w") as f:
        f.write(SAVED)
    editor = os.path.join(sandbox.root, "editor")
    write_editor(editor, sandbox.log, text_file,
                 f"printf '{RUNNING}\\n'\n" + then)
    sandbox.write_git(
        f'case " $* " in *" var GIT_EDITOR "*) echo {shlex.quote(editor)}; exit 0;; esac\n'
        'cp "$MESSAGE" "$LOG/message"\necho recorded\n')
    return sandbox


class ExternalEditTerminalTest(unittest.TestCase):
    """The pseudo-terminal driver with a fake git that names the editor."""

    def start(self, then: str, **options) -> PtyRun:
        self.sandbox = fake_git_sandbox(then)
        self.addCleanup(self.sandbox.close)
        run = PtyRun(self.sandbox, **options)
        self.addCleanup(run.close)
        self.run_ = run
        for prompt, answer in [(P_TYPE, b"1\r"), (P_SCOPE, b"core\r"),
                               (P_SUBJECT, b"typo\r")]:
            run.wait_for_prompt(prompt)
            run.write(answer)
        run.wait_for_prompt(P_BODY)
        run.type("旧的".encode(), "旧的")
        run.write(b"\x18\x05")
        run.wait_for_output(lambda o: RUNNING.encode() in o, "the editor to run")
        return run

    def assert_nothing_recorded(self):
        self.assertFalse(os.path.exists(self.sandbox.log_path("message")), "git ran")
        self.assertEqual(os.listdir(self.sandbox.tmp), [])

    def test_bracketed_paste_is_off_while_the_editor_runs(self):
        run = self.start("exit 0")
        run.wait_for_prompt(P_BODY, count=2)
        output = run.output
        before, after = output.split(RUNNING.encode(), 1)
        self.assertGreater(before.rfind(PASTE_OFF), before.rfind(PASTE_ON))
        self.assertIn(PASTE_ON, after)
        run.write(b"\r\r\r")
        self.assertEqual(run.wait(), 0)
        self.assertIn(DESCRIPTION.encode(), self.sandbox.read_log("message"))

    def test_ctrl_c_in_the_editor_is_the_editors(self):
        # The editor finds the log directory in its environment.
        run = self.start("trap 'echo int >> \"$LOG/int\"' INT\n"
                         'until [ -e "$LOG/go" ]; do sleep 0.05; done')
        run.write(b"\x03")
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("int")),
                           "the editor to get the interrupt")
        with open(self.sandbox.log_path("go"), "w"):
            pass
        run.wait_for_prompt(P_BODY, count=2)
        # Ctrl-C at a question interrupts the run again.
        run.write(b"\x03")
        self.assertEqual(run.wait(), 128 + signal.SIGINT)
        self.assert_nothing_recorded()

    def test_a_hang_up_while_the_editor_runs_records_nothing(self):
        # The editor reads the terminal until it is gone. Where the hang-up
        # signal comes, it ends the run as at a question; where it is
        # ignored, or the terminal is not the controlling one, the run finds
        # the terminal gone.
        cases = [
            (True, (), 128 + signal.SIGHUP),
            (True, (signal.SIGHUP,), 125),
            (False, (), 125),
        ]
        for controlling, ignore, status in cases:
            with self.subTest(controlling=controlling, ignore=ignore):
                run = self.start("while read -r line; do :; done",
                                 controlling=controlling, ignore=ignore)
                run.hang_up()
                self.assertEqual(run.wait(), status)
                self.assert_nothing_recorded()
                run.close()


class ExternalEditJobControlTest(unittest.TestCase):
    """Under an interactive shell's job control (bash in tmux)."""

    def test_a_stop_while_the_editor_runs_stops_the_job_and_fg_goes_on(self):
        # The editor reads a line at the terminal before it saves.
        self.sandbox = fake_git_sandbox("read -r line")
        self.addCleanup(self.sandbox.close)
        shell = Shell(self.sandbox, width=COLUMNS)
        self.addCleanup(shell.close)
        shell.wait_for_shell()
        shell.command(support.binary())
        for prompt, answer in [(P_TYPE, "1"), (P_SCOPE, "core"),
                               (P_SUBJECT, "typo"), (P_BODY, None)]:
            shell.wait_for_screen(lambda l: bool(l) and l[-1] == prompt.rstrip(),
                                  f"the prompt {prompt!r}")
            pid = shell.program_pid()
            support.wait_until(lambda: waiting_for_input(pid), "the editor to wait")
            if answer is not None:
                shell.text(answer)
                shell.keys("Enter")
        shell.text("旧的")
        shell.keys(*CTRL_X_CTRL_E)
        shell.wait_for_screen(lambda l: bool(l) and l[-1] == RUNNING,
                              "the editor to run")
        shell.keys("C-z")
        shell.wait_for_shell()
        shell.command("fg")
        shell.wait_for_screen(lambda l: bool(l) and l[-1].endswith(support.binary()),
                              "the job in the foreground")
        shell.text("ok")
        shell.keys("Enter")
        rows = layout(P_BODY, DESCRIPTION, COLUMNS)
        shell.wait_for_screen(lambda l: l[-len(rows):] == rows, "the editor's text")
        shell.keys("Enter")
        for prompt in (P_BREAKING, P_CLOSES):
            shell.wait_for_screen(lambda l: bool(l) and l[-1] == prompt.rstrip(),
                                  f"the prompt {prompt!r}")
            shell.keys("Enter")
        shell.wait_for_shell()
        self.assertIn(b"\n\n" + DESCRIPTION.encode() + b"\n",
                      self.sandbox.read_log("message"))
        self.assertEqual(os.listdir(self.sandbox.tmp), [])


if __name__ == "__main__":
    unittest.main()
