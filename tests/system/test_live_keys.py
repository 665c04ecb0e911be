"""Keys that must never freeze the editor or be swallowed, through the
pseudo-terminal driver: Alt with a terminal string's starter, a paste whose
end never comes, a line feed after a CR, the terminal's own signal keys
wherever `stty` put them, pasted signal keys, and a slow read of the
repository's scopes that Tab starts while keys go on.

Each run is checked for what git received, the exit status, and the
terminal's settings and paste mode afterwards.
"""

import os
import shutil
import subprocess
import termios
import time
import unittest

import support
from pty_driver import PtyRun
from terminal import Shell, waiting_for_input
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE

FAKE_GIT = 'cp "$MESSAGE" "$LOG/message"\necho recorded\n'

PASTE_ON = b"\x1b[?2004h"
PASTE_OFF = b"\x1b[?2004l"


def paste(data: bytes) -> bytes:
    return b"\x1b[200~" + data + b"\x1b[201~"


class Runs(unittest.TestCase):
    def start(self, git: str = FAKE_GIT, **options) -> PtyRun:
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(git)
        run = PtyRun(self.sandbox, **options)
        self.addCleanup(run.close)
        return run

    def to_scope(self, run: PtyRun):
        run.wait_for_prompt(P_TYPE)
        run.write(b"1\r")
        run.wait_for_prompt(P_SCOPE)

    def finish(self, run: PtyRun, subject: bytes = b"typo"):
        """Answers the short description and leaves the rest empty."""
        run.wait_for_prompt(P_SUBJECT)
        run.write(subject + b"\r")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            run.wait_for_prompt(prompt)
            run.write(b"\r")

    def assert_recorded(self, run: PtyRun, message: str):
        self.assertEqual(run.wait(), 0)
        self.assertEqual(self.sandbox.read_log("message"), message.encode())
        self.assertEqual(run.settings(), run.found)
        output = run.output
        self.assertGreater(output.rfind(PASTE_OFF), output.rfind(PASTE_ON))


class LiveKeysTest(Runs):
    def test_alt_with_a_string_starter_is_an_alt_key(self):
        # Nothing is asked of the terminal, so ESC ], ESC P, ESC X, ESC _ and
        # ESC ^ are Alt keys, ignored, alone in a read or with keys after
        # them: what follows is typed text, the Enter that ends the answer
        # included.
        for starter in (b"\x1b]", b"\x1bP", b"\x1bX", b"\x1b_", b"\x1b^"):
            for alone in (True, False):
                with self.subTest(starter=starter, alone=alone):
                    run = self.start()
                    self.to_scope(run)
                    run.type(b"ab", "ab")
                    if alone:
                        run.write(starter)
                        time.sleep(0.1)
                        run.write(b"cd\r")
                    else:
                        run.write(starter + b"cd\r")
                    self.finish(run)
                    self.assert_recorded(run, "feat(abcd): typo\n\n")
                    run.close()

    def test_a_paste_whose_end_never_comes_ends_after_a_second(self):
        # What it held is pasted; the keys after it are typed, and Enter,
        # or Ctrl-C, acts.
        for key in (b"\r", b"\x03"):
            with self.subTest(key=key):
                run = self.start()
                self.to_scope(run)
                run.write(b"\x1b[200~ab")
                time.sleep(1.3)
                run.type(b"cd", "cd")
                run.write(key)
                if key == b"\x03":
                    self.assertEqual(run.wait(), 130)
                    self.assertEqual(run.settings(), run.found)
                    self.assertEqual(self.sandbox.message_files(), [])
                else:
                    self.finish(run)
                    self.assert_recorded(run, "feat(abcd): typo\n\n")
                run.close()

    def test_a_line_feed_pairs_with_a_cr_only_when_it_comes_with_it(self):
        # CR LF in one read, or in two reads close together, is one Enter:
        # "b" is the full description. A Ctrl-J half a second after an Enter
        # is an Enter of its own: it leaves the full description empty, and
        # "b" is the breaking change.
        paired = "feat(core): typo\n\nb\n\n"
        for lf_after, message in ((None, paired), (0.01, paired),
                                  (0.5, "feat(core): typo\n\nBREAKING CHANGE: b\n\n")):
            with self.subTest(lf_after=lf_after):
                run = self.start()
                self.to_scope(run)
                run.write(b"core\r")
                run.wait_for_prompt(P_SUBJECT)
                if lf_after is None:
                    run.write(b"typo\r\n")
                else:
                    run.write(b"typo\r")
                    time.sleep(lf_after)
                    run.write(b"\n")
                run.wait_for_prompt(P_BODY)
                if lf_after == 0.5:
                    run.wait_for_prompt(P_BREAKING)
                run.write(b"b\r")
                for prompt in (P_BREAKING, P_CLOSES)[1 if lf_after == 0.5 else 0:]:
                    run.wait_for_prompt(prompt)
                    run.write(b"\r")
                self.assert_recorded(run, message)
                run.close()

    def test_the_signal_keys_are_the_terminals_own(self):
        # With `stty intr ^X` Ctrl-X ends the run and Ctrl-C is an ordinary
        # key (it edits nothing); the same for quit. A key the settings turn
        # off does nothing, nor does the byte it was.
        cases = (
            ({termios.VINTR: b"\x18"}, b"\x03", b"\x18", 130),
            ({termios.VQUIT: b"\x1d"}, b"\x1c", b"\x1d", 131),
            ({termios.VINTR: b"\0", termios.VQUIT: b"\0"}, b"\x03\x1c\0", None,
             None),
        )
        for keys, ordinary, signal_key, status in cases:
            with self.subTest(keys=keys):
                run = self.start(keys=keys)
                self.to_scope(run)
                run.type(b"a" + ordinary + b"b", "ab")
                if signal_key is not None:
                    run.write(signal_key)
                    self.assertEqual(run.wait(), status)
                    self.assertEqual(run.settings(), run.found)
                    self.assertEqual(self.sandbox.message_files(), [])
                else:
                    run.write(b"\r")
                    self.finish(run)
                    self.assert_recorded(run, "feat(ab): typo\n\n")
                run.close()

    def test_pasted_signal_keys_are_left_out(self):
        # Twice in one burst: neither ends nor stops the run, and nothing
        # the program wrote is thrown away, its last paste mode off included.
        run = self.start()
        self.to_scope(run)
        run.write(paste(b"a\x03b\x1cc\x1ad") + paste(b"\x03e\x1c\x1a"))
        run.wait_for_output(lambda o: b"abcde" in o, "the pasted text")
        run.write(b"\r")
        self.finish(run)
        self.assert_recorded(run, "feat(abcde): typo\n\n")


# A `git log` that takes its time (2 s), leaving its process id and, once
# done, a mark; any other git records the message.
SLOW_LOG_GIT = """case " $* " in
*" log "*)
  echo $$ > "$LOG/log.pid"
  sleep 2
  printf 'feat(core): a\\nfix(core): b\\nfeat(ui): c\\n'
  touch "$LOG/log.done"
  exit 0;;
esac
""" + FAKE_GIT

# A `git log` that answers at once and counts its runs.
COUNTED_LOG_GIT = """case " $* " in
*" log "*)
  echo log >> "$LOG/log.runs"
  printf 'feat(core): a\\nfix(core): b\\nfeat(ui): c\\n'
  exit 0;;
esac
""" + FAKE_GIT


def alive(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except FileNotFoundError:
        return False


class ScopeReadTest(Runs):
    def start_read(self) -> PtyRun:
        """At the scope question, types "co" and Tab, which starts the slow
        read of the scopes."""
        run = self.start(git=SLOW_LOG_GIT)
        self.to_scope(run)
        run.type(b"co", "co")
        run.write(b"\t")
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("log.pid")),
                           "git log to start")
        return run

    def test_keys_go_on_while_the_scopes_are_read(self):
        # "r" is drawn while git log still runs; the Tab acts once the
        # scopes have come, on "cor" as it then stands.
        run = self.start_read()
        start = len(run.output)
        run.write(b"r")
        run.wait_for_output(lambda o: b"r" in o[start:], "r drawn")
        self.assertFalse(os.path.exists(self.sandbox.log_path("log.done")))
        run.wait_for_output(lambda o: b"e" in o[start:] or b"core" in o,
                            "the completion")
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("log.done")),
                           "git log to finish")
        run.wait_for_editor()
        run.write(b"\r")
        self.finish(run)
        self.assert_recorded(run, "feat(core): typo\n\n")

    def test_tabs_typed_during_the_read_count_once_it_comes(self):
        # Two Tabs on the empty answer while git log runs: once the scopes
        # have come, the first finds no common start and the second lists
        # them, as when they were there already.
        run = self.start(git=SLOW_LOG_GIT)
        self.to_scope(run)
        run.write(b"\t")
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("log.pid")),
                           "git log to start")
        run.write(b"\t")
        start = len(run.output)
        run.wait_for_output(lambda o: b"core" in o[start:] and b"ui" in o[start:],
                            "the list")
        run.wait_for_editor()
        run.write(b"x\r")
        self.finish(run)
        self.assert_recorded(run, "feat(x): typo\n\n")

    def test_the_scopes_are_read_once_a_run(self):
        # Tab Tab lists the scopes; Enter on the empty answer asks the scope
        # question again, where Tab Tab lists them again, from the scopes
        # read before: git log runs for the first list only.
        run = self.start(git=COUNTED_LOG_GIT)
        self.to_scope(run)
        # The question's prompt on a line of its own, not its redraw.
        asked_again = b"\r\n" + P_SCOPE.encode()
        for _ in range(2):
            start = len(run.output)
            run.write(b"\t\t")
            run.wait_for_output(lambda o: b"core" in o[start:] and b"ui" in o[start:],
                                "the list")
            run.wait_for_editor()
            start = len(run.output)
            run.write(b"\r")
            run.wait_for_output(lambda o: asked_again in o[start:],
                                "the scope question asked again")
            run.wait_for_editor()
        run.write(b"x\r")
        self.finish(run)
        self.assert_recorded(run, "feat(x): typo\n\n")
        self.assertEqual(self.sandbox.read_log("log.runs"), b"log\n")

    def test_a_completion_that_no_longer_fits_is_dropped(self):
        run = self.start_read()
        run.type(b"x", "x")
        support.wait_until(lambda: os.path.exists(self.sandbox.log_path("log.done")),
                           "git log to finish")
        time.sleep(0.2)
        run.write(b"\r")
        self.finish(run)
        self.assert_recorded(run, "feat(cox): typo\n\n")

    def test_ctrl_c_enter_and_a_hang_up_end_the_read(self):
        # Ctrl-C ends the run as always, git log with it; Enter confirms the
        # answer at once and ends git log without waiting for it; a hang-up
        # ends both and records nothing.
        for key in (b"\x03", b"\r", None):
            with self.subTest(key=key):
                run = self.start_read()
                pid = int(self.sandbox.read_log("log.pid"))
                if key is None:
                    run.hang_up()
                    self.assertIn(run.wait(), (125, 129))
                else:
                    run.write(key)
                if key == b"\r":
                    run.wait_for_prompt(P_SUBJECT)
                elif key == b"\x03":
                    self.assertEqual(run.wait(), 130)
                    self.assertEqual(run.settings(), run.found)
                if key != b"\r":
                    self.assertFalse(os.path.exists(self.sandbox.log_path("message")))
                    self.assertEqual(self.sandbox.message_files(), [])
                support.wait_until(lambda: not alive(pid), "git log to end")
                self.assertFalse(os.path.exists(self.sandbox.log_path("log.done")))
                run.close()


class StopDuringTheReadTest(unittest.TestCase):
    def test_ctrl_z_stops_the_read_with_the_run_and_fg_goes_on(self):
        # Under an interactive shell, with the real git (a `git log` slowed
        # down): the stop reaches both, the shell gets the terminal back, and
        # after fg the scopes come, Tab completes, and the commit is made.
        git = shutil.which("git")
        sandbox = support.Sandbox()
        self.addCleanup(sandbox.close)
        sandbox.write_git('case " $* " in *" log "*) echo $$ > "$LOG/log.pid"; '
                          f'sleep 1;; esac\nexec {git} "$@"\n')
        repo = os.path.join(sandbox.root, "repo")
        os.mkdir(repo)
        with open(os.path.join(repo, "new"), "w") as f:
            f.write("x\n")
        env = dict(sandbox.env(), HOME=sandbox.root, GIT_CONFIG_NOSYSTEM="1")
        for args in (["init", "-q"], ["config", "--global", "user.name", "T"],
                     ["config", "--global", "user.email", "t@example.org"],
                     ["config", "--global", "commit.gpgsign", "false"],
                     ["commit", "-q", "--allow-empty", "-m", "feat(core): a"],
                     ["commit", "-q", "--allow-empty", "-m", "fix(ui): b"],
                     ["add", "new"]):
            subprocess.run([git, *args], cwd=repo, env=env, check=True,
                           stdin=subprocess.DEVNULL, capture_output=True)
        shell = Shell(sandbox)
        self.addCleanup(shell.close)
        shell.wait_for_shell()
        shell.command(f"cd repo && {support.binary()}")
        shell.wait_for_screen(lambda l: bool(l) and l[-1] == P_TYPE.rstrip(),
                              "the type question")
        pid = shell.program_pid()
        support.wait_until(lambda: waiting_for_input(pid), "the editor to wait")
        shell.text("1")
        shell.keys("Enter")
        shell.wait_for_screen(lambda l: bool(l) and l[-1] == P_SCOPE.rstrip(),
                              "the scope question")
        shell.text("co")
        shell.wait_for_screen(lambda l: l[-1] == P_SCOPE + "co", "co")
        shell.keys("Tab")
        support.wait_until(lambda: os.path.exists(sandbox.log_path("log.pid")),
                           "git log to start")
        shell.keys("C-z")
        support.wait_until(lambda: state(pid) == "T", "the run to stop")
        shell.wait_for_screen(lambda l: bool(l) and l[-1] == "$", "the shell")
        time.sleep(1.5)  # git log, stopped too, has not finished meanwhile
        shell.command("fg")
        shell.wait_for_screen(lambda l: l[-1] == P_SCOPE + "core",
                              "the completion after fg")
        shell.keys("Enter")
        shell.wait_for_screen(lambda l: l[-1] == P_SUBJECT.rstrip(), "subject")
        shell.text("t")
        shell.keys("Enter")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            shell.wait_for_screen(lambda l: l[-1] == prompt.rstrip(), prompt)
            shell.keys("Enter")
        shell.wait_for_shell()
        subject = subprocess.run([git, "log", "-1", "--format=%s"], cwd=repo,
                                 env=env, capture_output=True, check=True)
        self.assertEqual(subject.stdout, b"feat(core): t\n")


def state(pid: int) -> str:
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return ""


if __name__ == "__main__":
    unittest.main()
