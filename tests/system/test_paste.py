"""Pastes and paragraph answers at a real terminal (tmux, pasting as current
terminals do, marked as pastes): lines pasted into the full description, the
breaking change and the closed issues stay there; lines pasted at the first
questions answer the questions that follow, and once they reach a paragraph
answer they stay there; Alt-Enter breaks a paragraph answer by hand; a pasted
tab is kept; an answer taller than the window is edited on screen; a header
pasted at the type question fills the type, scope and short description.

Every case is checked on the screen, in the message that the fake git
receives (the real git's commit for the pasted header) and in the terminal's
settings before and after the run.
"""

import os
import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal

FAKE_GIT = 'cp "$MESSAGE" "$LOG/message"\necho recorded\n'

# Five lines copied from an issue, each drawn on a row of its own.
FIVE_LINES = ["The menu overlapped the header", "on small windows.",
              "Now it opens below the header", "and scrolls when it is too long.",
              "检查了 80 列的终端。"]


def layout(prompt: str, text: str, columns: int) -> list:
    """`prompt` and `text` as the terminal shows them: a line break starts a
    row, a row wraps at `columns` (a wide character that does not fit moves
    to the next row), a tab goes on to the next multiple of 8 columns. Rows
    without trailing blanks, as Terminal.screen() gives them."""
    rows, row, used = [], "", 0
    for c in prompt + text:
        if c == "\n":
            rows.append(row)
            row, used = "", 0
            continue
        if c == "\t":
            spaces = min(8 - used % 8, columns - used)
            row, used = row + " " * spaces, used + spaces
            continue
        w = support.columns(c)
        if used + w > columns:
            rows.append(row)
            row, used = "", 0
        row, used = row + c, used + w
    rows.append(row)
    return [r.rstrip(" ") for r in rows]


class PasteTest(unittest.TestCase):
    COLUMNS = 100

    def start(self, width: int = COLUMNS, height: int = 40) -> Terminal:
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(FAKE_GIT)
        self.term = Terminal(self.sandbox, width=width, height=height,
                             env={"TERM": "xterm-256color"})
        self.addCleanup(self.term.close)
        self.columns = width
        return self.term

    def to(self, prompt: str, answers=("1", "core", "typo")):
        """Starts a run and answers the questions before `prompt`."""
        self.start()
        for asked, answer in zip((P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING),
                                 list(answers) + ["", ""]):
            self.term.wait_for_prompt(asked)
            if asked == prompt:
                return
            self.term.type(answer)
        self.term.wait_for_prompt(prompt)

    def assert_editing(self, prompt: str, text: str, cursor: int = None):
        """The screen ends with `prompt` and `text` laid out, the cursor
        after text[:cursor] (after all of it by default), and the editor
        waits there."""
        rows = layout(prompt, text, self.columns)
        shown = list(rows)
        while shown and shown[-1] == "":
            shown.pop()  # the screen shows no empty rows at its end
        lines = self.term.wait_for_screen(
            lambda l: l[-len(shown):] == shown, f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()
        self.assertEqual(self.term.screen(), lines, "the screen changed")
        top = len(lines) - len(shown)
        before = layout(prompt, text[:cursor] + "|", self.columns)
        self.assertEqual(self.term.cursor(),
                         (support.columns(before[-1]) - 1, top + len(before) - 1))

    def finish(self, after: str):
        """Enter at the question `after`, then the rest left empty."""
        self.term.key("Enter")
        prompts = [P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]
        for prompt in prompts[prompts.index(after) + 1:]:
            self.assert_editing(prompt, "")  # wrapped in a narrow window
            self.term.type("typo" if prompt == P_SUBJECT else "")

    def assert_committed(self, message: str):
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.sandbox.read_log("message").decode(), message)
        self.assertEqual(self.term.settings("after"), self.term.settings("before"))

    def test_lines_pasted_into_a_paragraph_answer_stay_there(self):
        five = "\n".join(FIVE_LINES)
        cases = [
            # (question, pasted, answer as drawn, message after the header)
            (P_BODY, five, five, five + "\n\n"),
            (P_BODY, five.replace("\n", "\r\n") + "\r\n", five + "\n", five + "\n\n"),
            (P_BREAKING, five, five, "BREAKING CHANGE: " + five + "\n\n"),
            (P_CLOSES, "#12\n#13\n", "#12\n#13\n", "Closes fix #12\n#13"),
        ]
        for prompt, pasted, shown, message in cases:
            with self.subTest(prompt=prompt, pasted=pasted):
                self.to(prompt)
                self.term.paste(pasted, raw=True, bracketed=True)
                self.assert_editing(prompt, shown)
                self.finish(prompt)
                self.assert_committed("feat(core): typo\n\n" + message)
                self.term.close()

    def test_lines_pasted_at_a_header_question_answer_the_questions_after_it(self):
        # The header's answers are one line each; once the rest of the paste
        # reaches the full description it stays there.
        cases = [
            (P_SCOPE, ["ui", "修复布局"] + FIVE_LINES[:3]),
            (P_TYPE, ["fix", "ui", "修复布局"] + FIVE_LINES[:3]),
        ]
        for prompt, lines in cases:
            with self.subTest(prompt=prompt):
                self.to(prompt)
                self.term.paste("\n".join(lines), bracketed=True)
                body = "\n".join(FIVE_LINES[:3])
                self.assert_editing(P_BODY, body)
                screen = self.term.screen()
                start = len(screen) - 3 - 4
                self.assertEqual(screen[start:start + 4],
                                 [P_SCOPE + "ui", "", P_SUBJECT + "修复布局", ""])
                self.finish(P_BODY)
                kind = "fix" if prompt == P_TYPE else "feat"
                self.assert_committed(f"{kind}(ui): 修复布局\n\n{body}\n\n")
                self.term.close()

    def test_alt_enter_breaks_a_paragraph_answer_only(self):
        self.to(P_SCOPE)
        self.term.text("a")
        self.term.key("M-Enter")
        self.term.text("b")
        self.assert_editing(P_SCOPE, "ab")
        self.term.key("Enter")
        self.term.wait_for_prompt(P_SUBJECT)
        self.term.type("typo")
        self.term.wait_for_prompt(P_BODY)
        self.term.text("第一行")
        self.term.key("M-Enter")
        self.term.text("第二行")
        self.assert_editing(P_BODY, "第一行\n第二行")
        # Up moves to the row above, keeping the column on the screen: the
        # prompt takes the first row's first columns, so the answer's start.
        self.term.keys("Up")
        self.term.text("X")
        self.assert_editing(P_BODY, "X第一行\n第二行", len("X"))
        self.finish(P_BODY)
        self.assert_committed("feat(ab): typo\n\nX第一行\n第二行\n\n")

    def test_a_pasted_tab_is_kept_and_drawn_to_the_next_tab_stop(self):
        for prompt in (P_SCOPE, P_BODY):
            with self.subTest(prompt=prompt):
                self.to(prompt)
                self.term.paste("col1\tcol2", bracketed=True)
                self.assert_editing(prompt, "col1\tcol2")
                self.finish(prompt)
                self.assert_committed(
                    "feat(col1\tcol2): typo\n\n" if prompt == P_SCOPE
                    else "feat(core): typo\n\ncol1\tcol2\n\n")
                self.term.close()

    def test_an_answer_taller_than_the_window_is_edited_on_screen(self):
        # 1,500 Chinese characters take 50 rows of 60 columns; the window has
        # 15. After Home the cursor is at the start of the answer, a typed
        # character shows where the cursor is, and no key pushes rows of the
        # answer into the scrollback.
        text = "".join(chr(0x4E00 + i % 2000) for i in range(1500))
        self.start(width=60, height=15)
        self.term.wait_for_prompt(P_TYPE)
        self.term.type("1")
        self.term.wait_for_prompt(P_SCOPE)
        self.term.paste(text, bracketed=True)
        last = layout(P_SCOPE, text, 60)[-1]
        self.term.wait_for_screen(lambda l: l and l[-1] == last, "the answer")
        self.term.wait_until_reading()
        scrolled = self.term.history_size()
        for keys, typed in [(["Home"], "X"), (["Right", "Right"], "Y"),
                            (["End"], "Z"), (["Home", "Right"], "W")]:
            self.term.keys(*keys)
            self.term.text(typed)
            support.wait_until(lambda: self.character_before_cursor() == typed,
                               f"{typed} before the cursor")
            self.assertEqual(self.term.history_size(), scrolled)
        self.finish(P_SCOPE)
        edited = "XW" + text[:2] + "Y" + text[2:] + "Z"
        self.assert_committed(f"feat({edited}): typo\n\n")

    def character_before_cursor(self) -> str:
        """The character on the cells just before the cursor (at the end of
        the row above when the cursor starts a row)."""
        x, y = self.term.cursor()
        screen = self.term.screen() + [""] * 100
        row = screen[y]
        if x == 0:
            return screen[y - 1][-1:] if y > 0 else ""
        used = 0
        for c in row:
            used += support.columns(c)
            if used == x:
                return c
        return ""



@unittest.skipIf(support.REAL_GIT is None, "git is not installed")
class PastedHeaderTest(support.RealGitRepository, unittest.TestCase):
    """A commit's first line pasted at the type question, with the real git
    in a throw-away repository."""

    COLUMNS = 100
    QUESTIONS = [P_TYPE, P_SCOPE, P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES]

    def start(self):
        """A throw-away repository with a change staged, and the program
        started in it. Each run has a sandbox of its own: its own tmux
        server and exit status."""
        self.make_repository()
        self.stage_file()
        self.term = Terminal(self.sandbox, width=self.COLUMNS, env=self.env,
                             setup=f"cd {self.work}")
        self.addCleanup(self.term.close)

    def git(self, *args) -> bytes:
        return self.run_git(*args).stdout

    def wait_for_answer(self, prompt: str, text: str):
        """The screen ends with `prompt` and `text` after it, and the editor
        waits there."""
        rows = layout(prompt, text, self.COLUMNS)
        while rows and rows[-1] == "":
            rows.pop()
        self.term.wait_for_screen(lambda l: l[-len(rows):] == rows,
                                  f"{text!r} after {prompt!r}")
        self.term.wait_until_reading()

    def test_a_pasted_header_fills_its_answers_and_waits_for_enter(self):
        cases = [
            # (pasted, the start of each question, the message recorded)
            ("fix(登录): 修复超时",
             ["fix", "登录", "修复超时", "", "", ""],
             "fix(登录): 修复超时\n"),
            ("perf: 批量写入\n减少系统调用\n\n第二段",
             ["perf", "", "批量写入", "减少系统调用\n\n第二段", "", ""],
             "perf(io): 批量写入\n\n减少系统调用\n\n第二段\n"),
        ]
        for pasted, starts, message in cases:
            with self.subTest(pasted=pasted):
                self.start()
                self.term.wait_for_prompt(P_TYPE)
                self.term.paste(pasted, bracketed=True)
                for prompt, start in zip(self.QUESTIONS, starts):
                    # Nothing is confirmed by the paste: each question shows
                    # its start and waits.
                    self.wait_for_answer(prompt, start)
                    if not start and prompt == P_SCOPE:
                        self.term.text("io")
                        self.wait_for_answer(prompt, "io")
                    self.term.key("Enter")
                self.assertEqual(self.term.exit_status(), 0)
                recorded = self.git("cat-file", "commit", "HEAD")
                self.assertEqual(recorded.split(b"\n\n", 1)[1].decode(), message)
                self.assertEqual(self.term.settings("after"),
                                 self.term.settings("before"))
                self.term.close()

    def test_a_header_pasted_at_another_question_is_its_text(self):
        # Only the type question reads a paste as a commit's first line;
        # elsewhere it is the answer's text, and the questions after it start
        # empty.
        header = "fix(登录): 修复超时"
        cases = [
            # (the question pasted at, the answers typed, the message recorded)
            (P_SCOPE, ["2", None, "typo"], f"fix({header}): typo\n"),
            (P_SUBJECT, ["2", "ui", None], f"fix(ui): {header}\n"),
        ]
        for at, typed, message in cases:
            with self.subTest(at=at):
                self.start()
                for prompt, answer in zip(self.QUESTIONS, typed + ["", "", ""]):
                    self.wait_for_answer(prompt, "")
                    if prompt == at:
                        self.term.paste(header, bracketed=True)
                        self.wait_for_answer(prompt, header)
                        self.term.key("Enter")
                    else:
                        self.term.type(answer)
                self.assertEqual(self.term.exit_status(), 0)
                recorded = self.git("cat-file", "commit", "HEAD")
                self.assertEqual(recorded.split(b"\n\n", 1)[1].decode(), message)
                self.term.close()


if __name__ == "__main__":
    unittest.main()
