"""The read-only git runs with the real git in a throw-away repository: the
message of HEAD read back into the six answers, and the scopes of recent
history. The program uses them only at a terminal, so a small probe built
beside the tests (COMMITFORM_GIT_READ_PROBE) prints what they read."""

import os
import shutil
import subprocess
import unittest

from helpers import E2ETest, real_git_repository, answers

GIT = shutil.which("git")
TYPES = ["feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"]


def probe_binary() -> str:
    path = os.environ.get("COMMITFORM_GIT_READ_PROBE")
    if not path:
        raise AssertionError(
            "COMMITFORM_GIT_READ_PROBE must name the built git_read_probe")
    return path


def layout(type_, scope, subject, body="", breaking="", closes="") -> bytes:
    """The message commitform lays out from six answers ("" is absent)."""
    message = f"{type_}({scope}): {subject}\n\n"
    if body:
        message += body + "\n\n"
    if breaking:
        message += "BREAKING CHANGE: " + breaking + "\n\n"
    if closes:
        message += "Closes fix " + closes
    return message.encode()


@unittest.skipIf(GIT is None, "git is not installed")
class GitReadTest(E2ETest):
    def setUp(self):
        self.box = self.sandbox()
        self.env = real_git_repository(
            self.box, GIT, GIT_CEILING_DIRECTORIES=self.box.root)
        self.files = 0

    def git(self, *args, stdin=b"") -> bytes:
        return subprocess.run([GIT, *args], cwd=self.box.work, env=self.env,
                              input=stdin, capture_output=True,
                              check=True).stdout

    def stage(self):
        """Stages a change, so that there is something to commit."""
        self.files += 1
        name = f"f{self.files}.txt"
        with open(os.path.join(self.box.work, name), "w") as f:
            f.write(f"{self.files}\n")
        self.git("add", name)

    def commit_file(self, message: bytes, *options):
        """Commits `message` as commitform hands it to git."""
        path = os.path.join(self.box.root, "message")
        with open(path, "wb") as f:
            f.write(message)
        self.stage()
        self.git("commit", "-q", *options, "-F", path)

    def probe(self, what, env=None, cwd=None) -> subprocess.CompletedProcess:
        return subprocess.run([probe_binary(), what], cwd=cwd or self.box.work,
                              env=env or self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)

    def read_answers(self):
        done = self.probe("answers")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return [a.decode() for a in done.stdout.split(b"\0")[:-1]]

    def read_scopes(self):
        done = self.probe("scopes")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return done.stdout.decode().splitlines()

    def head_message(self) -> bytes:
        """HEAD's message as git keeps it."""
        raw = self.git("cat-file", "commit", "HEAD")
        return raw[raw.index(b"\n\n") + 2:]

    def assert_nothing_read(self, env=None, cwd=None):
        message = self.probe("message", env, cwd)
        self.assertEqual((message.returncode, message.stdout, message.stderr),
                         (1, b"", b""))
        scopes = self.probe("scopes", env, cwd)
        self.assertEqual((scopes.returncode, scopes.stdout, scopes.stderr),
                         (0, b"", b""))

    def test_commitform_commits_come_back_and_amend_to_the_same(self):
        # Piped answers, then the answers expected back.
        cases = [
            (("feat", "core", "add a", "why  it helps", "", "12"),
             ["feat", "core", "add a", "why  it helps", "", "12"]),
            (("3", "readme", "typo", "", "", ""),
             ["docs", "readme", "typo", "", "", ""]),
            (("fix", "登录", "修复登录超时问题，影响注册流程。", "另见文档「说明」",
              "接口改名", "第7号"),
             ["fix", "登录", "修复登录超时问题，影响注册流程。", "另见文档「说明」",
              "接口改名", "第7号"]),
            (("8", "a(b)", "Init(): check: (x)", "%s \\n", "BREAKING CHANGE: x",
              "fix #1"),
             ["chore", "a(b)", "Init(): check: (x)", "%s \\n",
              "BREAKING CHANGE: x", "fix #1"]),
        ]
        for piped, expected in cases:
            with self.subTest(piped=piped):
                self.stage()
                result = self.box.run([], answers(*piped), env=self.env)
                self.assertEqual((result.stderr, result.status), (b"", 0))
                message = self.head_message()
                self.assertEqual(self.read_answers(), expected)
                # The answers read back, given again, record the same message.
                result = self.box.run(["-amend"], answers(*expected),
                                      env=self.env)
                self.assertEqual((result.stderr, result.status), (b"", 0))
                self.assertEqual(self.head_message(), message)

    def test_paragraph_answers_come_back_under_each_clean_up(self):
        records = [
            ["feat", "api", "rename", "line one\nline two\n\nthird paragraph",
             "a\nb\n\nmigrate with x()", "#1, #2"],
            ["docs", "说明", "补充", "影响注册流程。\n\n另见文档", "", ""],
            ["fix", "io", "retry", "", "Old() is gone", ""],
        ]
        for cleanup in ("", "whitespace", "strip", "verbatim", "scissors"):
            if cleanup:
                self.git("config", "commit.cleanup", cleanup)
            for record in records:
                with self.subTest(cleanup=cleanup, record=record):
                    message = layout(*record)
                    self.commit_file(message)
                    self.assertEqual(self.read_answers(), record)
                    if cleanup == "verbatim":
                        self.assertEqual(self.probe("message").stdout, message)

    def test_messages_laid_out_otherwise_keep_every_paragraph(self):
        cases = [
            (b"Merge branch 'topic'\n\n* topic:\n  fix: x\n",
             ["", "", "Merge branch 'topic'", "* topic:\n  fix: x", "", ""]),
            (b"build(deps): bump x\n\nSigned-off-by: A <a@example.org>\n",
             ["", "", "build(deps): bump x",
              "Signed-off-by: A <a@example.org>", "", ""]),
            ("feat: 新增导出\n\n说明\n\nBREAKING CHANGE: 旧接口移除\nRefs: 9\n"
             .encode(),
             ["feat", "", "新增导出", "说明", "旧接口移除\nRefs: 9", ""]),
            (b"wip\nstill wip\n\nCloses fix 3\n",
             ["", "", "wip", "still wip", "", "3"]),
        ]
        for message, expected in cases:
            with self.subTest(message=message):
                self.commit_file(message)
                self.assertEqual(self.read_answers(), expected)

    def test_commits_in_any_encoding_are_read_as_their_text(self):
        cases = [
            ("ISO-8859-1", ["fix", "café", "naïve", "", "", ""]),
            ("GB18030", ["feat", "登录", "更新文档说明", "正文", "", "7"]),
            ("GBK", ["docs", "说明", "补充", "", "接口改名", ""]),
        ]
        for encoding, record in cases:
            with self.subTest(encoding=encoding):
                message = layout(*record).decode().encode(encoding)
                self.git("config", "i18n.commitEncoding", encoding)
                self.commit_file(message)
                raw = self.git("cat-file", "commit", "HEAD")
                self.assertIn(f"\nencoding {encoding}\n".encode(), raw)
                self.assertIn(message.rstrip(b"\n"), raw)
                self.assertEqual(self.read_answers(), record)

    def test_traces_git_writes_are_not_read(self):
        self.commit_file(layout("feat", "登录", "超时", "正文", "", ""))
        expected = ["feat", "登录", "超时", "正文", "", ""]
        for trace in ("GIT_TRACE_PERFORMANCE", "GIT_TRACE"):
            with self.subTest(trace=trace):
                env = dict(self.env, **{trace: "1"})
                done = self.probe("answers", env=env)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(
                    [a.decode() for a in done.stdout.split(b"\0")[:-1]],
                    expected)
                done = self.probe("scopes", env=env)
                self.assertEqual(done.stdout.decode().splitlines(), ["登录"])

    def test_scopes_of_the_last_thousand_commits(self):
        # Oldest first: 5 commits with a scope that falls out of the window,
        # then 1000: 400 of 登录, 300 of api, 100 of readme, 100 of ui (more
        # recent than readme) and 100 without a scope, interleaved.
        subjects = ["feat(old): gone"] * 5
        pattern = (["fix(登录): n"] * 4 + ["feat(api): n"] * 3
                   + ["docs(readme): n", "chore: n"])
        subjects += pattern * 100
        subjects += ["style(ui): n"] * 100
        stream = []
        for i, subject in enumerate(subjects):
            data = subject.encode()
            stream.append(
                b"commit refs/heads/main\n"
                + f"mark :{i + 1}\n".encode()
                + f"committer A <a@example.org> {1700000000 + i} +0000\n"
                .encode()
                + f"data {len(data)}\n".encode() + data + b"\n"
                + (f"from :{i}\n".encode() if i else b""))
        self.git("fast-import", "--quiet", stdin=b"".join(stream))
        self.git("reset", "-q", "--hard", "main")
        self.assertEqual(self.read_scopes(), ["登录", "api", "ui", "readme"])

        # One more commit pushes the oldest of the window out.
        self.commit_file("test(old): back\n".encode())
        self.assertEqual(self.read_scopes(),
                         ["登录", "api", "ui", "readme", "old"])

    def test_user_configuration_changes_nothing_read(self):
        self.commit_file(layout("feat", "登录", "超时", "正文", "不兼容", "7"))
        self.commit_file(layout("fix", "ui", "修复", "", "", ""))
        expected_answers = self.read_answers()
        expected_scopes = self.read_scopes()
        self.assertEqual(expected_answers, ["fix", "ui", "修复", "", "", ""])
        self.assertEqual(expected_scopes, ["ui", "登录"])

        pager_ran = os.path.join(self.box.root, "pager-ran")
        for key, value in [
                ("core.pager", f"touch {pager_ran}; cat"),
                ("pager.log", "true"), ("pager.cat-file", "true"),
                ("color.ui", "always"), ("log.decorate", "full"),
                ("format.pretty", "format:%H"), ("log.abbrevCommit", "true"),
                ("i18n.logOutputEncoding", "GB18030"),
                ("core.quotePath", "true"), ("notes.displayRef", "*")]:
            self.git("config", key, value)
        self.git("notes", "add", "-m", "a note")
        # A branch and a tag named HEAD: git warns of them on every read.
        head = self.git("rev-parse", "HEAD").strip().decode()
        self.git("update-ref", "refs/heads/HEAD", head + "~1")
        self.git("update-ref", "refs/tags/HEAD", head + "~1")
        self.assertEqual(self.read_answers(), expected_answers)
        self.assertEqual(self.read_scopes(), expected_scopes)
        self.assertFalse(os.path.exists(pager_ran))

    def test_signed_commits_are_read_without_checking_them(self):
        # A commit with a signature header (one of its lines empty), made by
        # hand; the signature is never checked: checking is slow, prints and
        # may ask for a key.
        gpg_ran = os.path.join(self.box.root, "gpg-ran")
        gpg = os.path.join(self.box.root, "gpg")
        with open(gpg, "w") as f:
            f.write(f"#!/bin/sh\ntouch {gpg_ran}\necho 'gpg: feat(gpg): x'\n"
                    "exit 1\n")
        os.chmod(gpg, 0o755)
        self.git("config", "gpg.program", gpg)
        self.git("config", "log.showSignature", "true")
        self.commit_file(b"base\n")
        tree = self.git("rev-parse", "HEAD^{tree}").strip().decode()
        parent = self.git("rev-parse", "HEAD").strip().decode()
        obj = (f"tree {tree}\nparent {parent}\n"
               "author A <a@example.org> 1700000000 +0000\n"
               "committer A <a@example.org> 1700000000 +0000\n"
               "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAd\n"
               " -----END PGP SIGNATURE-----\n\n").encode() + layout(
                   "perf", "db", "索引", "正文", "", "")
        oid = self.git("hash-object", "-t", "commit", "-w", "--stdin",
                       stdin=obj).strip().decode()
        self.git("update-ref", "HEAD", oid)
        self.assertEqual(self.read_answers(),
                         ["perf", "db", "索引", "正文", "", ""])
        self.assertEqual(self.read_scopes(), ["db"])
        self.assertFalse(os.path.exists(gpg_ran))

    def test_nothing_is_read_without_a_commit(self):
        self.assert_nothing_read()

    def test_nothing_is_read_outside_a_repository(self):
        elsewhere = os.path.join(self.box.root, "elsewhere")
        os.mkdir(elsewhere)
        self.assert_nothing_read(cwd=elsewhere)

    def test_nothing_is_read_when_git_is_missing_or_refused(self):
        self.commit_file(layout("feat", "x", "y"))
        self.assert_nothing_read(env=dict(self.env, PATH="/nonexistent"))
        # git found only through the working directory is never run.
        os.symlink(GIT, os.path.join(self.box.work, "git"))
        self.assert_nothing_read(env=dict(self.env, PATH=":/usr/bin:/bin"))


if __name__ == "__main__":
    unittest.main()
