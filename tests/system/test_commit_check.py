"""A commit that cannot be made, at a real terminal (tmux) with the real git
in a throw-away repository: a commit git would refuse for the repository's
state is said before the first question, in git's words and with git's
status; one that git would make goes on to the questions and is recorded.
"""

import os
import shutil
import subprocess
import unittest

import support
from support import MENU_LINES, P_TYPE
from terminal import Terminal

COLUMNS = 100


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class CommitCheckTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository(init=False)
        # Outside the repository, git must not find the one around the
        # sandbox.
        self.env["GIT_CEILING_DIRECTORIES"] = self.sandbox.root

    def git(self, *args, cwd=None, check=True) -> subprocess.CompletedProcess:
        return self.run_git(*args, cwd=cwd, check=check, errors_in_output=True)

    def init(self):
        self.git("init", "-q", "-b", "main")
        self.git("config", "commit.gpgsign", "false")

    def write(self, name, text):
        with open(os.path.join(self.work, name), "w") as f:
            f.write(text)

    def commit_file(self, name, text, message):
        """Commits `text` as the file `name`."""
        self.write(name, text)
        self.git("add", name)
        self.git("commit", "-q", "-m", message)

    def start(self, *args, cwd=None) -> Terminal:
        # What an earlier run in this sandbox left is not this run's.
        for left in ("status", "pid", "tmux.sock"):
            path = os.path.join(self.sandbox.root, left)
            if os.path.exists(path):
                os.remove(path)
        term = Terminal(self.sandbox, width=COLUMNS, env=self.env,
                        setup=f"cd {cwd or self.work}", args=args)
        self.addCleanup(term.close)
        return term

    def test_a_commit_git_would_refuse_is_said_before_any_question(self):
        elsewhere = os.path.join(self.sandbox.root, "elsewhere")
        os.mkdir(elsewhere)

        def nothing_staged():
            self.init()
            self.commit_file("a", "1\n", "base")
            self.write("a", "2\n")  # changed, not staged

        # (name, preparation, options, where, git's status)
        cases = [
            ("not a repository", lambda: None, [], elsewhere, 128),
            ("amend without a commit", self.init, ["-amend"], None, 128),
            ("nothing staged", nothing_staged, [], None, 1),
        ]
        for name, prepare, options, cwd, status in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.work, ".git"),
                              ignore_errors=True)
                prepare()
                dry_run = self.git(
                    "commit", "--dry-run", "--untracked-files=no",
                    *(["--amend"] if options else []),
                    cwd=cwd, check=False)
                self.assertEqual(dry_run.returncode, status)
                words = dry_run.stdout.decode().strip().expandtabs().splitlines()
                term = self.start(*options, cwd=cwd)
                self.assertEqual(term.exit_status(), status)
                screen = term.screen()
                self.assertEqual(screen[-len(words):], words)
                for line in MENU_LINES + [P_TYPE.rstrip()]:
                    self.assertNotIn(line, screen)
                term.close()

    def test_a_commit_git_would_make_goes_on_to_the_questions(self):
        def merge_without_changes():
            self.commit_file("a", "1\n", "base")
            self.git("checkout", "-q", "-b", "topic")
            self.commit_file("b", "1\n", "topic")
            self.git("checkout", "-q", "main")
            self.commit_file("c", "1\n", "main")
            self.git("merge", "-q", "--no-commit", "-s", "ours", "topic")
            self.assertEqual(self.git("diff", "--cached", "--name-only")
                             .stdout, b"")

        def staged_deletion():
            self.commit_file("a", "1\n", "base")
            self.git("rm", "-q", "a")

        def first_commit():
            self.write("a", "1\n")
            self.git("add", "a")

        def amend_nothing_staged():
            self.commit_file("a", "1\n", "base")

        cases = [
            ("merge in progress", merge_without_changes, []),
            ("staged deletion", staged_deletion, []),
            ("first commit", first_commit, []),
            ("amend with nothing staged", amend_nothing_staged, ["-amend"]),
        ]
        for name, prepare, options in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.work, ".git"),
                              ignore_errors=True)
                for entry in os.listdir(self.work):
                    os.remove(os.path.join(self.work, entry))
                self.init()
                prepare()
                term = self.start(*options)
                term.wait_for_prompt(P_TYPE)
                if options:  # the answers start from HEAD's: clear them
                    term.keys("C-u")
                term.type("chore")
                for answer in ["check", "可以提交", "", "", ""]:
                    term.wait_until_reading()
                    if options:
                        term.keys("C-u")
                    term.type(answer)
                self.assertEqual(term.exit_status(), 0)
                self.assertEqual(
                    self.git("log", "-1", "--format=%B").stdout,
                    "chore(check): 可以提交\n\n".encode())
                term.close()


if __name__ == "__main__":
    unittest.main()
