"""The program as git's prepare-commit-msg hook, with the real git in a
throw-away repository whose hook file is the one line
`exec commitform -hook "$@"`: `git commit` run at a real terminal (tmux)
asks the six questions on it and records their layout, git's own options
keep their effect, commits with a message of their own are left alone, and
without a terminal the hook stays out of the way.

Each case is checked on the screen and in what git records.
"""

import os
import shlex
import subprocess
import unittest

import support
from support import (P_BODY, P_BREAKING, P_CLOSES, P_SCOPE,
                     P_SUBJECT, P_TYPE)
from pty_driver import PtyRun
from terminal import Terminal, waiting_for_input
from test_paste import layout
from program_texts import REFUSED_BACK, dropped_lines_notice

COLUMNS = 120
QUESTIONS = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]

# Answers typed at the six questions, and the message they lay out.
ANSWERS = ["2", "登录", "修复超时", "", "", "#12"]
MESSAGE = "fix(登录): 修复超时\n\nCloses fix #12"


class GitTerminal(Terminal):
    """git run at the terminal; the program under test is its hook, a child
    of git, and it is that process that waits for keys."""

    def hook_pid(self):
        git = self.program_pid()
        program = os.path.realpath(support.binary())
        try:
            with open(f"/proc/{git}/task/{git}/children") as f:
                children = [int(p) for p in f.read().split()]
        except FileNotFoundError:
            raise AssertionError("git ended while its hook should ask") from None
        for pid in children:
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == program:
                    return pid
            except OSError:
                continue
        return None

    def reading_terminal(self) -> bool:
        pid = self.hook_pid()
        return pid is not None and waiting_for_input(pid)


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class HookTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository()
        self.stage_file("base")
        self.run_git("commit", "-q", "-m", "base")
        hook = os.path.join(self.work, ".git", "hooks", "prepare-commit-msg")
        with open(hook, "w") as f:
            f.write(f'exec {shlex.quote(support.binary())} -hook "$@"\n')
        os.chmod(hook, 0o755)
        # An editor that keeps what it was given and saves it unchanged.
        self.editor = os.path.join(self.sandbox.bin, "editor")
        self.edited = self.sandbox.log_path("edited")
        with open(self.editor, "w") as f:
            f.write(f'#!/bin/sh\ncat "$1" >> {shlex.quote(self.edited)}\n')
        os.chmod(self.editor, 0o755)
        self.env["GIT_EDITOR"] = self.editor
        self.stage_file()

    def git(self, *args) -> bytes:
        return self.run_git(*args).stdout

    def head(self) -> str:
        """HEAD's message as recorded."""
        return self.git("cat-file", "commit", "HEAD").split(b"\n\n", 1)[1].decode()

    def count(self) -> int:
        return int(self.git("rev-list", "--count", "HEAD"))

    def start(self, *args, program=support.REAL_GIT, env=None) -> Terminal:
        """`git <args>` (or `program`) at a terminal in the repository."""
        kind = GitTerminal if program == support.REAL_GIT else Terminal
        # What an earlier terminal of the test recorded must not be read.
        for name in ("status", "pid", "settings.before", "settings.after"):
            path = os.path.join(self.sandbox.root, name)
            if os.path.exists(path):
                os.remove(path)
        self.term = kind(self.sandbox, width=COLUMNS, env=dict(self.env, **(env or {})),
                         setup=f"cd {shlex.quote(self.work)}", args=args,
                         program=program)
        self.addCleanup(self.term.close)
        return self.term

    def wait_for_answer(self, prompt: str, text: str):
        """Waits until the screen ends with `prompt` and `text` after it and
        the hook waits there for a key."""
        rows = layout(prompt, text, COLUMNS)
        self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                  f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()

    def answer(self, answers=ANSWERS, starts=("",) * 6):
        for prompt, start, text in zip(QUESTIONS, starts, answers):
            self.wait_for_answer(prompt, start)
            if text:
                self.term.text(text)
            self.term.key("Enter")

    def edited_text(self):
        try:
            with open(self.edited, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def test_git_commit_asks_and_records_the_layout(self):
        template = os.path.join(self.sandbox.root, "template")
        with open(template, "w") as f:
            f.write("Say what changed\n# from the template\n")
        # git's arguments -> whether its editor runs.
        for args, editor in ((["commit"], True), (["commit", "--no-edit"], False),
                             (["-c", f"commit.template={template}", "commit"], True)):
            with self.subTest(args=args):
                count = self.count()
                self.start(*args)
                self.answer()
                self.assertEqual(self.term.exit_status(), 0, self.term.screen())
                self.assertEqual(self.head(), MESSAGE + "\n")
                self.assertEqual(self.count(), count + 1)
                edited = self.edited_text()
                if editor:
                    # The message, then git's comments for its editor.
                    self.assertTrue(edited.startswith(MESSAGE + "\n\n# "), edited)
                    self.assertIn("\n# Please enter the commit message", edited)
                    self.assertIn("\n# Changes to be committed:\n", edited)
                    self.assertNotIn("Say what changed", edited)
                else:
                    self.assertIsNone(edited)
                if os.path.exists(self.edited):
                    os.remove(self.edited)
                self.term.close()
                self.stage_file()

        # A piped commitform run with the same answers records the same.
        piped = subprocess.run(
            [support.binary()], cwd=self.work, env=dict(self.sandbox.env(), **self.env),
            input="\n".join(ANSWERS).encode() + b"\n", capture_output=True,
            timeout=60, start_new_session=True)
        self.assertEqual(piped.returncode, 0, piped.stdout)
        self.assertEqual(self.head(), MESSAGE + "\n")

    def test_tab_completes_the_scopes_of_history(self):
        self.run_git("commit", "-q", "-m", "feat(登录模块): x")
        self.stage_file()
        self.start("commit", "--no-edit")
        self.wait_for_answer(P_TYPE, "")
        self.term.type("2")
        self.wait_for_answer(P_SCOPE, "")
        self.term.text("登")
        self.term.key("Tab")
        self.wait_for_answer(P_SCOPE, "登录模块")
        self.term.key("Enter")
        for prompt, text in zip(QUESTIONS[2:], ANSWERS[2:]):
            self.wait_for_answer(prompt, "")
            self.term.type(text)
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        self.assertEqual(self.head(), MESSAGE.replace("登录", "登录模块") + "\n")

    def test_git_options_take_effect(self):
        pre_commit = os.path.join(self.work, ".git", "hooks", "pre-commit")
        with open(pre_commit, "w") as f:
            f.write("#!/bin/sh\necho refused by pre-commit\nexit 1\n")
        os.chmod(pre_commit, 0o755)
        with open(os.path.join(self.work, "base"), "a") as f:
            f.write("changed, not staged\n")
        self.start("commit", "-a", "-s", "--no-verify")
        self.answer()
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        # -s signs off, -a took the unstaged change, --no-verify passed over
        # the pre-commit hook.
        self.assertEqual(self.head(), MESSAGE + "\n\nSigned-off-by: A <a@example.org>\n")
        self.assertEqual(self.git("status", "--porcelain"), b"")
        self.assertIn(b"changed, not staged",
                      self.git("show", "HEAD:base"))

    def test_amend_starts_each_answer_from_heads_message(self):
        message = ("fix(登录): 修复超时\n\n完整描述第一行\n第二行\n\n"
                   "BREAKING CHANGE: 旧接口已删除\n\nCloses fix #12")
        starts = ["fix", "登录", "修复超时", "完整描述第一行\n第二行", "旧接口已删除", "#12"]
        self.run_git("commit", "-q", "-F", "-", input=message.encode())
        count = self.count()
        self.start("commit", "--amend")
        self.answer([""] * 6, starts)
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        self.assertEqual(self.head(), message + "\n")
        self.assertEqual(self.count(), count)
        # git's comments reach the editor, HEAD's message does not twice.
        edited = self.edited_text()
        self.assertTrue(edited.startswith(message + "\n\n# Please enter"), edited)
        self.assertEqual(edited.count("完整描述第一行"), 1)

    def test_commits_with_a_message_of_their_own_ask_nothing(self):
        self.run_git("checkout", "-q", "-b", "side")
        self.run_git("commit", "-q", "-m", "on side")
        self.run_git("checkout", "-q", "-")
        self.stage_file("other")
        # git's arguments -> the message recorded, the commits it adds.
        cases = [
            (["commit", "-m", "x"], "x\n", 1),
            (["merge", "side"], "Merge branch 'side'\n", 2),
        ]
        for args, recorded, added in cases:
            with self.subTest(args=args):
                count = self.count()
                self.start(*args)
                self.assertEqual(self.term.exit_status(), 0, self.term.screen())
                self.assertEqual(self.head(), recorded)
                self.assertEqual(self.count(), count + added)
                self.assertNotIn(P_TYPE.rstrip(), "\n".join(self.term.screen()))
                self.term.close()
        # commitform's own commit: its six questions, and no more.
        self.stage_file()
        self.start(program=support.binary())
        for prompt, text in zip(QUESTIONS, ANSWERS):
            self.wait_for_answer(prompt, "")
            self.term.type(text)
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        self.assertEqual(self.head(), MESSAGE + "\n")
        self.assertEqual("\n".join(self.term.screen()).count(P_TYPE.rstrip()), 1)

    def test_without_a_terminal_git_goes_on_as_without_the_hook(self):
        with open(self.editor, "w") as f:
            f.write('#!/bin/sh\nprintf "from the editor\\n" > "$1"\n')
        message_file = os.path.join(self.sandbox.root, "message")
        with open(message_file, "w") as f:
            f.write("from a file\n")
        # git's arguments -> the message recorded.
        cases = [
            (["commit", "-m", "x"], "x\n"),
            (["commit", "-F", message_file], "from a file\n"),
            (["commit"], "from the editor\n"),
        ]
        for args, recorded in cases:
            for streams in ("files", "pipes"):
                with self.subTest(args=args, streams=streams):
                    self.stage_file()
                    out = os.path.join(self.sandbox.root, "out")
                    with open(out, "wb") as o:
                        done = subprocess.run(
                            [support.REAL_GIT, *args], cwd=self.work,
                            env=dict(self.sandbox.env(), **self.env),
                            stdin=subprocess.DEVNULL if streams == "files" else subprocess.PIPE,
                            stdout=o if streams == "files" else subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=support.DEADLINE_SECONDS,
                            start_new_session=True)
                    self.assertEqual(done.returncode, 0, done.stdout)
                    self.assertEqual(self.head(), recorded)

    def test_an_interrupt_commits_nothing_and_keeps_the_answers(self):
        # The key, and the run after it, which starts from the answers given.
        for key, follow in (("C-c", support.REAL_GIT), ("C-\\", support.binary())):
            with self.subTest(key=key, follow=follow):
                count = self.count()
                self.start("commit")
                self.answer(ANSWERS[:2])
                self.wait_for_answer(P_SUBJECT, "")
                self.term.text("修复")
                self.wait_for_answer(P_SUBJECT, "修复")
                self.term.key(key)
                self.assertNotEqual(self.term.exit_status(), 0)
                self.assertEqual(self.term.settings("after"),
                                 self.term.settings("before"))
                self.assertEqual(self.count(), count)
                self.assertFalse(os.path.exists(
                    os.path.join(self.work, ".git", "index.lock")))
                self.term.close()

                self.start(*(["commit", "--no-edit"] if follow == support.REAL_GIT else []),
                           program=follow)
                self.term.wait_for_screen(lambda l: bool(l) and l[0] == REFUSED_BACK,
                                          "the answers to come back")
                self.answer(["", "", "修复超时", "", "", "#12"],
                            ["fix", "登录", "", "", "", ""])
                self.assertEqual(self.term.exit_status(), 0, self.term.screen())
                self.assertEqual(self.head(), MESSAGE + "\n")
                self.assertEqual(self.count(), count + 1)
                self.term.close()
                self.stage_file()

    def test_a_message_git_refuses_after_the_hook_comes_back(self):
        commit_msg = os.path.join(self.work, ".git", "hooks", "commit-msg")
        with open(commit_msg, "w") as f:
            f.write("#!/bin/sh\necho refused by commit-msg\nexit 1\n")
        os.chmod(commit_msg, 0o755)
        count = self.count()
        self.start("commit", "--no-edit")
        self.answer()
        self.assertEqual(self.term.exit_status(), 1, self.term.screen())
        self.assertEqual(self.count(), count)
        self.term.close()
        os.remove(commit_msg)
        self.start("commit", "--no-edit")
        self.term.wait_for_screen(lambda l: bool(l) and l[0] == REFUSED_BACK,
                                  "the answers to come back")
        self.answer([""] * 6, ["fix", "登录", "修复超时", "", "", "#12"])
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        self.assertEqual(self.head(), MESSAGE + "\n")

    def test_a_hang_up_commits_nothing_and_keeps_the_answers(self):
        run = PtyRun(self.sandbox, argv=[support.REAL_GIT, "commit"],
                     env=dict(self.sandbox.env(), **self.env), cwd=self.work)
        self.addCleanup(run.close)
        count = self.count()
        for prompt, answer in ((P_TYPE, "2"), (P_SCOPE, "登录")):
            run.wait_for_output(lambda o: prompt.encode() in o, prompt)
            run.write(answer.encode() + b"\r")
        run.wait_for_output(lambda o: P_SUBJECT.encode() in o, P_SUBJECT)
        run.hang_up()
        self.assertNotEqual(run.wait(), 0)
        self.assertEqual(self.count(), count)
        self.start("commit", "--no-edit")
        self.term.wait_for_screen(lambda l: bool(l) and l[0] == REFUSED_BACK,
                                  "the answers to come back")
        self.answer(["", "", "修复超时", "", "", "#12"],
                    ["fix", "登录", "", "", "", ""])
        self.assertEqual(self.term.exit_status(), 0, self.term.screen())
        self.assertEqual(self.head(), MESSAGE + "\n")

    def test_a_comment_line_in_an_answer_before_the_editor_is_named(self):
        answers = ["2", "登录", "修复超时", "#123 见说明", "", ""]
        kept = "fix(登录): 修复超时\n\n#123 见说明\n"
        # git's arguments -> the line shown before git goes on (None: none),
        # the message recorded.
        cases = [
            (["commit"], dropped_lines_notice("#", ["#123 见说明"]),
             "fix(登录): 修复超时\n"),
            (["commit", "--no-edit"], None, kept),
            # Only lines that start with git's comment character are dropped.
            (["-c", "core.commentChar=;", "commit"], None, kept),
        ]
        for args, notice, recorded in cases:
            with self.subTest(args=args):
                self.start(*args)
                self.answer(answers)
                self.assertEqual(self.term.exit_status(), 0, self.term.screen())
                screen = self.term.screen()
                shown = [l for l in screen if l.startswith("注意")]
                self.assertEqual(shown, [notice] if notice else [], screen)
                self.assertEqual(self.head(), recorded)
                self.term.close()
                self.stage_file()

if __name__ == "__main__":
    unittest.main()
