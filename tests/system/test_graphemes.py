"""What a reader takes for one character, rows and candidates at a real
terminal (tmux), with the real git in a throw-away repository: emoji edited
whole, Up and Down by the rows of a wrapped answer, and Tab that reaches every
scope of the history.

Each case is checked in the commit git records, and on the screen where the
terminal's drawing of it is not in doubt (tmux draws some emoji sequences in
other widths than others do).
"""

import os
import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal
from test_paste import layout

COLUMNS = 100

FAMILY = "\U0001F468\u200D\U0001F469\u200D\U0001F467"
CHINA = "\U0001F1E8\U0001F1F3"
THUMB = "\U0001F44D\U0001F3FD"
HEART = "\u2764\uFE0F"


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class GraphemeTest(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository()
        self.stage_file()

    def git(self, *args) -> bytes:
        return self.run_git(*args).stdout

    def head(self) -> str:
        """HEAD's message as recorded."""
        return self.git("cat-file", "commit", "HEAD").split(b"\n\n", 1)[1].decode()

    def start(self) -> Terminal:
        self.term = Terminal(self.sandbox, width=COLUMNS, env=self.env,
                             setup=f"cd {self.work}")
        self.addCleanup(self.term.close)
        return self.term

    def wait_for_answer(self, prompt: str, text: str):
        rows = layout(prompt, text, COLUMNS)
        self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                  f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()

    def answer(self, prompt: str, text: str):
        self.wait_for_answer(prompt, "")
        self.term.type(text)

    def finish(self, *answers: str):
        """Answers the last questions, as many as `answers`."""
        prompts = (P_BODY, P_BREAKING, P_CLOSES)[-len(answers):]
        for prompt, text in zip(prompts, answers):
            self.answer(prompt, text)
        self.assertEqual(self.term.exit_status(), 0)

    def test_left_and_backspace_take_emoji_whole(self):
        self.start()
        self.answer(P_TYPE, "feat")
        self.answer(P_SCOPE, "ui")
        self.wait_for_answer(P_SUBJECT, "")
        self.term.text("x" + FAMILY + CHINA + THUMB + HEART + "y")
        # Before the heart, the skin-toned thumb deleted; before the flag,
        # the family deleted.
        self.term.keys("Left", "Left", "BSpace", "Left", "BSpace")
        self.term.text("z")
        self.term.key("Enter")
        self.finish("", "", "")
        self.assertEqual(self.head(), f"feat(ui): xz{CHINA}{HEART}y\n")

    def test_up_on_the_second_row_of_a_wrapped_description_moves_up_a_row(self):
        self.start()
        self.answer(P_TYPE, "feat")
        self.answer(P_SCOPE, "ui")
        self.answer(P_SUBJECT, "主题行")
        self.wait_for_answer(P_BODY, "")
        body = "0123456789" * 15  # two rows, the second the longer
        self.term.text(body)
        self.wait_for_answer(P_BODY, body)
        column, row = self.term.cursor()
        self.assertGreater(column, support.columns(P_BODY))
        self.term.key("Up")
        # The cursor goes up a row and keeps its column; what is typed goes
        # there.
        self.term.wait_for_screen(
            lambda _: self.term.cursor() == (column, row - 1), "the cursor a row up")
        self.term.text("X")
        at = column - support.columns(P_BODY)
        self.wait_for_answer(P_BODY, body[:at] + "X" + body[at:])
        self.term.key("Enter")
        self.finish("", "")
        self.assertEqual(self.head(),
                         f"feat(ui): 主题行\n\n{body[:at]}X{body[at:]}\n")

    def test_tab_in_the_header_lists_but_never_types_a_tab(self):
        self.start()
        # Keys that come in one read draw what they would one by one: the
        # row above the list shows the "f" typed with the Tabs.
        self.wait_for_answer(P_TYPE, "")
        self.term.send_bytes(b"f\t\t")
        self.wait_for_answer(P_TYPE, "f")
        lines = self.term.screen()
        self.assertEqual(lines[-3:], [P_TYPE + "f", "feat  fix", P_TYPE + "f"])
        self.term.type("eat")
        # Where nothing completes, Tab changes nothing.
        self.wait_for_answer(P_SCOPE, "")
        self.term.text("x")
        self.term.key("Tab")
        self.term.text("y")
        self.wait_for_answer(P_SCOPE, "xy")
        self.term.key("Enter")
        self.answer(P_SUBJECT, "z")
        self.finish("", "", "")
        self.assertEqual(self.head(), "feat(xy): z\n")

    def test_tab_puts_every_scope_of_the_history_into_the_answer(self):
        wide = "w" * 42
        scopes = [f"s{i:02}" for i in range(59)] + [wide]
        for scope in scopes:
            self.git("commit", "-q", "--allow-empty", "-m", f"feat({scope}): x")
        with open(os.path.join(self.work, "file"), "a") as f:
            f.write("y\n")
        self.git("add", "file")
        self.start()
        self.answer(P_TYPE, "feat")
        self.wait_for_answer(P_SCOPE, "")
        self.term.keys("Tab", "Tab")
        self.term.wait_for_screen(lambda l: "+" in "".join(l) or wide in "".join(l[:-1]),
                                  "the list of scopes")
        self.term.wait_until_reading()
        listed = self.term.screen()
        scrolled = self.term.history_size()
        seen = []
        for _ in scopes:
            self.term.key("Tab")
            self.term.wait_for_screen(
                lambda l: l[-1].startswith(P_SCOPE.rstrip(" "))
                and l[-1][len(P_SCOPE):] not in seen[-1:] + [""],
                "the next scope")
            self.term.wait_until_reading()
            seen.append(self.term.screen()[-1][len(P_SCOPE):])
        self.assertEqual(sorted(seen), sorted(scopes))
        # Each choice is marked in the list shown, not in a list of its own.
        self.assertEqual(self.term.history_size(), scrolled)
        self.assertEqual(self.term.screen()[:-1], listed[:-1])
        # Around the list and back: Shift-Tab puts the one before.
        self.term.key("Tab")
        self.wait_for_answer(P_SCOPE, seen[0])
        self.term.key("BTab")
        self.wait_for_answer(P_SCOPE, seen[-1])
        self.term.key("Enter")
        self.answer(P_SUBJECT, "y")
        self.finish("", "", "")
        self.assertEqual(self.head(), f"feat({seen[-1]}): y\n")


if __name__ == "__main__":
    unittest.main()
