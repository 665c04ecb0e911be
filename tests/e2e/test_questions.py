"""The six questions: what they show, which answers they take, how answers
are trimmed, and what happens when the input ends."""

import os
import select
import signal
import subprocess
import termios
import unittest

from helpers import (E2ETest, GIT_SUMMARY, INPUT_ENDED, LF, MENU, P_BODY,
                     P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE,
                     QUESTIONS, answers, binary, open_pty)

TYPE_ASKED = MENU + P_TYPE + LF


class TypicalRunTest(E2ETest):
    def test_menu_prompts_and_message(self):
        box = self.sandbox()
        box.fake_git(("out", GIT_SUMMARY))
        result = box.run([], answers("1", "core", "add the parser",
                                     "It reads lines.", "drops -x", "#12"))
        self.assertResult(result, QUESTIONS + GIT_SUMMARY, 0)
        self.assertEqual(
            self.assertGitRun(box).message,
            b"feat(core): add the parser\n\nIt reads lines.\n\n"
            b"BREAKING CHANGE: drops -x\n\nCloses fix #12")


class TypeAnswerTest(E2ETest):
    def test_accepted(self):
        cases = [
            ("3", "docs"), ("+3", "docs"), ("03", "docs"), ("+03", "docs"),
            ("0" * 18 + "3", "docs"), (" 3 ", "docs"), ("\t3\u3000", "docs"),
            ("1", "feat"), ("8", "chore"),
            ("feat", "feat"), ("refactor ", "refactor"), (" chore", "chore"),
            ("perf", "perf"),
        ]
        for answer, name in cases:
            with self.subTest(answer=answer):
                box = self.sandbox()
                result = box.run([], answers(answer, "s", "t", "", "", ""))
                self.assertResult(result, QUESTIONS + LF, 0)
                self.assertEqual(self.assertGitRun(box).message,
                                 f"{name}(s): t\n\n".encode())

    def test_rejected_shows_menu_again(self):
        cases = [
            "0", "-0", "+0", "9", "-1", "3.0", "0x3", "1_0", "３", "3 3",
            "+", "++3", "3e0", "9223372036854775807", "9223372036854775811",
            "Feat", "FEAT", "feat:", "\ufefffeat", "\u200b3", "",
        ]
        for answer in cases:
            with self.subTest(answer=answer):
                box = self.sandbox()
                result = box.run([], answers(answer, "4", "s", "t", "", "", ""))
                self.assertResult(result, TYPE_ASKED + QUESTIONS + LF, 0)
                self.assertEqual(self.assertGitRun(box).message,
                                 b"style(s): t\n\n")


class AnswerTextTest(E2ETest):
    def run_scope(self, scope_line: bytes):
        box = self.sandbox()
        result = box.run([], answers("2", scope_line, "t", "", "", ""))
        return box, result

    def test_trimming_of_answers(self):
        # Scope as typed -> scope in the message.
        cases = [
            (b"a  b", b"a  b"),
            (" \t\u3000core\u2029\u00a0 ".encode(), b"core"),
            (b"\x0b\x0cx y\r", b"x y"),
            (b"a\rb", b"a\rb"),
            (b"abc\xff", b"abc\xff"),
            (b"x\x85", b"x\x85"),          # a lone byte, not U+0085
            (b"\xa0x", b"\xa0x"),
            (b"x\xc2\x85", b"x"),          # U+0085 itself
            ("\u200bx\ufeff".encode(), "\u200bx\ufeff".encode()),
            ("\u180ex".encode(), "\u180ex".encode()),
            (b"%s %d (x): \\n", b"%s %d (x): \\n"),
        ]
        for typed, scope in cases:
            with self.subTest(typed=typed):
                box, result = self.run_scope(typed)
                self.assertResult(result, QUESTIONS + LF, 0)
                self.assertEqual(self.assertGitRun(box).message,
                                 b"fix(" + scope + b"): t\n\n")

    def test_blank_required_answer_is_asked_again(self):
        for blank in (b"", b"   ", b"\t\t", "\u3000\u3000".encode(),
                      b" \t\x0b\x0c\r ", "\u0085\u00a0\u1680\u2000\u200a"
                      "\u2028\u202f\u205f".encode()):
            with self.subTest(blank=blank):
                box = self.sandbox()
                result = box.run(
                    [], answers("2", blank, "s", blank, blank, "t", "", "", ""))
                self.assertResult(
                    result,
                    TYPE_ASKED + P_SCOPE + LF + P_SCOPE + LF
                    + (P_SUBJECT + LF) * 3
                    + P_BODY + LF + P_BREAKING + LF + P_CLOSES + LF + LF, 0)
                self.assertEqual(self.assertGitRun(box).message,
                                 b"fix(s): t\n\n")

    def test_blank_optional_answer_is_absent(self):
        box = self.sandbox()
        result = box.run([], answers("2", "s", "t", "  \t", "\u3000".encode(),
                                     " \r"))
        self.assertResult(result, QUESTIONS + LF, 0)
        self.assertEqual(self.assertGitRun(box).message, b"fix(s): t\n\n")

    def test_crlf_line_ends(self):
        typed = [b"5", b"core", b"tidy  up", b"body", b"", b" 7 "]
        for line_end in (b"\n", b"\r\n"):
            with self.subTest(line_end=line_end):
                box = self.sandbox()
                result = box.run([], b"".join(l + line_end for l in typed))
                self.assertResult(result, QUESTIONS + LF, 0)
                self.assertEqual(self.assertGitRun(box).message,
                                 b"refactor(core): tidy  up\n\nbody\n\n"
                                 b"Closes fix 7")

    def test_line_longer_than_any_buffer(self):
        body = b"0123456789abcdef" * 1000
        box = self.sandbox()
        result = box.run([], answers("7", "s", "t", body, "", "9"))
        self.assertResult(result, QUESTIONS + LF, 0)
        self.assertEqual(self.assertGitRun(box).message,
                         b"test(s): t\n\n" + body + b"\n\nCloses fix 9")


class EndOfInputTest(E2ETest):
    def test_last_line_without_line_feed(self):
        # The last answer counts although no line feed follows it; when it is
        # the type, the scope can then no longer be answered.
        box = self.sandbox()
        result = box.run([], b"fix")
        self.assertResult(
            result, TYPE_ASKED + P_SCOPE + LF + INPUT_ENDED, 125)
        self.assertGitNotRun(box)

        box = self.sandbox()
        result = box.run([], answers("fix", "s", "t", "", "") + b"42")
        self.assertResult(result, QUESTIONS + LF, 0)
        self.assertEqual(self.assertGitRun(box).message,
                         b"fix(s): t\n\nCloses fix 42")

    def test_end_before_required_answer_cancels(self):
        # Input -> what is shown before the cancellation line.
        cases = [
            (b"", TYPE_ASKED),
            (b"  \t", TYPE_ASKED),
            (b"9\n", TYPE_ASKED * 2),
            (b"9\nx\n", TYPE_ASKED * 3),
            (b"feat\n", TYPE_ASKED + P_SCOPE + LF),
            (b"feat\n \n\t\n", TYPE_ASKED + (P_SCOPE + LF) * 3),
            (b"feat\nscope\n", TYPE_ASKED + P_SCOPE + LF + P_SUBJECT + LF),
            (b"feat\nscope\n  ", TYPE_ASKED + P_SCOPE + LF + P_SUBJECT + LF),
        ]
        for stdin, shown in cases:
            for args in ([], ["-amend", "-S"]):
                with self.subTest(stdin=stdin, args=args):
                    box = self.sandbox()
                    result = box.run(args, stdin)
                    self.assertResult(result, shown + INPUT_ENDED, 125)
                    self.assertGitNotRun(box)

    def test_end_at_optional_answer_leaves_it_absent(self):
        cases = [
            (answers("feat", "s", "t"), b"feat(s): t\n\n"),
            (answers("feat", "s", "t", "b"), b"feat(s): t\n\nb\n\n"),
            (answers("feat", "s", "t", "", "bc"),
             b"feat(s): t\n\nBREAKING CHANGE: bc\n\n"),
        ]
        for stdin, message in cases:
            with self.subTest(stdin=stdin):
                box = self.sandbox()
                box.fake_git(("out", GIT_SUMMARY))
                result = box.run([], stdin)
                self.assertResult(result, QUESTIONS + GIT_SUMMARY, 0)
                self.assertEqual(self.assertGitRun(box).message, message)


class TerminalTest(E2ETest):
    def test_end_of_input_key_at_a_terminal(self):
        # At a terminal the end-of-input key (^D at the start of a line) makes
        # a required question ask again and an optional answer absent; the
        # next read waits for more.
        master, slave = open_pty(self)
        box = self.sandbox()
        with subprocess.Popen([binary()], stdin=slave, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=box.env(),
                              cwd=box.work) as proc:
            os.close(slave)
            os.write(master, b"\x04feat\n\x04scope\nsubj\n\x04bc\n\n")
            stdout, stderr = proc.communicate(timeout=120)
        os.close(master)
        box.assert_no_message_file(box.tmp)
        self.assertEqual(
            (stdout, stderr, proc.returncode),
            (TYPE_ASKED * 2 + (P_SCOPE + LF) * 2 + P_SUBJECT + LF
             + P_BODY + LF + P_BREAKING + LF + P_CLOSES + LF + LF, b"", 0))
        self.assertEqual(self.assertGitRun(box).message,
                         b"feat(scope): subj\n\nBREAKING CHANGE: bc\n\n")

    def test_terminal_that_returns_no_data_at_once_is_waited_on(self):
        # Not canonical, no minimum count, no timeout: a read returns at once,
        # with nothing when nothing was typed. The program must wait for the
        # answer, not take that as the end-of-input key and ask again.
        master, slave = open_pty(self)
        mode = termios.tcgetattr(slave)
        mode[3] &= ~(termios.ICANON | termios.ECHO)
        mode[6][termios.VMIN] = 0
        mode[6][termios.VTIME] = 0
        termios.tcsetattr(slave, termios.TCSANOW, mode)
        box = self.sandbox()
        with subprocess.Popen([binary()], stdin=slave, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=box.env(),
                              cwd=box.work) as proc:
            os.close(slave)
            shown = b""
            while not shown.endswith(P_TYPE):
                chunk = os.read(proc.stdout.fileno(), 65536)
                self.assertTrue(chunk, f"output ended early: {shown!r}")
                shown += chunk
            self.assertEqual(shown, MENU + P_TYPE)
            # A program that asks again writes the menu at once; one that
            # waits writes nothing until it gets its answer.
            ready, _, _ = select.select([proc.stdout], [], [], 0.5)
            self.assertEqual(ready, [], "the question was asked again")
            os.write(master, answers("1", "s", "t", "", "", ""))
            rest, stderr = proc.communicate(timeout=120)
        os.close(master)
        box.assert_no_message_file(box.tmp)
        self.assertEqual((shown + rest, stderr, proc.returncode),
                         (QUESTIONS + LF, b"", 0))
        self.assertEqual(self.assertGitRun(box).message, b"feat(s): t\n\n")


class ClosedOutputTest(E2ETest):
    def test_closed_output_pipe_ends_the_run(self):
        # Also when the broken-pipe signal was inherited as ignored (Python
        # ignores it, and keeps it so for children without restore_signals).
        for restore_signals in (True, False):
            with self.subTest(restore_signals=restore_signals):
                box = self.sandbox()
                read_end, write_end = os.pipe()
                os.close(read_end)
                with subprocess.Popen(
                        [binary()], stdin=subprocess.PIPE, stdout=write_end,
                        stderr=subprocess.PIPE, env=box.env(), cwd=box.work,
                        restore_signals=restore_signals) as proc:
                    os.close(write_end)
                    _, stderr = proc.communicate(
                        answers("1", "s", "t", "", "", ""), timeout=120)
                box.assert_no_message_file(box.tmp)
                self.assertEqual((proc.returncode, stderr),
                                 (-signal.SIGPIPE, b""))
                self.assertGitNotRun(box)


if __name__ == "__main__":
    unittest.main()
