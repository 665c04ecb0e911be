"""commitform at a real terminal (tmux), where answers are read through the
line editor: what the screen shows, when the program waits, the end-of-input
key and pasted lines.

The fake git copies the message file it is given into the log and prints a
two-line report, as a real git does after a commit.
"""

import unittest

import support
from support import MENU_LINES, P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal

GIT_REPORT = ["[main 1a2b3c4] recorded", " 1 file changed, 1 insertion(+)"]

FAKE_GIT = (
    'cp "$MESSAGE" "$LOG/message"\n'
    + "".join(f"echo '{line}'\n" for line in GIT_REPORT)
)

# The menu as the terminal shows it: each tab moves on to the next multiple
# of eight columns.
MENU_SCREEN = [line.expandtabs(8) for line in MENU_LINES]


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(FAKE_GIT)
        self.term = Terminal(self.sandbox)
        self.addCleanup(self.term.close)

    def assert_committed(self, message: bytes):
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.sandbox.read_log("message"), message)
        self.assertEqual(self.sandbox.message_files(), [])

    def test_typical_run_waits_at_each_prompt_and_shows_the_layout(self):
        # Each answer is typed only once its prompt is on the screen and the
        # program sits waiting for input there.
        for prompt, answer in [
            (P_TYPE, "1"),
            (P_SCOPE, "core"),
            (P_SUBJECT, "add login check"),
            (P_BODY, ""),
            (P_BREAKING, ""),
            (P_CLOSES, ""),
        ]:
            self.term.wait_for_prompt(prompt)
            self.term.type(answer)
        self.assert_committed(support.PLAIN_MESSAGE)

        # Each answered prompt is followed by an empty line: Enter moves to the
        # next row (the line editor draws it as the terminal's echo did) and
        # the program writes a line feed of its own.
        expected = MENU_SCREEN + [
            P_TYPE + "1", "",
            P_SCOPE + "core", "",
            P_SUBJECT + "add login check", "",
            P_BODY.rstrip(), "",
            P_BREAKING.rstrip(), "",
            P_CLOSES.rstrip(), "",
        ] + GIT_REPORT
        self.assertEqual(self.term.screen(), expected)

    def test_end_of_input_key_asks_the_scope_again_and_skips_the_body(self):
        self.term.wait_for_prompt(P_TYPE)
        self.term.type("1")
        self.term.wait_for_prompt(P_SCOPE)

        # The key echoes nothing; the program's line feed moves the prompt
        # down one line and the program waits again.
        self.term.key("C-d")
        expected = MENU_SCREEN + [P_TYPE + "1", "", P_SCOPE.rstrip(), P_SCOPE.rstrip()]
        self.term.wait_for_screen(
            lambda lines: lines == expected, "the scope prompt asked again"
        )
        self.term.wait_for_prompt(P_SCOPE)

        self.term.type("core")
        self.term.wait_for_prompt(P_SUBJECT)
        self.term.type("add login check")
        self.term.wait_for_prompt(P_BODY)

        # At an optional question the key leaves the answer out and the next
        # prompt waits.
        self.term.key("C-d")
        screen = self.term.wait_for_prompt(P_BREAKING)
        self.assertEqual(screen[-2:], [P_BODY.rstrip(), P_BREAKING.rstrip()])
        self.term.type("")
        self.term.wait_for_prompt(P_CLOSES)
        self.term.type("")
        self.assert_committed(support.PLAIN_MESSAGE)

    def test_three_lines_pasted_at_the_scope_prompt_answer_three_questions(self):
        self.term.wait_for_prompt(P_TYPE)
        self.term.type("1")
        self.term.wait_for_prompt(P_SCOPE)
        self.term.paste("ui\nfix the layout\nThe menu no longer overlaps.\n")
        self.term.wait_for_prompt(P_BREAKING)
        self.term.type("")
        self.term.wait_for_prompt(P_CLOSES)
        self.term.type("")
        self.assert_committed(
            b"feat(ui): fix the layout\n\nThe menu no longer overlaps.\n\n"
        )


if __name__ == "__main__":
    unittest.main()
