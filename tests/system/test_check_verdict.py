"""The check before the questions gives git's own verdict, at a real terminal
(tmux) with the real git: in each state of the repository below, the run
ends before any question exactly where `git commit` with the same options
refuses, with its status and its words; where git would make the commit, the
questions are asked and the commit is recorded.

What git commit says is asked of git itself, in a copy of the repository,
so the words are whatever this git says in that state.
"""

import os
import shutil
import subprocess
import time
import unittest

import support
from support import MENU_LINES, P_TYPE
from terminal import Terminal

COLUMNS = 100

# Identities given through the environment, as some users do instead of the
# configuration.
AUTHOR = {"GIT_AUTHOR_NAME": "A", "GIT_AUTHOR_EMAIL": "a@example.org"}
COMMITTER = {"GIT_COMMITTER_NAME": "C", "GIT_COMMITTER_EMAIL": "c@example.org"}
NO_IDENTITY = {k: None for k in list(AUTHOR) + list(COMMITTER)}


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class CheckVerdictTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository(init=False)
        self.env["GIT_CEILING_DIRECTORIES"] = self.sandbox.root
        self.elsewhere = os.path.join(self.sandbox.root, "elsewhere")
        os.mkdir(self.elsewhere)

    def git(self, *args, cwd=None, env=None, check=True):
        return subprocess.run(
            [support.REAL_GIT, *args], cwd=cwd or self.work,
            env=self.environment(env), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=check)

    def environment(self, changes=None) -> dict:
        env = dict(self.sandbox.env(), **self.env)
        for k, v in (changes or {}).items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        return env

    def write(self, name, text):
        with open(os.path.join(self.work, name), "w") as f:
            f.write(text)

    def commit(self, name, text, message):
        self.write(name, text)
        self.git("add", name)
        self.git("commit", "-q", "-m", message)

    # The states. Each starts from an empty work tree with no repository.

    def init(self):
        self.git("init", "-q", "-b", "main")
        self.git("config", "commit.gpgsign", "false")

    def base(self):
        self.init()
        self.commit("a", "1\n", "base")

    def conflicted_merge(self):
        self.base()
        self.git("checkout", "-q", "-b", "topic")
        self.commit("a", "topic\n", "topic")
        self.git("checkout", "-q", "main")
        self.commit("a", "main\n", "main")
        self.assertEqual(self.git("merge", "-q", "topic", check=False)
                         .returncode, 1)

    def unmerged(self):
        self.conflicted_merge()
        # In a subdirectory, where the unmerged file is not below.
        os.mkdir(os.path.join(self.work, "sub"))
        self.write("sub/x", "x\n")

    def resolved_merge(self):
        self.conflicted_merge()
        self.write("a", "both\n")
        self.git("add", "a")

    def merge_of_same_tree(self):
        self.base()
        self.git("checkout", "-q", "-b", "topic")
        self.commit("b", "1\n", "topic")
        self.git("checkout", "-q", "main")
        self.commit("c", "1\n", "main")
        self.git("merge", "-q", "--no-commit", "-s", "ours", "topic")
        self.assertEqual(self.git("diff", "--cached", "--name-only").stdout,
                         b"")

    def nothing_staged(self):
        self.base()
        self.write("a", "2\n")

    def staged(self):
        self.base()
        self.write("a", "2\n")
        self.git("add", "a")

    def staged_deletion(self):
        self.base()
        self.git("rm", "-q", "a")

    def first_commit(self):
        self.init()
        self.write("a", "1\n")
        self.git("add", "a")

    def no_identity(self, then):
        def prepare():
            then()
            # Nothing is guessed from the machine: only a configured or
            # given identity counts, as on a machine where none can be.
            self.git("config", "user.useConfigOnly", "true")
        return prepare

    def start(self, options, cwd, env) -> Terminal:
        for left in ("status", "pid", "tmux.sock"):
            path = os.path.join(self.sandbox.root, left)
            if os.path.exists(path):
                os.remove(path)
        term = Terminal(self.sandbox, width=COLUMNS,
                        env=dict(self.env, **env), setup=f"cd {cwd}",
                        args=options)
        self.addCleanup(term.close)
        return term

    def what_git_commit_says(self, options, cwd, env):
        """git commit's status and words, in a copy of the work tree and
        repository, so that nothing is recorded here."""
        copy = os.path.join(self.sandbox.root, "copy")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(self.work, copy, symlinks=True)
        where = os.path.join(copy, os.path.relpath(cwd, self.work)) \
            if cwd.startswith(self.work) else cwd
        done = self.git("commit", "-m", "x",
                        *(["--amend"] if options else []),
                        cwd=where, env=env, check=False)
        shutil.rmtree(copy)
        return done.returncode, done.stdout.decode()

    def test_the_check_refuses_exactly_what_git_commit_refuses(self):
        sub = os.path.join(self.work, "sub")
        # (name, preparation, options, where, environment, refuses)
        cases = [
            ("unmerged files", self.unmerged, [], sub, {}, True),
            ("no identity", self.no_identity(self.staged), [], None,
             NO_IDENTITY, True),
            ("no identity, nothing staged", self.no_identity(
                self.nothing_staged), [], None, NO_IDENTITY, True),
            ("no identity, amending", self.no_identity(self.base),
             ["-amend"], None, NO_IDENTITY, True),
            ("only the author given", self.no_identity(self.staged), [], None,
             dict(NO_IDENTITY, **AUTHOR), True),
            ("only the committer given", self.no_identity(self.staged), [],
             None, dict(NO_IDENTITY, **COMMITTER), True),
            ("not a repository", lambda: None, [], self.elsewhere, {}, True),
            ("amend without a commit", self.init, ["-amend"], None, {}, True),
            ("a merge in progress, resolved", self.resolved_merge, [], None,
             {}, False),
            ("a merge whose tree is HEAD's", self.merge_of_same_tree, [],
             None, {}, False),
            ("a staged deletion", self.staged_deletion, [], None, {}, False),
            ("a first commit", self.first_commit, [], None, {}, False),
            ("amend with nothing staged", self.base, ["-amend"], None, {},
             False),
            ("an identity given only in the environment",
             self.no_identity(self.staged), [], None,
             dict(NO_IDENTITY, **AUTHOR, **COMMITTER), False),
        ]
        for name, prepare, options, cwd, env, refuses in cases:
            with self.subTest(name):
                shutil.rmtree(self.work)
                os.mkdir(self.work)
                prepare()
                cwd = cwd or self.work
                status, words = self.what_git_commit_says(options, cwd, env)
                self.assertEqual(status != 0, refuses, words)
                term = self.start(options, cwd, env)
                if refuses:
                    self.assertEqual(term.exit_status(), status)
                    screen = term.screen()
                    for line in MENU_LINES + [P_TYPE.rstrip()]:
                        self.assertNotIn(line.expandtabs(), screen)
                    self.assertEqual(
                        screen, words.strip().expandtabs().splitlines())
                else:
                    term.wait_for_prompt(P_TYPE)
                    term.keys("C-u")
                    term.type("chore")
                    for answer in ["check", "可以提交", "", "", ""]:
                        term.wait_until_reading()
                        term.keys("C-u")
                        term.type(answer)
                    self.assertEqual(term.exit_status(), 0)
                    self.assertEqual(
                        self.git("log", "-1", "--format=%B", env=env).stdout,
                        "chore(check): 可以提交\n\n".encode())
                term.close()

    def test_nothing_to_commit_ends_with_the_dry_runs_words_and_1(self):
        self.nothing_staged()
        dry_run = self.git("commit", "--dry-run", "--untracked-files=no",
                           check=False)
        self.assertEqual(dry_run.returncode, 1)
        term = self.start([], self.work, {})
        self.assertEqual(term.exit_status(), 1)
        self.assertEqual(term.screen(), dry_run.stdout.decode().strip()
                         .expandtabs().splitlines())


if __name__ == "__main__":
    unittest.main()
