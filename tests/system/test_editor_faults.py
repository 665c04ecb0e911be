"""The line editor when the terminal misbehaves, through a pseudo-terminal
driver: a hang-up at any question, keys that reach the program in pieces, a
terminal that is not the controlling one, a terminal whose output was
stopped with Ctrl-S, and the signals that end the process meanwhile.

Each run is checked for what git received (nothing, where the run must not
record), the exit status, and the terminal's settings, read from outside.
"""

import os
import signal
import time
import unittest

import support
from pty_driver import PtyRun
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE

FAKE_GIT = 'cp "$MESSAGE" "$LOG/message"\necho recorded\n'

PASTE_ON = b"\x1b[?2004h"
PASTE_OFF = b"\x1b[?2004l"

# The prompts in order, each with an answer that gets past it.
QUESTIONS = [(P_TYPE, b"1"), (P_SCOPE, b"core"), (P_SUBJECT, b"typo"),
             (P_BODY, b""), (P_BREAKING, b""), (P_CLOSES, b"")]


class EditorFaultTest(unittest.TestCase):
    def start(self, **options) -> PtyRun:
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(FAKE_GIT)
        run = PtyRun(self.sandbox, **options)
        self.addCleanup(run.close)
        self.run_ = run
        return run

    def answer_up_to(self, prompt: str):
        """Answers the questions before `prompt`; it then waits."""
        for shown, answer in QUESTIONS:
            self.run_.wait_for_prompt(shown)
            if shown == prompt:
                return
            self.run_.write(answer + b"\r")
        raise AssertionError(f"no question {prompt!r}")

    def assert_nothing_recorded(self):
        self.assertFalse(os.path.exists(self.sandbox.log_path("message")),
                         "git ran")
        self.assertEqual(self.sandbox.message_files(), [])

    def test_a_hang_up_records_nothing_at_any_question(self):
        # With the hang-up signal ignored (nohup, some IDE terminals) the
        # editor finds the terminal gone itself; where the program is not
        # the terminal's controlling process, no signal comes at all.
        for prompt, _ in QUESTIONS:
            for controlling in (True, False):
                with self.subTest(prompt=prompt, controlling=controlling):
                    run = self.start(controlling=controlling,
                                     ignore=(signal.SIGHUP,))
                    self.answer_up_to(prompt)
                    run.type("半 typed".encode(), "半 typed")
                    run.hang_up()
                    self.assertEqual(run.wait(), 125)
                    self.assert_nothing_recorded()
                    run.close()

    def test_a_key_split_between_reads_is_put_together(self):
        # The pieces come 200 ms apart, far longer than a terminal takes
        # within one key: UTF-8 and begun escape sequences wait for the rest.
        cases = [
            (b"ab\xe4", b"\xb8\xadcd", "ab中cd"),
            (b"ab\xf0\x9f", b"\x98\x80", "ab😀"),
            (b"abc\x1b[", b"DX", "abXc"),
            (b"abc\x1b[1;", b"5DX", "Xabc"),
            (b"abc\x1bO", b"DX", "abXc"),
        ]
        for first, second, scope in cases:
            with self.subTest(first=first, second=second):
                run = self.start()
                self.answer_up_to(P_SCOPE)
                run.write(first)
                time.sleep(0.2)
                run.write(second + b"\r")
                for prompt in (P_SUBJECT, P_BODY, P_BREAKING, P_CLOSES):
                    run.wait_for_prompt(prompt)
                    run.write(b"t\r" if prompt == P_SUBJECT else b"\r")
                self.assertEqual(run.wait(), 0)
                self.assertEqual(self.sandbox.read_log("message"),
                                 f"feat({scope}): t\n\n".encode())
                # Pastes are marked while the questions are asked, not
                # while git runs.
                output = run.wait_for_output(lambda o: b"recorded" in o, "git")
                self.assertEqual(output.count(PASTE_ON), 1)
                self.assertEqual(output.count(PASTE_OFF), 1)
                self.assertLess(output.index(PASTE_ON), output.index(PASTE_OFF))
                self.assertLess(output.index(PASTE_OFF), output.index(b"recorded"))
                self.assertEqual(run.settings(), run.found)
                run.close()

    def test_keys_that_follow_the_last_answer_closely_are_not_left_to_the_terminal(self):
        # Keys typed ahead with the Enter that ends the last answer, and
        # those that follow them within moments, are the end of one burst
        # (a paste, fast typing): the editor takes them all before it gives
        # the terminal back. Left there, they would be echoed by the
        # terminal into git's report while git runs, and then go to the
        # shell.
        self.start()
        self.sandbox.write_git(FAKE_GIT + "sleep 0.5\necho done\n")
        self.answer_up_to(P_CLOSES)
        start = len(self.run_.output)
        self.run_.write(b"#12\rmo")
        finished = P_CLOSES.encode() + b"#12\r"
        end = time.monotonic() + support.DEADLINE_SECONDS
        while finished not in self.run_.output[start:]:
            self.assertLess(time.monotonic(), end, "the answer was not finished")
            time.sleep(0.001)
        self.run_.write(b"re")
        self.assertEqual(self.run_.wait(), 0)
        self.assertEqual(self.sandbox.read_log("message"),
                         b"feat(core): typo\n\nCloses fix #12")
        output = self.run_.wait_for_output(lambda o: o.endswith(b"done\r\n"),
                                           "git's report")
        self.assertEqual(
            output[output.rindex(finished):],
            finished + b"\r\n\r\n" + PASTE_OFF + b"recorded\r\ndone\r\n")

    def test_ending_signals_give_the_terminal_back(self):
        # Also where the terminal is not the controlling one (setsid), whose
        # foreground the editor cannot ask for. The cursor is left past the
        # answer and, but after an interrupt, on a fresh line, where the
        # shell writes its word for the signal.
        numbers = [signal.SIGTERM, signal.SIGALRM, signal.SIGUSR1,
                   signal.SIGUSR2, signal.SIGXCPU, signal.SIGVTALRM,
                   signal.SIGPROF, signal.SIGQUIT, signal.SIGINT]
        for controlling in (True, False):
            for number in numbers:
                with self.subTest(signal=number.name, controlling=controlling):
                    run = self.start(controlling=controlling)
                    self.answer_up_to(P_SCOPE)
                    run.type("登录模块".encode() + b"\x1b[D\x1b[D", "登录模块")
                    drawn = len(run.output)
                    os.kill(run.process.pid, number)
                    self.assertEqual(run.wait(), 128 + number)
                    self.assertEqual(run.settings(), run.found)
                    end = PASTE_OFF
                    if number != signal.SIGINT:
                        end = b"\r\n" + end
                    way_out = run.wait_for_output(
                        lambda o: o.endswith(end), "the way out")[drawn:]
                    self.assertFalse(way_out.endswith(b"\r\n\r\n" + PASTE_OFF))
                    # The cursor went past the two characters after it.
                    self.assertGreater(len(way_out), len(end), way_out)
                    self.assert_nothing_recorded()
                    run.close()

    def test_a_termination_signal_ends_the_run_after_ctrl_s(self):
        # Ctrl-S is a key while the editor holds the terminal, not a stop
        # of its output on which the way out would wait.
        run = self.start()
        self.answer_up_to(P_SCOPE)
        run.type(b"core\x1b[D\x13", "core")
        os.kill(run.process.pid, signal.SIGTERM)
        self.assertEqual(run.wait(), 128 + signal.SIGTERM)
        self.assertEqual(run.settings(), run.found)
        self.assert_nothing_recorded()


if __name__ == "__main__":
    unittest.main()
