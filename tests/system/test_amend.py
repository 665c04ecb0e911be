"""Answers that start from what the repository knows, at a real terminal
(tmux) with the real git in a throw-away repository: -amend starts each
answer from the commit being amended, and Tab completes the type names and
the scopes of the repository's history, listing them on a second Tab.

Each case is checked on the screen and in the commit git records; a piped
run is checked to run git only once.
"""

import os
import subprocess
import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal
from test_paste import layout

COLUMNS = 100
QUESTIONS = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]

# Messages as commitform lays them out, with what each question starts from.
OWN = [
    ("fix(登录): 修复超时\n\n完整描述第一行\n第二行\n\n"
     "BREAKING CHANGE: 旧接口已删除\n\nCloses fix #12",
     ["fix", "登录", "修复超时", "完整描述第一行\n第二行", "旧接口已删除", "#12"]),
    ("docs(readme): fix a typo\n\n",
     ["docs", "readme", "fix a typo", "", "", ""]),
    ("style(ui): 对齐\n\ncol1\tcol2\n\n",
     ["style", "ui", "对齐", "col1\tcol2", "", ""]),
]


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class AmendTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository()

    def git(self, *args, input: bytes = None) -> bytes:
        return self.run_git(*args, input=input).stdout

    def stage(self):
        self.stage_file()

    def commit(self, message: str):
        self.stage()
        self.git("commit", "-q", "-F", "-", input=message.encode())

    def head(self) -> bytes:
        """HEAD's message as recorded."""
        return self.git("cat-file", "commit", "HEAD").split(b"\n\n", 1)[1]

    def start(self, *args) -> Terminal:
        self.term = Terminal(self.sandbox, width=COLUMNS, env=self.env,
                             setup=f"cd {self.work}", args=args)
        self.addCleanup(self.term.close)
        return self.term

    def wait_for_answer(self, prompt: str, text: str):
        """Waits until the screen ends with `prompt` and `text` after it and
        the editor waits there."""
        rows = layout(prompt, text, COLUMNS)
        while rows and rows[-1] == "":
            rows.pop()
        self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                  f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()

    def test_enter_at_every_question_keeps_the_message_byte_for_byte(self):
        for message, starts in OWN:
            with self.subTest(message=message):
                self.commit(message)
                recorded = self.head()
                count = self.git("rev-list", "--count", "HEAD")
                self.start("-amend")
                for prompt, text in zip(QUESTIONS, starts):
                    self.wait_for_answer(prompt, text)
                    self.term.key("Enter")
                self.assertEqual(self.term.exit_status(), 0)
                self.assertEqual(self.head(), recorded)
                self.assertEqual(self.git("rev-list", "--count", "HEAD"), count)
                self.term.close()

    def test_changing_the_short_description_changes_only_that(self):
        message, starts = OWN[0]
        self.commit(message)
        self.start("-amend")
        for prompt, text in zip(QUESTIONS, starts):
            self.wait_for_answer(prompt, text)
            if prompt == P_SUBJECT:
                self.term.keys("C-u")
                self.term.text("修复登录超时")
                self.wait_for_answer(prompt, "修复登录超时")
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head().decode(),
                         message.replace("修复超时", "修复登录超时") + "\n")

    def test_a_foreign_message_fills_the_short_and_the_full_description(self):
        self.commit("Update the guide\n\nIt said the wrong port.\nNow 8080.\n")
        self.start("-amend")
        self.wait_for_answer(P_TYPE, "")
        self.term.text("docs")
        self.term.key("Enter")
        for prompt, text in zip(QUESTIONS[1:], ["", "Update the guide",
                                                "It said the wrong port.\nNow 8080.",
                                                "", ""]):
            self.wait_for_answer(prompt, text)
            if prompt == P_SCOPE:
                self.term.text("guide")
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), b"docs(guide): Update the guide\n\n"
                         b"It said the wrong port.\nNow 8080.\n")

    def test_tab_completes_type_names_and_the_scopes_of_history(self):
        for scope in ["ui", "ui", "ui", "登录", "登录", "登录模块", "api"]:
            self.commit(f"feat({scope}): x\n")
        self.stage()
        self.start()
        steps = [
            # (question, keys, the answer then, a list shown below it)
            (P_TYPE, [("text", "f"), "Tab"], "f", None),
            (P_TYPE, ["Tab"], "f", "feat  fix"),
            (P_TYPE, [("text", "i"), "Tab"], "fix", None),
            (P_SCOPE, [("text", "登"), "Tab"], "登录", None),
            (P_SCOPE, ["Tab"], "登录", "登录  登录模块"),
            # The most used first; among the equally used, the latest.
            (P_SCOPE, ["C-u", "Tab", "Tab"], "", "ui  登录  api  登录模块"),
            (P_SCOPE, [("text", "a"), "Tab"], "api", None),
        ]
        at = None
        for prompt, keys, answer, listed in steps:
            if prompt != at:
                if at is not None:
                    self.term.key("Enter")
                self.wait_for_answer(prompt, "")
                at = prompt
            for key in keys:
                if isinstance(key, tuple):
                    self.term.text(key[1])
                else:
                    self.term.key(key)
            self.wait_for_answer(prompt, answer)
            lines = self.term.screen()
            if listed:
                self.assertEqual(lines[-2:], [listed, (prompt + answer).rstrip(" ")])
        self.term.key("Enter")
        self.wait_for_answer(P_SUBJECT, "")
        self.term.type("补全")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.wait_for_answer(prompt, "")
            self.term.type("")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), "fix(api): 补全\n".encode())

    def test_a_piped_amend_runs_git_once(self):
        self.commit("feat(ui): x\n")
        wrapper = os.path.join(self.sandbox.bin, "git")
        with open(wrapper, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> "{self.sandbox.log}/calls"\n'
                    f'exec {support.REAL_GIT} "$@"\n')
        os.chmod(wrapper, 0o755)
        env = dict(self.sandbox.env(), **self.env)
        env["PATH"] = self.sandbox.bin + ":" + env["PATH"]
        done = subprocess.run([support.binary(), "-amend"], cwd=self.work,
                              env=env, input=b"2\nui\ny\n\n\n\n",
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(self.sandbox.read_log("calls"), b"commit\n")
        self.assertEqual(self.head(), b"fix(ui): y\n")


if __name__ == "__main__":
    unittest.main()
