"""Runs with the real git in a throw-away repository."""

import os
import shutil
import subprocess
import unittest

from helpers import (LF, QUESTIONS, E2ETest, answers, binary,
                     real_git_repository)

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

    def test_comment_lines_are_kept_whatever_the_configuration(self):
        # (settings, a body that starts with what git would take for a
        # comment under them)
        cases = [
            ([("commit.cleanup", "strip")], "#123 引入的回归"),
            ([("commit.cleanup", "scissors")], "#123 引入的回归"),
            ([("commit.cleanup", "strip"), ("core.commentChar", ";")],
             "; 分号开头"),
        ]
        for n, (settings, body) in enumerate(cases):
            with self.subTest(settings=settings):
                for key, value in settings:
                    self.git("config", key, value)
                self.stage("a.txt", f"{n}\n")
                result = self.run_commitform(
                    [], answers("fix", "登录", "超时", body, "", "#7"))
                self.assertEqual((result.stderr, result.status), (b"", 0))
                self.assertEqual(
                    self.last_message(),
                    f"fix(登录): 超时\n\n{body}\n\nCloses fix #7".encode())
                for key, _ in settings:
                    self.git("config", "--unset", key)

    def test_any_commit_encoding_records_the_confirmed_text(self):
        subject = "更新文档说明 😀"
        expected = f"fix(登录): {subject}\n\n正文".encode()
        for encoding in ("GBK", "GB18030", "ISO-8859-1"):
            with self.subTest(encoding=encoding):
                self.git("config", "i18n.commitEncoding", encoding)
                self.stage("a.txt", encoding)
                result = self.run_commitform(
                    [], answers("fix", "登录", subject, "正文", "", ""))
                self.assertEqual((result.stderr, result.status), (b"", 0))
                # Read back in any output encoding, the text is the same.
                for output, codec in (("UTF-8", "utf-8"),
                                      ("GB18030", "gb18030")):
                    shown = self.git("-c", f"i18n.logOutputEncoding={output}",
                                     "log", "-1", "--format=%B").stdout
                    self.assertEqual(shown.rstrip(b"\n"),
                                     expected.decode().encode(codec))
                raw = self.git("cat-file", "commit", "HEAD").stdout
                self.assertNotIn(b"\nencoding ", raw.split(b"\n\n")[0])

    def test_users_own_environment_settings_still_reach_git(self):
        hooks = os.path.join(self.box.root, "hooks")
        os.mkdir(hooks)
        ran = os.path.join(self.box.root, "hook-ran")
        with open(os.path.join(hooks, "commit-msg"), "w") as f:
            f.write(f"#!/bin/sh\ntouch '{ran}'\n")
        os.chmod(os.path.join(hooks, "commit-msg"), 0o755)
        env = dict(self.env, GIT_CONFIG_COUNT="2",
                   GIT_CONFIG_KEY_0="core.hooksPath", GIT_CONFIG_VALUE_0=hooks,
                   GIT_CONFIG_KEY_1="commit.cleanup",
                   GIT_CONFIG_VALUE_1="strip")
        self.stage("a.txt", "one\n")
        result = self.box.run([], answers("feat", "x", "y", "#1 行", "", ""),
                              env=env)
        self.assertEqual((result.stderr, result.status), (b"", 0))
        self.assertTrue(os.path.exists(ran), "the user's hooksPath was lost")
        self.assertEqual(self.last_message(), "feat(x): y\n\n#1 行".encode())

    def test_commits_settings_win_wherever_the_users_reach_git(self):
        """commit.cleanup=strip and i18n.commitEncoding=GBK would drop the
        confirmed `#` line and record UTF-8 bytes as GBK: the commit's own
        settings win wherever the user's come from, and the user's other
        settings (a hooks directory) still reach git."""
        hooks = os.path.join(self.box.root, "hooks")
        os.mkdir(hooks)
        ran = os.path.join(self.box.root, "hook-ran")
        with open(os.path.join(hooks, "commit-msg"), "w") as f:
            f.write(f"#!/bin/sh\ntouch '{ran}'\n")
        os.chmod(os.path.join(hooks, "commit-msg"), 0o755)
        included = os.path.join(self.box.root, "included")
        with open(included, "w") as f:
            f.write("[commit]\n\tcleanup = strip\n"
                    "[i18n]\n\tcommitEncoding = GBK\n")
        # Both files reach the settings only through an include.
        system = os.path.join(self.box.root, "system-config")
        with open(system, "w") as f:
            f.write(f"[include]\n\tpath = {included}\n")
        with open(os.path.join(self.env["HOME"], ".gitconfig"), "w") as f:
            f.write(f"[include]\n\tpath = {included}\n")
        self.git("config", "alias.cf", "!" + binary())
        entries = {"GIT_CONFIG_KEY_0": "commit.cleanup",
                   "GIT_CONFIG_VALUE_0": "strip",
                   "GIT_CONFIG_KEY_1": "i18n.commitEncoding",
                   "GIT_CONFIG_VALUE_1": "GBK",
                   "GIT_CONFIG_KEY_2": "core.hooksPath",
                   "GIT_CONFIG_VALUE_2": hooks}
        files = {"GIT_CONFIG_SYSTEM": system, "GIT_CONFIG_NOSYSTEM": "0"}
        # (name, `git -c` options to run commitform under, as an alias,
        # or None to run it directly; environment; whether the hook runs)
        cases = [
            ("system and global files through includes", None, files, False),
            ("git -c", ["-c", "commit.cleanup=strip",
                        "-c", "i18n.commitEncoding=GBK",
                        "-c", f"core.hooksPath={hooks}"], {}, True),
            ("git -c after files", ["-c", "commit.cleanup=strip"], files,
             False),
            ("GIT_CONFIG_PARAMETERS as older git writes it", None,
             {"GIT_CONFIG_PARAMETERS":
              f"'commit.cleanup=strip' 'i18n.commitencoding=GBK' "
              f"'core.hooksPath={hooks}'"}, True),
            ("GIT_CONFIG_PARAMETERS ending in a setting without value", None,
             {"GIT_CONFIG_PARAMETERS": "'commit.cleanup'='strip' "
              "'i18n.commitEncoding'='GBK' 'commit.verbose'="}, False),
        ]
        # Every count git reads: signs and white space before the digits.
        for count in (" 3", "\t3", "+3", "03", " +3"):
            cases.append((f"GIT_CONFIG_COUNT={count!r}", None,
                          dict(entries, GIT_CONFIG_COUNT=count), True))
        for count in ("-0", "+0", " 0", "00"):
            cases.append((f"GIT_CONFIG_COUNT={count!r} after files", None,
                          dict(files, **entries, GIT_CONFIG_COUNT=count),
                          False))
        body = "#123 引入的回归"
        expected = f"fix(登录): 超时\n\n{body}\n\nCloses fix #7\n".encode()
        for n, (name, options, extra, hook_runs) in enumerate(cases):
            with self.subTest(name):
                if os.path.exists(ran):
                    os.remove(ran)
                self.stage("a.txt", f"{n}\n")
                env = dict(self.env, **extra)
                stdin = answers("fix", "登录", "超时", body, "", "#7")
                if options is None:
                    result = self.box.run([], stdin, env=env)
                    status, stderr = result.status, result.stderr
                else:
                    done = subprocess.run(
                        [GIT, *options, "cf"], cwd=self.box.work, env=env,
                        input=stdin, capture_output=True, timeout=120)
                    status, stderr = done.returncode, done.stderr
                self.assertEqual((stderr, status), (b"", 0))
                raw = self.git("cat-file", "commit", "HEAD").stdout
                header, message = raw.split(b"\n\n", 1)
                self.assertNotIn(b"\nencoding ", header)
                self.assertEqual(message, expected)
                self.assertEqual(os.path.exists(ran), hook_runs)

    def test_piped_runs_write_no_record_of_a_refused_commit(self):
        hook = os.path.join(self.box.work, ".git", "hooks", "pre-commit")
        with open(hook, "w") as f:
            f.write("#!/bin/sh\necho no\nexit 1\n")
        os.chmod(hook, 0o755)
        self.stage("a.txt", "one\n")
        result = self.run_commitform([], answers("feat", "x", "y", "", "", ""))
        self.assertResult(result, QUESTIONS + b"no\n", 1)
        for name in ("COMMIT_EDITMSG", "COMMITFORM_MSG"):
            self.assertFalse(os.path.exists(
                os.path.join(self.box.work, ".git", name)), name)

    def test_piped_run_with_nothing_staged_runs_git_once(self):
        self.stage("a.txt", "one\n")
        self.git("commit", "-q", "-m", "base")
        calls = os.path.join(self.box.root, "calls")
        bin_dir = os.path.join(self.box.root, "logging-bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "git"), "w") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{calls}'\n"
                    f"exec '{GIT}' \"$@\"\n")
        os.chmod(os.path.join(bin_dir, "git"), 0o755)
        report, status = self.git_commit_directly()
        result = self.box.run([], answers("8", "x", "y", "", "", ""),
                              env=dict(self.env,
                                       PATH=bin_dir + ":" + self.env["PATH"]))
        self.assertResult(result, QUESTIONS + report + LF, status)
        with open(calls) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"\Acommit -F \S+git_commit_[0-9]+\Z")


if __name__ == "__main__":
    unittest.main()
