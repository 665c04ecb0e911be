"""Started answers and the first line's width at a real terminal (tmux), with
the real git in a throw-away repository.

An answer that starts from a text (-amend's message, a pasted header) shows
it marked, in reverse video, until the first key: Enter keeps it, a typed
character or a paste replaces it, a deleting key removes it, a cursor key
makes it ordinary text; undo brings it back. While the scope and the short
description are edited, the width of the first line as it would be recorded
stands at the right end of the prompt's row, dimmed, and in warning colours
past 50 and 72 columns.

Each case is checked on the screen, with the attributes of every character,
and in the commit git records.
"""

import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal, split_note
from test_paste import layout

COLUMNS = 100
QUESTIONS = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]

# A message as commitform lays it out, with what each question starts from:
# a short description that wraps, a full description of several lines.
LONG_SUBJECT = "修复" * 30
MESSAGE = ("fix(登录): " + LONG_SUBJECT + "\n\n完整描述第一行\n\t第二行\n\n"
           "BREAKING CHANGE: 旧接口已删除\n\nCloses fix #12")
STARTS = ["fix", "登录", LONG_SUBJECT, "完整描述第一行\n\t第二行", "旧接口已删除", "#12"]


class _AtTheTerminal(support.RealGitRepository, unittest.TestCase):
    def setUp(self):
        self.make_repository()

    def git(self, *args, input: bytes = None) -> bytes:
        return self.run_git(*args, input=input).stdout

    def head(self) -> str:
        """HEAD's message as recorded."""
        return self.git("cat-file", "commit", "HEAD").split(b"\n\n", 1)[1].decode()

    def start(self, *args, width: int = COLUMNS) -> Terminal:
        self.columns = width
        self.term = Terminal(self.sandbox, width=width, env=self.env,
                             setup=f"cd {self.work}", args=args)
        self.addCleanup(self.term.close)
        return self.term

    def wait_for_answer(self, prompt: str, text: str):
        """Waits until the screen ends with `prompt` and `text` after it and
        the editor waits there."""
        rows = layout(prompt, text, self.columns)
        while rows and rows[-1] == "":
            rows.pop()
        self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                  f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()

    def answer_styles(self, prompt: str, text: str) -> tuple:
        """The attributes of the prompt's characters and of the answer's, as
        the last rows of the screen show them (tabs drawn as spaces)."""
        rows = layout(prompt, text, self.columns)
        while rows and rows[-1] == "":
            rows.pop()
        shown = self.term.styled_screen()[-len(rows):]
        # Without the note beside the answer.
        styles = "".join(s[:len(split_note(t, s)[0])] for t, s in shown)
        length = len(prompt) if text else len(prompt.rstrip(" "))
        return styles[:length], styles[length:]

    def assert_marked(self, prompt: str, text: str, marked: bool):
        prompt_styles, text_styles = self.answer_styles(prompt, text)
        self.assertEqual(set(prompt_styles), {" "}, prompt)
        if text:
            self.assertEqual(set(text_styles), {"r" if marked else " "},
                             f"{text!r} after {prompt!r}")

    def assert_nothing_marked(self):
        for text, styles in self.term.styled_screen():
            self.assertEqual(styles.strip(" "), "", text)


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class StartedAnswerTest(_AtTheTerminal):
    def amend(self, message: str = MESSAGE):
        self.stage_file()
        self.git("commit", "-q", "-F", "-", input=message.encode())
        self.recorded = self.head()
        self.start("-amend")

    def keep(self, *prompts: str):
        """Enter at each of `prompts`, which show their starts."""
        for prompt in prompts:
            start = STARTS[QUESTIONS.index(prompt)]
            self.wait_for_answer(prompt, start)
            self.term.key("Enter")

    def test_each_start_is_marked_and_enter_keeps_it(self):
        self.amend()
        for prompt, start in zip(QUESTIONS, STARTS):
            self.wait_for_answer(prompt, start)
            # Wrapped and over several lines, every character marked.
            self.assert_marked(prompt, start, True)
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), self.recorded)
        # What stays on the screen is plain.
        self.assert_nothing_marked()

    def test_a_digit_at_a_started_type_picks_from_the_menu(self):
        self.amend()
        self.wait_for_answer(P_TYPE, "fix")
        self.term.text("3")
        self.wait_for_answer(P_TYPE, "3")
        self.assert_marked(P_TYPE, "3", False)
        self.term.key("Enter")
        self.keep(*QUESTIONS[1:])
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), self.recorded.replace("fix(", "docs(", 1))

    def test_backspace_removes_a_started_description_whole(self):
        self.amend()
        self.keep(P_TYPE, P_SCOPE, P_SUBJECT)
        self.wait_for_answer(P_BODY, STARTS[3])
        self.term.key("BSpace")
        self.wait_for_answer(P_BODY, "")
        self.term.key("Enter")
        self.keep(P_BREAKING, P_CLOSES)
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(),
                         self.recorded.replace("完整描述第一行\n\t第二行\n\n", ""))

    def test_left_then_a_letter_edits_a_started_subject(self):
        self.amend("feat(ui): 修复超时\n")
        self.wait_for_answer(P_TYPE, "feat")
        self.term.key("Enter")
        self.wait_for_answer(P_SCOPE, "ui")
        self.term.key("Enter")
        self.wait_for_answer(P_SUBJECT, "修复超时")
        self.assert_marked(P_SUBJECT, "修复超时", True)
        self.term.key("Left")
        self.term.text("了")
        self.wait_for_answer(P_SUBJECT, "修复超了时")
        self.assert_marked(P_SUBJECT, "修复超了时", False)
        self.term.key("Enter")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.wait_for_answer(prompt, "")
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), "feat(ui): 修复超了时\n")

    def test_undo_brings_a_replaced_start_back(self):
        self.amend()
        self.keep(P_TYPE)
        self.wait_for_answer(P_SCOPE, "登录")
        self.term.text("ui")
        self.wait_for_answer(P_SCOPE, "ui")
        self.term.key("C-_")
        self.wait_for_answer(P_SCOPE, "登录")
        # A suggestion again: the next key replaces it again.
        self.assert_marked(P_SCOPE, "登录", True)
        self.term.text("api")
        self.wait_for_answer(P_SCOPE, "api")
        self.term.key("Enter")
        self.keep(*QUESTIONS[2:])
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), self.recorded.replace("(登录)", "(api)", 1))

    def test_a_type_asked_again_starts_empty(self):
        self.amend()
        self.wait_for_answer(P_TYPE, "fix")
        self.term.text("bogus")
        self.wait_for_answer(P_TYPE, "bogus")
        self.term.key("Enter")
        self.term.wait_for_screen(
            lambda l: P_TYPE + "bogus" in l and l[-1] == P_TYPE.rstrip(" "),
            "the menu again, empty")
        self.wait_for_answer(P_TYPE, "")
        self.term.text("feat")
        self.term.key("Enter")
        self.keep(*QUESTIONS[1:])
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), self.recorded.replace("fix(", "feat(", 1))

    def test_a_pasted_header_fills_suggestions(self):
        self.stage_file()
        self.start()
        self.wait_for_answer(P_TYPE, "")
        self.term.paste("fix(登录): 修复超时", bracketed=True)
        self.wait_for_answer(P_TYPE, "fix")
        self.assert_marked(P_TYPE, "fix", True)
        self.term.key("Enter")
        self.wait_for_answer(P_SCOPE, "登录")
        self.assert_marked(P_SCOPE, "登录", True)
        self.term.text("ui")
        self.wait_for_answer(P_SCOPE, "ui")
        self.term.key("Enter")
        self.wait_for_answer(P_SUBJECT, "修复超时")
        self.assert_marked(P_SUBJECT, "修复超时", True)
        self.term.key("Enter")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.wait_for_answer(prompt, "")
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), "fix(ui): 修复超时\n")


@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class HeaderWidthTest(_AtTheTerminal):
    def setUp(self):
        super().setUp()
        self.stage_file()

    def type_and_wait(self, prompt: str, so_far: str, text: str) -> str:
        self.term.text(text)
        self.wait_for_answer(prompt, so_far + text)
        return so_far + text

    def note(self):
        """The note on the last row, or None."""
        notes = self.term.notes()
        rows = len(self.term.screen())
        return notes[-1][1:] if notes and notes[-1][0] == rows - 1 else None

    def test_the_width_counts_columns_and_leaves_the_screen_on_enter(self):
        self.start()
        self.wait_for_answer(P_TYPE, "")
        self.term.type("1")
        self.wait_for_answer(P_SCOPE, "")
        self.assertEqual(self.note(), ("8", "d"))  # "feat(): "
        self.type_and_wait(P_SCOPE, "", "登录")
        self.assertEqual(self.note(), ("12", "d"))  # "feat(登录): "
        # The cursor stays after the answer.
        self.assertEqual(self.term.cursor()[0], support.columns(P_SCOPE + "登录"))
        self.term.key("Enter")
        self.wait_for_answer(P_SUBJECT, "")
        self.type_and_wait(P_SUBJECT, "", "修复超时")
        # "feat(登录): 修复超时": each Chinese character two columns.
        self.assertEqual(self.note(), ("20", "d"))
        self.term.key("Enter")
        self.wait_for_answer(P_BODY, "")
        # No count is left beside the answers given.
        self.assertEqual(self.term.notes(), [])
        self.assert_nothing_marked()
        for _ in range(3):
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), "feat(登录): 修复超时\n")
        self.assertEqual(self.term.notes(), [])

    def test_past_50_and_72_columns_it_warns(self):
        self.start()
        self.wait_for_answer(P_TYPE, "")
        self.term.type("1")
        self.wait_for_answer(P_SCOPE, "")
        self.term.type("登录")
        self.wait_for_answer(P_SUBJECT, "")
        # "feat(登录): " is 12 columns.
        text = self.type_and_wait(P_SUBJECT, "", "修复" * 9 + "x")
        self.assertEqual(self.note(), ("49", "d"))
        text = self.type_and_wait(P_SUBJECT, text, "y")
        self.assertEqual(self.note(), ("50", "d"))
        text = self.type_and_wait(P_SUBJECT, text, "z")
        self.assertEqual(self.note(), ("51", "3"))
        text = self.type_and_wait(P_SUBJECT, text, "a" * 21)
        self.assertEqual(self.note(), ("72", "3"))
        text = self.type_and_wait(P_SUBJECT, text, "修")
        self.assertEqual(self.note(), ("74", "1"))
        self.term.key("BSpace")
        self.wait_for_answer(P_SUBJECT, text[:-1])
        self.assertEqual(self.note(), ("72", "3"))
        self.term.key("Enter")
        self.wait_for_answer(P_BODY, "")
        self.assertEqual(self.term.notes(), [])
        for _ in range(3):
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), f"feat(登录): {text[:-1]}\n")

    def test_a_row_too_narrow_for_it_leaves_it_out(self):
        # The prompt takes 30 of the 40 columns, "feat(ui): " 10.
        self.start(width=40)
        self.wait_for_answer(P_TYPE, "")
        self.term.type("1")
        self.wait_for_answer(P_SCOPE, "")
        self.term.type("ui")
        self.wait_for_answer(P_SUBJECT, "")
        text = self.type_and_wait(P_SUBJECT, "", "abcdef")
        self.assertEqual(self.note(), ("16", "d"))
        # One more leaves no two columns between the answer and the count.
        text = self.type_and_wait(P_SUBJECT, text, "g")
        self.assertIsNone(self.note())
        self.assertEqual(self.term.styled_screen()[-1],
                         (P_SUBJECT + text, " " * len(P_SUBJECT + text)))
        # A wrapped answer has none either.
        text = self.type_and_wait(P_SUBJECT, text, "修复登录")
        self.assertEqual(self.term.notes(), [])
        self.term.keys(*["BSpace"] * 5)
        self.wait_for_answer(P_SUBJECT, "abcdef")
        self.assertEqual(self.note(), ("16", "d"))
        self.term.key("Enter")
        for _ in range(3):
            self.term.key("Enter")
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.head(), "feat(ui): abcdef\n")
        self.assertEqual(self.term.notes(), [])


if __name__ == "__main__":
    unittest.main()
