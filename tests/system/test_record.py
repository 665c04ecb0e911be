"""The record of a commit handed to git, at a real terminal (tmux) with the
real git in a throw-away repository: the answers of a commit git did not
record come back on the next run of the same kind while HEAD is unchanged,
exactly; a commit git recorded never comes back, however it was made; a
piped run never touches the record; a record that is no regular file, or a
huge one, never holds up the first question.
"""

import os
import stat
import signal
import subprocess
import time
import unittest

import support
from program_texts import RECORD_TOO_LARGE, REFUSED_BACK, REFUSED_KEPT
from support import (MENU_LINES, P_BODY, P_BREAKING, P_CLOSES, P_SCOPE,
                     P_SUBJECT, P_TYPE)
from terminal import Terminal
from test_paste import layout

COLUMNS = 100
QUESTIONS = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]
RECORD = "COMMITFORM_MSG"

# Six answers with a tab, line breaks and Chinese, and the message git gets
# for them.
ANSWERS = ["fix", "登录", "修复超时", "第一行\t有制表符\n第二行", "旧接口已删除",
           "#12"]
MESSAGE = ("fix(登录): 修复超时\n\n第一行\t有制表符\n第二行\n\n"
           "BREAKING CHANGE: 旧接口已删除\n\nCloses fix #12\n").encode()


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class RecordTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository(init=False)
        self.git("init", "-q", "-b", "main")
        self.git("config", "commit.gpgsign", "false")
        self.record = os.path.join(self.work, ".git", RECORD)

    # The repository.

    def git(self, *args, check=True, env=None) -> subprocess.CompletedProcess:
        saved = self.env
        if env:
            self.env = dict(self.env, **env)
        try:
            return self.run_git(*args, check=check, errors_in_output=True)
        finally:
            self.env = saved

    def commit(self, message: str, date: str = None):
        """Stages a change and commits it with git itself."""
        self.stage_file("a", message + "\n")
        self.git("commit", "-q", "-m", message,
                 env={"GIT_COMMITTER_DATE": date} if date else None)

    def hook(self, name: str, body: str):
        path = os.path.join(self.work, ".git", "hooks", name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)

    def unhook(self, name: str):
        os.remove(os.path.join(self.work, ".git", "hooks", name))

    def head_message(self) -> bytes:
        return self.git("cat-file", "commit", "HEAD").stdout.split(
            b"\n\n", 1)[1]

    def commits(self) -> int:
        return int(self.git("rev-list", "--count", "--all").stdout)

    def record_bytes(self):
        try:
            with open(self.record, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    # The terminal.

    def start(self, *args, env=None) -> Terminal:
        # What an earlier run in this sandbox left is not this run's.
        for left in ("status", "pid", "tmux.sock"):
            path = os.path.join(self.sandbox.root, left)
            if os.path.exists(path):
                os.remove(path)
        term = Terminal(self.sandbox, width=COLUMNS,
                        env=dict(self.env, **(env or {})),
                        setup=f"cd {self.work}", args=args)
        self.addCleanup(term.close)
        return term

    def wait_for_answer(self, term, prompt: str, text: str):
        rows = layout(prompt, text, COLUMNS)
        while rows and rows[-1] == "":
            rows.pop()
        term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                             f"{text!r} after {prompt!r}")
        term.wait_until_reading()

    def answer(self, term, answers, starts=("",) * 6, before_last=None):
        """Clears each started answer and types the new one (Alt-Enter for a
        line break); calls `before_last` before the last Enter."""
        for prompt, start, text in zip(QUESTIONS, starts, answers):
            self.wait_for_answer(term, prompt, start)
            if start:
                term.keys("C-u")
                self.wait_for_answer(term, prompt, "")
            lines = text.split("\n")
            for i, line in enumerate(lines):
                if i:
                    term.key("M-Enter")
                if line:
                    term.text(line)
            if prompt == QUESTIONS[-1] and before_last:
                self.wait_for_answer(term, prompt, text)
                before_last()
            term.key("Enter")

    def refuse(self, *options, answers=ANSWERS, starts=("",) * 6):
        """A run at the terminal that a commit-msg hook refuses; the hook is
        gone afterwards."""
        self.hook("commit-msg", "echo 'refused by the hook'\nexit 1\n")
        term = self.start(*options)
        self.answer(term, answers, starts)
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.screen()[-2:],
                         ["refused by the hook", REFUSED_KEPT])
        term.close()
        self.unhook("commit-msg")

    def assert_comes_back(self, *options, answers=ANSWERS, message=MESSAGE):
        """The next run starts from `answers`, says so above the menu, and
        Enter six times records `message` exactly; the record is gone
        then."""
        before = self.commits()
        term = self.start(*options)
        shown = term.wait_for_screen(lambda l: REFUSED_BACK in l,
                                     "the line above the menu")
        self.assertEqual(shown[shown.index(REFUSED_BACK) + 1],
                         MENU_LINES[0].expandtabs())
        for prompt, text in zip(QUESTIONS, answers):
            self.wait_for_answer(term, prompt, text)
            term.key("Enter")
        self.assertEqual(term.exit_status(), 0)
        term.close()
        self.assertEqual(self.head_message(), message)
        self.assertEqual(self.commits(), before + (0 if options else 1))
        self.assertIsNone(self.record_bytes())

    def assert_starts_afresh(self, *options, starts=("",) * 6):
        """The next run starts from `starts` (HEAD's with -amend) and not
        from any record, which is gone by then."""
        term = self.start(*options)
        self.wait_for_answer(term, P_TYPE, starts[0])
        self.assertNotIn(REFUSED_BACK, term.screen())
        self.assertIsNone(self.record_bytes())
        self.answer(term, ["chore", "x", "新的", "", "", ""], starts)
        self.assertEqual(term.exit_status(), 0)
        term.close()
        self.assertEqual(self.head_message(), "chore(x): 新的\n".encode())

    # A commit git did not record comes back exactly.

    def test_a_refused_commit_comes_back_byte_for_byte(self):
        now = int(time.time())

        def refused_by(hook):
            def prepare():
                self.commit("base")
                self.stage_file()
                self.hook(hook, "echo 'refused by the hook'\nexit 1\n")
                term = self.start()
                self.answer(term, ANSWERS)
                self.assertEqual(term.exit_status(), 1)
                self.assertEqual(term.screen()[-2:],
                                 ["refused by the hook", REFUSED_KEPT])
                self.unhook(hook)
            return prepare

        def head_dated(date):
            def prepare():
                self.commit("base", date=date)
                self.stage_file()
                self.refuse()
            return prepare

        def first_commit():
            self.stage_file()
            self.refuse()

        def head_made_during_the_run():
            # HEAD's commit time is the second of the refusal or the next.
            self.commit("base", date=f"@{now - 60} +0000")
            self.stage_file("a", "a change\n")
            self.stage_file("b")

            def commit_a():
                self.git("commit", "-q", "--no-verify", "-m", "feat(a): 刚提交的",
                         "--", "a",
                         env={"GIT_COMMITTER_DATE":
                              f"@{int(time.time()) + 1} +0000"})

            self.hook("commit-msg", "echo 'refused by the hook'\nexit 1\n")
            term = self.start()
            self.answer(term, ANSWERS, before_last=commit_a)
            self.assertEqual(term.exit_status(), 1)
            self.assertEqual(term.screen()[-1], REFUSED_KEPT)
            self.unhook("commit-msg")

        cases = [
            ("commit-msg hook", refused_by("commit-msg")),
            # git has not written its own message file yet.
            ("pre-commit hook", refused_by("pre-commit")),
            ("HEAD dated an hour ahead", head_dated(f"@{now + 3600} +0000")),
            ("within the second of HEAD", head_made_during_the_run),
            ("before the first commit", first_commit),
        ]
        for name, prepare in cases:
            with self.subTest(name):
                self.setUp()
                prepare()
                self.assert_comes_back()
                # Once recorded, the next run starts empty.
                self.stage_file()
                self.assert_starts_afresh()

    def test_a_refused_amend_comes_back_to_an_amend(self):
        self.commit("feat(ui): 旧的描述")
        starts = ["feat", "ui", "旧的描述", "", "", ""]
        self.refuse("-amend", starts=starts)
        self.assert_comes_back("-amend")
        self.assertEqual(self.commits(), 1)

    def test_a_failure_while_git_runs_keeps_the_answers(self):
        """A full temporary directory (git never starts), a hang-up and a
        kill while a slow pre-commit hook runs: the answers come back."""
        started = os.path.join(self.sandbox.root, "hook-started")
        slow_hook = f"touch '{started}'\nsleep 3\nexit 1\n"

        def full_temporary_directory():
            full = os.path.join(self.sandbox.root, "full")
            os.mkdir(full)
            mounted = subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", full],
                capture_output=True)
            if mounted.returncode != 0:
                self.skipTest("cannot mount a tmpfs: "
                              + mounted.stderr.decode().strip())
            self.addCleanup(subprocess.run, ["umount", "-l", full],
                            capture_output=True)
            try:
                with open(os.path.join(full, "filler"), "wb",
                          buffering=0) as f:
                    while True:
                        f.write(b"x" * 4096)
            except OSError:
                pass
            term = self.start(env={"TMPDIR": full})
            self.answer(term, ANSWERS)
            self.assertEqual(term.exit_status(), 125)
            screen = term.screen()
            self.assertIn("no space left on device", screen[-2])
            self.assertEqual(screen[-1], REFUSED_KEPT)

        def ended(pid):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except FileNotFoundError:
                return True

        def while_the_hook_runs(end):
            def run():
                self.hook("pre-commit", slow_hook)
                term = self.start()
                self.answer(term, ANSWERS)
                support.wait_until(lambda: os.path.exists(started),
                                   "the hook to start")
                pid = term.program_pid()
                end(term, pid)
                support.wait_until(lambda: ended(pid), "the program to end")
                term.close()
                # git, if it lives on, holds the index until the hook ends.
                support.wait_until(
                    lambda: not os.path.exists(
                        os.path.join(self.work, ".git", "index.lock")),
                    "git to let go of the index")
                self.unhook("pre-commit")
            return run

        cases = [
            ("full temporary directory", full_temporary_directory),
            ("hang-up", while_the_hook_runs(lambda term, pid: term.close())),
            ("kill", while_the_hook_runs(
                lambda term, pid: os.kill(pid, signal.SIGKILL))),
        ]
        for name, fail in cases:
            with self.subTest(name):
                self.setUp()
                if os.path.exists(started):
                    os.remove(started)
                self.commit("base")
                self.stage_file()
                fail()
                self.assertEqual(self.commits(), 1)
                self.assert_comes_back()

    # A commit git recorded never comes back.

    def test_a_recorded_commit_never_comes_back(self):
        editor = os.path.join(self.sandbox.root, "slow-editor")
        with open(editor, "w") as f:
            f.write("#!/bin/sh\nsleep 1.5\n"
                    "{ echo 'feat(编辑): 用编辑器写的'; cat \"$1\"; } > \"$1.new\"\n"
                    "mv \"$1.new\" \"$1\"\n")
        os.chmod(editor, 0o755)
        hour_ago = f"@{int(time.time()) - 3600} +0000"

        def branch_switch_to_an_older_head():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.git("checkout", "-q", "-b", "topic")
            self.commit("feat(b): 在另一个分支上")
            self.git("checkout", "-q", "main")

        def commit_in_an_editor_with_another_comment_character():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.stage_file()
            self.git("-c", "core.commentChar=;", "-c", f"core.editor={editor}",
                     "commit", "-q")

        def soft_reset():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.commit("feat(b): 撤销的")
            self.git("reset", "-q", "--soft", "HEAD~1")

        def verbose_commit_in_a_slow_editor():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.stage_file()
            self.git("-c", f"core.editor={editor}", "commit", "-q", "-v")

        def refused_on_another_branch():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.git("checkout", "-q", "-b", "topic")
            self.commit("feat(b): 在另一个分支上")
            self.stage_file()
            self.refuse()
            self.git("checkout", "-q", "main")

        def refused_then_committed_elsewhere():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.stage_file()
            self.refuse()
            self.git("commit", "-q", "-m", "feat(c): 别处提交的")

        def refused_amend():
            self.commit("feat(a): 旧的", date=hour_ago)
            self.refuse("-amend", starts=["feat", "a", "旧的", "", "", ""])

        cases = [
            ("branch switch to an older HEAD", branch_switch_to_an_older_head),
            ("git reset --soft HEAD~1", soft_reset),
            ("git commit -v in a slow editor", verbose_commit_in_a_slow_editor),
            ("a commit in an editor, comments marked with ;",
             commit_in_an_editor_with_another_comment_character),
            ("refused on another branch", refused_on_another_branch),
            ("refused, then committed with git", refused_then_committed_elsewhere),
            ("a plain run after a refused amend", refused_amend),
        ]
        for name, prepare in cases:
            with self.subTest(name):
                self.setUp()
                prepare()
                self.stage_file()
                before = self.commits()
                self.assert_starts_afresh()
                self.assertEqual(self.commits(), before + 1)

    def test_an_amend_after_a_refused_new_commit_starts_from_head(self):
        self.commit("feat(ui): 旧的描述")
        self.stage_file()
        self.refuse()
        self.assert_starts_afresh("-amend",
                                  starts=["feat", "ui", "旧的描述", "", "", ""])
        self.assertEqual(self.commits(), 1)

    def test_each_linked_worktree_has_its_own_record(self):
        self.commit("base")
        other = os.path.join(self.sandbox.root, "other")
        self.git("worktree", "add", "-q", "--detach", other)
        self.stage_file()
        self.refuse()
        recorded = self.record_bytes()
        saved, self.work = self.work, other
        try:
            self.stage_file()
            term = self.start()
            self.wait_for_answer(term, P_TYPE, "")
            self.assertNotIn(REFUSED_BACK, term.screen())
            term.close()
        finally:
            self.work = saved
        self.assertEqual(self.record_bytes(), recorded)
        self.assert_comes_back()

    # Piped runs.

    def test_piped_runs_leave_the_record_and_run_git_once(self):
        self.commit("base")
        self.stage_file()
        self.refuse()
        recorded = self.record_bytes()
        self.assertIsNotNone(recorded)
        calls = os.path.join(self.sandbox.root, "calls")
        wrapper = os.path.join(self.sandbox.root, "logging-bin")
        os.mkdir(wrapper)
        with open(os.path.join(wrapper, "git"), "w") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{calls}'\n"
                    f"exec '{support.REAL_GIT}' \"$@\"\n")
        os.chmod(os.path.join(wrapper, "git"), 0o755)
        env = dict(self.sandbox.env(), **self.env)
        env["PATH"] = wrapper + ":" + env["PATH"]
        for name, hook, status in [("refused", "exit 1\n", 1),
                                   ("recorded", "exit 0\n", 0)]:
            with self.subTest(name):
                if os.path.exists(calls):
                    os.remove(calls)
                self.hook("commit-msg", hook)
                run = subprocess.run(
                    [support.binary()], cwd=self.work, env=env,
                    input="8\nx\ny\n\n\n\n".encode(), capture_output=True,
                    timeout=support.DEADLINE_SECONDS)
                self.assertEqual(run.returncode, status, run.stdout)
                self.assertNotIn(REFUSED_KEPT.encode(), run.stdout)
                with open(calls) as f:
                    lines = f.read().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("commit -F "), lines)
                self.assertEqual(self.record_bytes(), recorded)
        self.assertEqual(self.head_message(), b"chore(x): y\n")

    # A record that cannot be read as one.

    def test_the_first_question_never_waits_on_the_record(self):
        """The record, and git's own message file beside it, made what no
        record is: the menu comes at once, and the commit goes through once
        git's file is git's again."""
        def fifo(path):
            os.mkfifo(path)

        def directory(path):
            os.mkdir(path)

        def link_to_dev_zero(path):
            os.symlink("/dev/zero", path)

        def link_to_a_file(path):
            # Only the first call of a case links: the record's place.
            decoy = os.path.join(self.sandbox.root, "decoy")
            if not os.path.exists(decoy):
                with open(decoy, "wb") as f:
                    f.write(b"not the record's\n")
                os.symlink(decoy, path)
            else:
                with open(path, "wb") as f:
                    f.write(b"chore(x): y\n")

        def sparse_giant(path):
            with open(path, "wb") as f:
                f.truncate(1 << 30)

        cases = [
            ("FIFO", fifo, None), ("directory", directory, None),
            ("link to /dev/zero", link_to_dev_zero, None),
            ("link to a file", link_to_a_file, None),
            ("1 GiB sparse file", sparse_giant, RECORD_TOO_LARGE),
        ]
        for name, make, line in cases:
            with self.subTest(name):
                self.setUp()
                self.commit("base")
                self.stage_file()
                edit_msg = os.path.join(self.work, ".git", "COMMIT_EDITMSG")
                os.remove(edit_msg)
                make(self.record)
                make(edit_msg)
                term = self.start()
                screen = term.wait_for_prompt(P_TYPE)
                self.assertNotIn(REFUSED_BACK, screen)
                if line:
                    self.assertEqual(
                        screen[screen.index(MENU_LINES[0].expandtabs()) - 1],
                        line)
                else:
                    self.assertNotIn(RECORD_TOO_LARGE, screen)
                subprocess.run(["rm", "-rf", edit_msg], check=True)
                self.answer(term, ["chore", "x", "y", "", "", ""])
                self.assertEqual(term.exit_status(), 0)
                term.close()
                self.assertEqual(self.head_message(), b"chore(x): y\n")
                # The record is written and removed in its own place: what
                # a link there points to is left as it was.
                self.assertTrue(stat.S_ISCHR(os.stat("/dev/zero").st_mode))
                if make is link_to_a_file:
                    decoy = os.path.join(self.sandbox.root, "decoy")
                    with open(decoy, "rb") as f:
                        self.assertEqual(f.read(), b"not the record's\n")

    def test_no_refusal_line_where_the_record_cannot_be_kept(self):
        self.commit("base")
        self.stage_file()
        os.mkdir(self.record)
        self.hook("commit-msg", "echo 'refused by the hook'\nexit 1\n")
        term = self.start()
        self.answer(term, ANSWERS)
        self.assertEqual(term.exit_status(), 1)
        screen = term.screen()
        self.assertEqual(screen[-1], "refused by the hook")
        self.assertNotIn(REFUSED_KEPT, screen)
        self.assertTrue(os.path.isdir(self.record))
        self.assertEqual([n for n in os.listdir(os.path.dirname(self.record))
                          if n.startswith(RECORD + ".")], [])


if __name__ == "__main__":
    unittest.main()
