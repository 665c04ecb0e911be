"""Command-line options: their effect on git's arguments, the about block,
help requests and option errors."""

import os
import unittest

from helpers import (E2ETest, GIT_SUMMARY, PLAIN_ANSWERS, PLAIN_MESSAGE,
                     QUESTIONS, usage, binary)

RULE = "-" * 40


class OrdinaryRunTest(E2ETest):
    def test_options_reach_git(self):
        # Arguments -> the options git receives between "commit" and "-F".
        cases = [
            ([], []),
            (["-amend", "-S"], ["--amend", "-S"]),
            (["-S", "-amend"], ["--amend", "-S"]),
            (["--amend"], ["--amend"]),
            (["--S"], ["-S"]),
            (["-amend=true", "--S=1"], ["--amend", "-S"]),
            *((["-S=" + v], ["-S"]) for v in ("1", "t", "T", "TRUE", "true", "True")),
            *((["-S=" + v], []) for v in ("0", "f", "F", "FALSE", "false", "False")),
            (["-S", "-S=false"], []),
            (["-S=false", "-S"], ["-S"]),
            (["-author=false"], []),
            (["-author=0", "-amend"], ["--amend"]),
            # The first non-option ends the options, the rest is ignored.
            (["x", "-S"], []),
            (["-", "-S"], []),
            (["--", "-S"], []),
            (["", "-S"], []),
            (["-amend", "false"], ["--amend"]),
            (["-amend", "--", "-S", "-undefined"], ["--amend"]),
            (["-S", "x", "-bogus", "---y"], ["-S"]),
        ]
        for args, git_options in cases:
            with self.subTest(args=args):
                box = self.sandbox()
                box.fake_git(("out", GIT_SUMMARY))
                result = box.run(args, PLAIN_ANSWERS)
                self.assertResult(result, QUESTIONS + GIT_SUMMARY, 0)
                call = self.assertGitRun(box)
                self.assertEqual(call.argv,
                                 ["commit", *git_options, "-F", call.path])
                self.assertEqual(call.message, PLAIN_MESSAGE)


class AboutTest(E2ETest):
    def test_about_block_only(self):
        for args in (["-author"], ["-author", "-amend"], ["-amend", "-author"],
                     ["--author=true", "-S"], ["-author", "x", "-bogus"]):
            with self.subTest(args=args):
                box = self.sandbox()
                result = box.run(args, PLAIN_ANSWERS)
                self.assertEqual((result.stderr, result.status), (b"", 0))
                self.assertTrue(result.stdout.endswith(b"\n"), result.stdout)
                lines = result.stdout.decode().split("\n")[:-1]
                self.assertEqual(len(lines), 6, lines)
                self.assertRegex(lines[0], r"^welcome to our website \S")
                self.assertEqual(lines[1], RULE)
                self.assertRegex(lines[2], r"^[^：]+：\S+$")
                self.assertRegex(lines[3], r"^电子邮箱：\S")
                self.assertEqual(lines[4], RULE)
                self.assertNotEqual(lines[5].strip(), "")
                self.assertGitNotRun(box)


class HookTest(E2ETest):
    """-hook with git's arguments for the hook, run without a terminal
    (a session of its own): the file stays as git wrote it, nothing is
    asked, git is not run."""

    def test_hook_arguments(self):
        for args in (["-hook", "MSG"], ["-hook", "MSG", "template"],
                     ["-amend", "-S", "--hook", "MSG", "commit", "HEAD"],
                     ["-hook", "MSG", "message"], ["-hook", "MSG", "merge"],
                     ["-hook", "MSG", "squash"], ["-hook=1", "MSG", "-x", "-h"]):
            with self.subTest(args=args):
                box = self.sandbox()
                path = os.path.join(box.work, "MSG")
                with open(path, "wb") as f:
                    f.write(b"\n# Please enter the commit message\n")
                result = box.run(args, PLAIN_ANSWERS, preexec=os.setsid)
                self.assertResult(result, b"", 0)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"\n# Please enter the commit message\n")
                self.assertGitNotRun(box)

    def test_hook_set_to_false_is_an_ordinary_run(self):
        box = self.sandbox()
        box.fake_git(("out", GIT_SUMMARY))
        result = box.run(["-hook=false", "-S"], PLAIN_ANSWERS)
        self.assertResult(result, QUESTIONS + GIT_SUMMARY, 0)
        call = self.assertGitRun(box)
        self.assertEqual(call.argv, ["commit", "-S", "-F", call.path])


class HelpAndErrorTest(E2ETest):
    def test_help_and_errors(self):
        # Arguments -> (line before the usage listing or None, exit status).
        cases = [
            (["-h"], None, 0),
            (["--help"], None, 0),
            (["-help=1"], None, 0),
            (["--h=whatever"], None, 0),
            (["-author", "-h"], None, 0),
            (["-S", "-help", "-bogus"], None, 0),
            (["-s"], "flag provided but not defined: -s", 2),
            (["-H"], "flag provided but not defined: -H", 2),
            (["-amen"], "flag provided but not defined: -amen", 2),
            (["--undefined=v"], "flag provided but not defined: -undefined", 2),
            (["-author", "-x"], "flag provided but not defined: -x", 2),
            (["-x", "-y"], "flag provided but not defined: -x", 2),
            (["-x", "-h"], "flag provided but not defined: -x", 2),
            (["-amend", "-x=1", "-S=yes"], "flag provided but not defined: -x", 2),
            (["---x"], "bad flag syntax: ---x", 2),
            (["-=S"], "bad flag syntax: -=S", 2),
            (["-S=yes"], 'invalid boolean value "yes" for -S: parse error', 2),
            (["-S="], 'invalid boolean value "" for -S: parse error', 2),
            (["--S=yes"], 'invalid boolean value "yes" for -S: parse error', 2),
            (["-amend=a=b"],
             'invalid boolean value "a=b" for -amend: parse error', 2),
            (["-author=yes", "-h"],
             'invalid boolean value "yes" for -author: parse error', 2),
            (["-hook"], "flag needs an argument: -hook", 2),
            (["-amend", "--hook=true"], "flag needs an argument: -hook", 2),
            (["-hook=maybe", "f"],
             'invalid boolean value "maybe" for -hook: parse error', 2),
            (['-S=中"\\\t\x01'],
             'invalid boolean value "中\\"\\\\\\t\\x01" for -S: parse error', 2),
        ]
        for args, line, status in cases:
            with self.subTest(args=args):
                box = self.sandbox()
                result = box.run(args, PLAIN_ANSWERS)
                first = b"" if line is None else line.encode() + b"\n"
                self.assertResult(result, b"", status,
                                  stderr=first + usage(binary()))
                self.assertGitNotRun(box)

    def test_usage_names_program_as_invoked(self):
        for argv0 in (binary(), "some/dir/commitform", "cf 提交"):
            with self.subTest(argv0=argv0):
                box = self.sandbox()
                for args, status, first in (
                        (["-h"], 0, b""),
                        (["-s"], 2, b"flag provided but not defined: -s\n")):
                    result = box.run(args, b"", argv0=argv0)
                    self.assertResult(result, b"", status,
                                      stderr=first + usage(argv0))


if __name__ == "__main__":
    unittest.main()
