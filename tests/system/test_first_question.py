"""The first question comes at once, whatever git's check costs, at a real
terminal (tmux) with the real git: the check runs beside the first question
and its answer waits for it; when git says no, git's words take the menu's
place. Keys typed before the menu are the first answer's, not the
terminal's. Another git holding the index's lock for a moment is waited
out, by the check and by the commit.

A `git` in front of PATH runs the real one, but holds the check's dry run
(and, where a test asks, the read before the menu) until the test lets it
go, so that what happens meanwhile is seen.
"""

import os
import shutil
import subprocess
import threading
import time
import unittest

import support
from support import (MENU_LINES, P_BODY, P_BREAKING, P_CLOSES, P_SCOPE,
                     P_SUBJECT, P_TYPE)
from terminal import Terminal

COLUMNS = 100
LATER = [P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]

HELD_GIT = """#!/bin/sh
case " $* " in
  *" --dry-run "*) hold=check ;;
  *" rev-parse "*" --verify "*) hold=starts ;;
  *) hold= ;;
esac
if [ -n "$hold" ] && [ -e "$LOG/hold-$hold" ]; then
  : > "$LOG/held-$hold"
  while [ ! -e "$LOG/go-$hold" ]; do sleep 0.01; done
fi
exec {git} "$@"
"""


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class FirstQuestionTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository(init=False)
        self.env["GIT_CEILING_DIRECTORIES"] = self.sandbox.root
        git = os.path.join(self.sandbox.bin, "git")
        with open(git, "w") as f:
            f.write(HELD_GIT.format(git=support.REAL_GIT))
        os.chmod(git, 0o755)
        self.elsewhere = os.path.join(self.sandbox.root, "elsewhere")
        os.mkdir(self.elsewhere)

    def git(self, *args, cwd=None, check=True):
        return self.run_git(*args, cwd=cwd, check=check,
                            errors_in_output=True)

    def write(self, name, text):
        with open(os.path.join(self.work, name), "w") as f:
            f.write(text)

    def commit(self, name, text, message):
        self.write(name, text)
        self.git("add", name)
        self.git("commit", "-q", "-m", message)

    def fresh(self):
        shutil.rmtree(self.work)
        os.mkdir(self.work)
        for name in os.listdir(self.sandbox.log):
            os.remove(os.path.join(self.sandbox.log, name))

    def init(self):
        self.git("init", "-q", "-b", "main")
        self.git("config", "commit.gpgsign", "false")

    def staged(self):
        self.init()
        self.commit("a", "1\n", "base")
        self.write("a", "2\n")
        self.git("add", "a")

    def hold(self, what):
        open(self.sandbox.log_path("hold-" + what), "w").close()

    def let_go(self, what):
        open(self.sandbox.log_path("go-" + what), "w").close()

    def held(self, what) -> bool:
        return os.path.exists(self.sandbox.log_path("held-" + what))

    def start(self, *options, cwd=None, env=None) -> Terminal:
        for left in ("status", "pid", "tmux.sock"):
            path = os.path.join(self.sandbox.root, left)
            if os.path.exists(path):
                os.remove(path)
        variables = dict(self.env, PATH=self.sandbox.bin + ":" + self.env["PATH"])
        variables.update(env or {})
        term = Terminal(self.sandbox, width=COLUMNS, env=variables,
                        setup=f"cd {cwd or self.work}", args=options)
        self.addCleanup(term.close)
        return term

    def menu_and_prompt(self, answer=""):
        return [line.expandtabs() for line in MENU_LINES] + [
            (P_TYPE + answer).rstrip()]

    def wait_for_first_question(self, term):
        """The menu and the first prompt drawn; the editor waits for git
        as well as for keys then, which keys typed now do not depend on."""
        term.wait_for_screen(lambda l: l == self.menu_and_prompt(),
                             "the first question")

    def answer_the_rest(self, term, answers=("check", "可以提交", "", "", ""),
                        prompts=LATER):
        for prompt, answer in zip(prompts, answers):
            term.wait_for_screen(lambda l, p=prompt: l and l[-1] == p.rstrip(),
                                 repr(prompt))
            term.wait_until_reading()
            term.type(answer)

    def subject(self) -> str:
        return self.git("log", "-1", "--format=%s").stdout.decode().strip()

    def test_the_first_question_comes_before_a_slow_check_and_waits_for_it(self):
        self.staged()
        self.hold("check")
        term = self.start()
        # The menu and the prompt, and nothing else, while git still checks.
        self.wait_for_first_question(term)
        support.wait_until(lambda: self.held("check"), "the check to start")
        self.assertEqual(term.screen(), self.menu_and_prompt())
        # An Enter before the verdict waits for it, with the keys after it.
        term.text("2")
        term.key("Enter")
        term.text("ui")
        time.sleep(0.3)
        self.assertEqual(term.screen(), self.menu_and_prompt("2"))
        self.let_go("check")
        term.wait_for_screen(lambda l: l[-1] == (P_SCOPE + "ui").rstrip(),
                             "the scope question with the keys typed after")
        term.key("Enter")
        self.answer_the_rest(term, ["修复", "", "", ""], LATER[1:])
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(self.subject(), "fix(ui): 修复")

    def test_a_refusal_takes_the_menus_place_also_after_keys_were_typed(self):
        def unmerged():
            self.init()
            self.commit("a", "1\n", "base")
            self.git("checkout", "-q", "-b", "topic")
            self.commit("a", "topic\n", "topic")
            self.git("checkout", "-q", "main")
            self.commit("a", "main\n", "main")
            self.git("merge", "-q", "topic", check=False)

        def no_identity():
            self.staged()
            self.git("config", "user.useConfigOnly", "true")

        def nothing_staged():
            self.staged()
            self.git("commit", "-q", "-m", "all of it")

        nobody = {k: None for k in ("GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL",
                                    "GIT_COMMITTER_NAME",
                                    "GIT_COMMITTER_EMAIL")}
        # (name, preparation, options, where, environment, git commit's
        # command line for the words)
        cases = [
            ("unmerged files", unmerged, [], None, {}, ["commit", "-m", "x"]),
            ("no identity", no_identity, [], None, nobody,
             ["commit", "-m", "x"]),
            ("nothing staged", nothing_staged, [], None, {},
             ["commit", "--dry-run", "--untracked-files=no"]),
            ("not a repository", lambda: None, [], self.elsewhere, {},
             ["commit", "-m", "x"]),
            ("amend without a commit", self.init, ["-amend"], None, {},
             ["commit", "--amend", "-m", "x"]),
        ]
        for name, prepare, options, cwd, env, says in cases:
            for keys in ("", "fe"):
                with self.subTest(name, keys=keys):
                    self.fresh()
                    prepare()
                    # git's words, from a copy where nothing is recorded.
                    copy = os.path.join(self.sandbox.root, "copy")
                    shutil.rmtree(copy, ignore_errors=True)
                    shutil.copytree(self.work, copy, symlinks=True)
                    expected = subprocess.run(
                        [support.REAL_GIT, *says],
                        cwd=copy if cwd is None else cwd,
                        env={k: v for k, v in {
                            **self.sandbox.env(), **self.env, **env}.items()
                            if v is not None},
                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT)
                    shutil.rmtree(copy)
                    self.assertNotEqual(expected.returncode, 0)
                    words = expected.stdout.decode().strip().expandtabs() \
                        .splitlines()

                    self.hold("check")
                    term = self.start(*options, cwd=cwd, env=env)
                    self.wait_for_first_question(term)
                    if keys:
                        term.text(keys)
                        term.key("Enter")
                    support.wait_until(lambda: self.held("check"),
                                       "the check to start")
                    self.let_go("check")
                    self.assertEqual(term.exit_status(), expected.returncode)
                    self.assertEqual(term.screen(), words)
                    term.close()

    def test_keys_typed_before_the_menu_are_the_first_answers(self):
        self.staged()
        self.hold("starts")
        term = self.start()
        support.wait_until(lambda: self.held("starts"),
                           "the read before the menu to start")
        # Text the user takes back with Ctrl-U, a pasted piece, typed text:
        # none of it is the terminal's to echo or edit.
        term.send_bytes(b"xy\x15")
        term.send_bytes(b"\x1b[200~fe\x1b[201~")
        term.text("at")
        time.sleep(0.2)
        self.assertEqual(term.screen(), [])
        self.let_go("starts")
        shown = term.wait_for_screen(
            lambda l: l and l[-1] == (P_TYPE + "feat").rstrip(),
            "the typed-ahead answer")
        self.assertEqual(shown, self.menu_and_prompt("feat"))
        term.key("Enter")
        self.answer_the_rest(term)
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(self.subject(), "feat(check): 可以提交")

    # Another git's lock.

    def lock(self) -> str:
        return self.git("rev-parse", "--path-format=absolute", "--git-path",
                        "index").stdout.decode().strip() + ".lock"

    def take_lock_for(self, seconds):
        lock = self.lock()
        with open(lock, "x"):
            pass
        timer = threading.Timer(seconds, os.remove, [lock])
        timer.start()
        self.addCleanup(timer.cancel)
        return timer

    def assert_still_running(self, term):
        """The run waits for the lock to go: half a second on, well within
        its patience, it has not ended."""
        time.sleep(0.5)
        self.assertFalse(os.path.exists(term.status_file),
                         "ended at once, without waiting for the lock")

    def test_a_lock_held_for_a_moment_during_the_check_is_waited_out(self):
        self.staged()
        self.take_lock_for(0.3)
        term = self.start()
        term.wait_for_prompt(P_TYPE)
        term.type("chore")
        self.answer_the_rest(term)
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(self.subject(), "chore(check): 可以提交")
        self.assertFalse(any("index.lock" in line for line in term.screen()))

    def test_a_lock_held_for_a_moment_during_the_commit_is_waited_out(self):
        self.staged()
        term = self.start()
        term.wait_for_prompt(P_TYPE)
        term.type("chore")
        self.answer_the_rest(term, ["check", "可以提交", "", ""])
        term.wait_for_screen(lambda l: l[-1] == P_CLOSES.rstrip(),
                             "the last question")
        term.wait_until_reading()
        self.take_lock_for(0.3)
        term.type("")
        self.assertEqual(term.exit_status(), 0)
        self.assertEqual(self.subject(), "chore(check): 可以提交")
        self.assertFalse(any("index.lock" in line for line in term.screen()))

    def test_a_lock_that_stays_ends_the_run_with_gits_words(self):
        self.staged()
        lock = self.lock()
        open(lock, "x").close()
        dry_run = self.git("commit", "--dry-run", "--no-verify",
                           "--untracked-files=no", check=False)
        self.assertEqual(dry_run.returncode, 128)
        term = self.start()
        self.assert_still_running(term)
        self.assertEqual(term.exit_status(), 128)
        self.assertEqual(term.screen(), dry_run.stdout.decode().strip()
                         .splitlines())
        # And where it comes only for the commit, after the answers.
        os.remove(lock)
        term.close()
        term = self.start()
        term.wait_for_prompt(P_TYPE)
        term.type("chore")
        self.answer_the_rest(term, ["check", "可以提交", "", ""])
        term.wait_for_screen(lambda l: l[-1] == P_CLOSES.rstrip(),
                             "the last question")
        term.wait_until_reading()
        open(lock, "x").close()
        term.type("")
        self.assert_still_running(term)
        self.assertEqual(term.exit_status(), 128)
        words = dry_run.stdout.decode().strip().splitlines()
        screen = term.screen()
        at = screen.index(words[0])
        self.assertEqual(screen[at:at + len(words)], words)
        # Shown once, for the last try.
        self.assertEqual(screen.count(words[0]), 1)
        self.assertEqual(self.subject(), "base")


if __name__ == "__main__":
    unittest.main()
