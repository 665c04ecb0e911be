"""git's report at a real terminal (tmux): shown as git and its hooks write
it, so that a slow hook does not look like a hung run, while the final
screen stays what it always was; output redirected to a file is unchanged.

The fake git prints a first line (after white space that the report trims
away), sleeps for 3 s as a hook running linters might, and then prints its
last line, with trailing white space, and ends with the status chosen.
"""

import os
import signal
import subprocess
import unittest

import pty_driver
import support
from support import MENU_LINES, P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal

FIRST_LINE = "hook: running linters..."

ANSWERS = [
    (P_TYPE, "1"),
    (P_SCOPE, "core"),
    (P_SUBJECT, "add login check"),
    (P_BODY, ""),
    (P_BREAKING, ""),
    (P_CLOSES, ""),
]

# The screen once the six questions are answered: each answered prompt is
# followed by an empty line; tabs in the menu move to multiples of eight.
ANSWERED_SCREEN = [line.expandtabs(8) for line in MENU_LINES] + [
    line for prompt, answer in ANSWERS for line in ((prompt + answer).rstrip(), "")
]


def fake_git(last_line: str, status: int) -> str:
    return (
        f"printf '\\n \\t %s\\n' '{FIRST_LINE}'\n"
        ': > "$LOG/first"\n'
        "sleep 3\n"
        ': > "$LOG/slept"\n'
        f"printf '%s \\n\\n\\t\\n' '{last_line}'\n"
        f"exit {status}\n"
    )


class ReportTest(unittest.TestCase):
    def start(self, last_line: str, status: int, output_name: str = None) -> Terminal:
        """A run in a sandbox of its own; its standard output goes to the
        sandbox's file `output_name` if given."""
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(fake_git(last_line, status))
        output = os.path.join(self.sandbox.root, output_name) if output_name else None
        term = Terminal(self.sandbox, output_file=output)
        self.addCleanup(term.close)
        return term

    def test_report_is_shown_while_git_still_runs(self):
        # git recording the commit, and git refusing it (its status comes
        # back).
        for last_line, status in [("hook: done", 0), ("error: lint failed", 1)]:
            with self.subTest(status=status):
                term = self.start(last_line, status)
                for prompt, answer in ANSWERS:
                    term.wait_for_prompt(prompt)
                    term.type(answer)

                # The first line, with nothing before it but the last
                # prompt's empty line, while git sleeps and the message
                # file is still there for it.
                lines = term.wait_for_screen(
                    lambda l: bool(l) and l[-1] == FIRST_LINE, "git's first line")
                self.assertFalse(
                    os.path.exists(self.sandbox.log_path("slept")),
                    "the first line was shown only once git had slept")
                self.assertEqual(lines, ANSWERED_SCREEN + [FIRST_LINE])
                self.assertEqual(len(self.sandbox.message_files()), 1)

                # The end: as the report has always looked, the cursor on
                # the line after it.
                self.assertEqual(term.exit_status(), status)
                final = ANSWERED_SCREEN + [FIRST_LINE, last_line]
                self.assertEqual(term.screen(), final)
                self.assertEqual(term.cursor(), (0, len(final)))
                self.assertEqual(self.sandbox.message_files(), [])
                term.close()

    def test_output_redirected_to_a_file_is_written_whole_at_the_end(self):
        term = self.start("hook: done", 0, output_name="output")
        output = os.path.join(self.sandbox.root, "output")
        for _, answer in ANSWERS:
            term.wait_until_reading()
            term.type(answer)

        # While git sleeps nothing of its report is there yet.
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("first")),
                           "git's first line")
        with open(output, "rb") as f:
            self.assertEqual(f.read(), support.QUESTIONS_OUTPUT)

        self.assertEqual(term.exit_status(), 0)
        with open(output, "rb") as f:
            self.assertEqual(
                f.read(),
                support.QUESTIONS_OUTPUT + f"{FIRST_LINE}\nhook: done\n".encode())


class TerminalGoneTest(unittest.TestCase):
    def test_terminal_gone_stops_the_showing_not_the_run(self):
        # Standard output is a pseudo-terminal whose other end is closed once
        # git's first line is there, so that every later write fails (as
        # after a hang-up, with SIGHUP ignored as under nohup). git then
        # writes far more than a pipe holds: the run still reads it all,
        # removes the message file and ends with git's status.
        sandbox = support.Sandbox()
        self.addCleanup(sandbox.close)
        sandbox.write_git(
            "echo first\n"
            'i=0; while [ ! -e "$LOG/gone" ] && [ $i -lt 1000 ]; do '
            "sleep 0.01; i=$((i + 1)); done\n"
            "head -c 1000000 /dev/zero | tr '\\0' x\n"
            ': > "$LOG/wrote"\n'
            "exit 3\n")
        master, slave = pty_driver.open_pty()

        def setup():
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

        proc = subprocess.Popen(
            [support.binary()], stdin=subprocess.PIPE, stdout=slave,
            stderr=slave, env=sandbox.env(), cwd=sandbox.root,
            preexec_fn=setup, start_new_session=True)
        self.addCleanup(proc.kill)
        os.close(slave)
        proc.stdin.write(support.PLAIN_ANSWERS)
        proc.stdin.close()
        shown = b""

        def first_line():
            nonlocal shown
            shown += os.read(master, 65536)
            return b"first" in shown

        support.wait_until(first_line, "git's first line")
        os.close(master)
        open(sandbox.log_path("gone"), "w").close()

        self.assertEqual(proc.wait(timeout=60), 3)
        self.assertTrue(os.path.exists(sandbox.log_path("wrote")))
        self.assertEqual(sandbox.message_files(), [])


if __name__ == "__main__":
    unittest.main()
