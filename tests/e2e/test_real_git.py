"""Runs with the real git in a throw-away repository."""

import os
import shutil
import subprocess
import unittest

from helpers import LF, QUESTIONS, E2ETest, answers, real_git_repository

GIT = shutil.which("git")


@unittest.skipIf(GIT is None, "git is not installed")
class RealGitTest(E2ETest):
    def setUp(self):
        self.box = self.sandbox()
        self.env = real_git_repository(self.box, GIT)

    def git(self, *args, check=True) -> subprocess.CompletedProcess:
        return subprocess.run([GIT, *args], cwd=self.box.work, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              check=check)

    def stage(self, name, content):
        with open(os.path.join(self.box.work, name), "w") as f:
            f.write(content)
        self.git("add", name)

    def last_message(self) -> bytes:
        return self.git("log", "-1", "--format=%B").stdout.rstrip(b"\n")

    def commit_count(self) -> int:
        return int(self.git("rev-list", "--count", "HEAD").stdout)

    def run_commitform(self, args, stdin):
        return self.box.run(args, stdin, env=self.env)

    def git_commit_directly(self, *options):
        """What git itself says and returns for a commit of the same state."""
        message = os.path.join(self.box.root, "direct-message")
        with open(message, "w") as f:
            f.write("chore(x): y\n\n")
        done = subprocess.run([GIT, "commit", *options, "-F", message],
                              cwd=self.box.work, env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        return done.stdout.strip(), done.returncode

    def test_commit_then_amend(self):
        self.stage("a.txt", "one\n")
        result = self.run_commitform(
            [], answers("feat", "core", "add a", "why  it helps", "", "12"))
        self.assertEqual((result.stderr, result.status), (b"", 0))
        self.assertTrue(result.stdout.startswith(QUESTIONS), result.stdout)
        self.assertRegex(
            result.stdout[len(QUESTIONS):].decode(),
            r"\A\[main \(root-commit\) [0-9a-f]+\] feat\(core\): add a\n"
            r" 1 file changed, 1 insertion\(\+\)\n"
            r" create mode 100644 a\.txt\n\Z")
        self.assertEqual(self.last_message(),
                         b"feat(core): add a\n\nwhy  it helps\n\nCloses fix 12")
        self.assertEqual(self.commit_count(), 1)

        self.stage("a.txt", "two\n")
        result = self.run_commitform(
            ["-amend"], answers("2", "core", "fix a", "", "old a gone", ""))
        self.assertEqual((result.stderr, result.status), (b"", 0))
        self.assertRegex(result.stdout[len(QUESTIONS):].decode(),
                         r"\A\[main [0-9a-f]+\] fix\(core\): fix a\n")
        self.assertEqual(self.last_message(),
                         b"fix(core): fix a\n\nBREAKING CHANGE: old a gone")
        self.assertEqual(self.commit_count(), 1)
        self.assertEqual(self.git("show", "HEAD:a.txt").stdout, b"two\n")

    def test_refused_commit_gives_gits_report_and_status(self):
        self.stage("a.txt", "one\n")
        self.git("commit", "-q", "-m", "base")
        self.git("config", "gpg.program", "false")
        # (file to stage, options) -> what the report must say, git's status
        # when it is known.
        cases = [
            (None, [], b"nothing to commit, working tree clean", 1),
            ("b.txt", ["-S"], b"gpg", None),
        ]
        for staged, options, said, known_status in cases:
            with self.subTest(options=options):
                if staged:
                    self.stage(staged, "new\n")
                # The same commit made directly gives git's own report.
                report, status = self.git_commit_directly(*options)
                self.assertIn(said, report)
                if known_status is not None:
                    self.assertEqual(status, known_status, report)
                self.assertNotEqual(status, 0, report)
                result = self.run_commitform(options,
                                             answers("8", "x", "y", "", "", ""))
                self.assertResult(result, QUESTIONS + report + LF, status)
                self.assertEqual(self.last_message(), b"base")
                self.assertEqual(self.commit_count(), 1)

if __name__ == "__main__":
    unittest.main()
