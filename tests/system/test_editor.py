"""The line editor at a real terminal (tmux): the editing keys in Chinese and
English, wrapping and resizing, lines pasted ahead, the terminal's settings
however the run ends, and the runs that must not get the editor.

Every edit is checked twice: on the screen (the answer's rows and the cursor)
and in the message that the fake git receives.
"""

import os
import shlex
import signal
import subprocess
import time
import unicodedata
import unittest

import support
from support import P_BODY, P_BREAKING, P_CLOSES, P_SCOPE, P_SUBJECT, P_TYPE
from terminal import Terminal

GIT_REPORT = "[main 1a2b3c4] recorded"
# It also records the terminal's settings as it finds them.
FAKE_GIT = (
    'cp "$MESSAGE" "$LOG/message"\n'
    'stty -g < /dev/tty > "$LOG/settings" 2>/dev/null\n'
    f"echo '{GIT_REPORT}'\n"
)

# Typed at the scope prompt: 修复登陆超时 with 陆 replaced by 录.
TYPO_FIX = [("text", "修复登陆超时"), "Left", "Left", "BSpace", ("text", "录")]
TYPO_FIXED = "修复登录超时"


def width(text: str) -> int:
    """Columns that `text` takes at the terminal."""
    columns = 0
    for c in text:
        if unicodedata.combining(c):
            continue
        columns += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return columns


def rows(prompt: str, text: str, columns: int) -> list:
    """`prompt` and `text` wrapped as the terminal wraps them: a wide
    character that does not fit at the end of a row starts the next one.
    Trailing blanks dropped, as Terminal.screen() drops them."""
    lines, line, used = [], "", 0
    for c in prompt + text:
        w = width(c)
        if used + w > columns:
            lines.append(line)
            line, used = "", 0
        line += c
        used += w
    lines.append(line)
    return [l.rstrip(" ") for l in lines]


def cursor_at(prompt: str, text: str, cursor: int, columns: int) -> tuple:
    """Where the cursor stands, relative to the prompt's first row, when it
    is before text[cursor]: on the cell of that character (which may have
    moved to the next row), or after the last one. (column, row)."""
    row, used = 0, 0
    for i, c in enumerate(prompt + text):
        w = width(c)
        if used + w > columns:
            row, used = row + 1, 0
        if i == len(prompt) + cursor:
            return used, row
        used += w
    return (used, row) if used < columns else (0, row + 1)


class EditorTest(unittest.TestCase):
    def start(self, output_name: str = None, **options) -> Terminal:
        """A new run in a sandbox of its own (a test may make several); its
        output goes to the sandbox's file `output_name` if given."""
        self.sandbox = support.Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sandbox.write_git(FAKE_GIT)
        if output_name:
            options["output_file"] = os.path.join(self.sandbox.root, output_name)
        term = Terminal(self.sandbox, **options)
        self.addCleanup(term.close)
        self.term = term
        self.columns = options.get("width", 200)
        return term

    def to_scope(self, **options) -> Terminal:
        """Starts a run and answers the type: the scope prompt waits."""
        term = self.start(**options)
        term.wait_for_prompt(P_TYPE)
        term.type("1")
        term.wait_for_prompt(P_SCOPE)
        return term

    def press(self, steps):
        """Each step is a tmux key name or ("text", literal text) or
        ("bytes", raw key bytes)."""
        for step in steps:
            if isinstance(step, str):
                self.term.key(step)
            elif step[0] == "text":
                self.term.text(step[1])
            else:
                self.term.send_bytes(step[1])

    def assert_editing(self, prompt: str, text: str, cursor: int):
        """The screen shows `prompt` and `text` from the prompt's row on, with
        nothing after them, and the cursor stands after text[:cursor]."""
        expected = rows(prompt, text, self.columns)
        first = rows(prompt, "", self.columns)[0]

        def shown(lines):
            starts = [i for i, l in enumerate(lines) if l.startswith(first)]
            return bool(starts) and lines[starts[-1]:] == expected

        lines = self.term.wait_for_screen(shown, f"{prompt}{text!r} on the screen")
        top = max(i for i, l in enumerate(lines) if l.startswith(first))
        x, y = cursor_at(prompt, text, cursor, self.columns)
        try:
            support.wait_until(lambda: self.term.cursor() == (x, top + y),
                               "the cursor")
        except AssertionError:
            self.fail(f"the cursor is at {self.term.cursor()}, not {(x, top + y)}")

    def wait_for_prompt(self, prompt: str):
        """Waits until `prompt`, wrapped at the window's width, ends the
        screen and the program waits for input there."""
        expected = rows(prompt, "", self.columns)
        self.term.wait_for_screen(
            lambda l: l[-len(expected):] == expected, f"the prompt {prompt!r}"
        )
        self.term.wait_until_reading()

    def finish_after_scope_with_text(self, scope: str):
        self.term.text(scope)
        self.finish_after_scope()

    def finish_after_scope(self, subject: str = "typo"):
        """Enter on the scope, then a short description, the rest empty."""
        self.term.key("Enter")
        self.wait_for_prompt(P_SUBJECT)
        self.term.type(subject)
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.wait_for_prompt(prompt)
            self.term.type("")

    def assert_committed(self, message: bytes):
        self.assertEqual(self.term.exit_status(), 0)
        self.assertEqual(self.sandbox.read_log("message"), message)

    # Editing keys.

    def test_keys_edit_chinese_and_english_answers(self):
        cases = [
            # (keys, text then shown, cursor (characters of text before it))
            (TYPO_FIX, TYPO_FIXED, 4),
            ([("text", "登录模块"), "BSpace", "BSpace"], "登录", 2),
            ([("text", "登录模块"), "C-h"], "登录模", 3),
            ([("text", "修复 登录模块"), "C-w"], "修复 ", 3),
            ([("text", "修复 登录模块"), "C-w", "C-w"], "", 0),
            ([("text", "登录模块"), "Left", "Left", "C-u"], "模块", 0),
            ([("text", "登录模块"), "Home", "Right", "C-k"], "登", 1),
            ([("text", "登录模块"), "Home", "DC"], "录模块", 0),
            ([("text", "登录"), "C-b", "C-b", "C-f", ("text", "x")], "登x录", 2),
            # Ctrl-D with text deletes the character under the cursor.
            ([("text", "登录模块"), "Left", "Left", "C-d"], "登录块", 2),
            ([("text", "fix typo"), "C-a", ("text", "["), "C-e", ("text", "]")],
             "[fix typo]", 10),
            ([("text", "add login check"), "Home", "M-f", "C-Right",
              ("text", " timeout"), "End", ("text", "s")],
             "add login timeout checks", 24),
            ([("text", "one two three"), "C-Left", "M-b", "C-k"], "one ", 4),
            ([("text", "one two"), "M-b", "C-w"], "two", 0),
            # Keys that edit nothing insert nothing.
            ([("text", "ab"), "F5", "IC", "PPage", "NPage", "F12",
              ("text", "c")], "abc", 3),
            ([("text", "ab"), ("bytes", b"\x1b[99~\x1b[1;5Q\x1bOP\x1b[200~\x1b[201~"),
              ("text", "c")], "abc", 3),
            # Home and End in their other encodings, arrows in SS3 form.
            ([("text", "mid"),
              ("bytes", b"\x1b[1~"), ("text", "<"), ("bytes", b"\x1b[4~"), ("text", ">"),
              ("bytes", b"\x1b[7~"), ("text", "["), ("bytes", b"\x1b[8~"), ("text", "]"),
              ("bytes", b"\x1bOH"), ("text", "("), ("bytes", b"\x1bOF"), ("text", ")"),
              ("bytes", b"\x1b[H"), ("text", "{"), ("bytes", b"\x1b[F"), ("text", "}"),
              ("bytes", b"\x1bOD\x1bOD"), ("bytes", b"\x1bOC"), ("text", "|")],
             "{([<mid>])|}", 11),
        ]
        for keys, text, cursor in cases:
            with self.subTest(keys=keys):
                self.to_scope()
                self.press(keys)
                self.assert_editing(P_SCOPE, text, cursor)
                if not text.strip():
                    self.press([("text", "x")])
                    text = text + "x"
                self.finish_after_scope()
                self.assert_committed(
                    f"feat({text.strip()}): typo\n\n".encode()
                )
                self.term.close()


    def test_up_and_down_step_through_the_answers_of_this_run(self):
        self.to_scope()
        self.term.type("登录模块")
        self.term.wait_for_prompt(P_SUBJECT)
        self.term.text("草稿")
        # Newest first; Up at the oldest stays there; Down past the newest
        # gives back the line being typed.
        for key, text in [("Up", "登录模块"), ("Up", "1"), ("Up", "1"),
                          ("Down", "登录模块"), ("Down", "草稿"), ("Down", "草稿"),
                          ("Up", "登录模块")]:
            self.term.key(key)
            self.assert_editing(P_SUBJECT, text, len(text))
        self.press(["Home", "DC", ("text", "注"), "End", ("text", "超时")])
        self.assert_editing(P_SUBJECT, "注录模块超时", 6)
        self.term.key("Enter")
        for prompt in (P_BODY, P_BREAKING, P_CLOSES):
            self.term.wait_for_prompt(prompt)
            self.term.type("")
        self.assert_committed("feat(登录模块): 注录模块超时\n\n".encode())

    def test_long_answer_wraps_and_is_edited_across_the_wrap(self):
        # At 40 columns the prompt takes 30: five characters fit after it,
        # and once an x is put in front, a fifth does not fit in the one
        # column left and starts the next row.
        long = "修复登录模块在网络很慢时超时退出的问题并补充测试"
        self.to_scope(width=40)
        self.term.text(long)
        self.assert_editing(P_SCOPE, long, len(long))
        steps = [
            (["Home", ("text", "x")], "x" + long, 1),
            (["Right"] * 5, "x" + long, 6),
            (["BSpace"], "x修复登录" + long[5:], 5),
            ([("text", "模")], "x" + long, 6),
            (["C-a", "DC"], long, 0),
            (["End", "BSpace", "BSpace", "M-b"], long[:-2], 0),
            (["C-e", "C-w", ("text", "和文档")], "和文档", 3),
        ]
        for keys, text, cursor in steps:
            self.press(keys)
            self.assert_editing(P_SCOPE, text, cursor)
        self.finish_after_scope()
        self.assert_committed("feat(和文档): typo\n\n".encode())

    def test_a_resized_window_is_drawn_right_from_the_next_key_on(self):
        long = "修复登录模块在网络很慢时超时退出的问题并补充测试"
        self.to_scope(width=60)
        self.term.text(long)
        self.assert_editing(P_SCOPE, long, len(long))
        for columns, key in [(40, "!"), (52, "?")]:
            self.term.resize(columns, 50)
            self.columns = columns
            self.term.text(key)
            long += key
            self.assert_editing(P_SCOPE, long, len(long))
        self.press(["Home", "Right", "Right", "BSpace"])
        self.assert_editing(P_SCOPE, long[0] + long[2:], 1)
        self.finish_after_scope()
        self.assert_committed(f"feat({long[0] + long[2:]}): typo\n\n".encode())

    def test_an_answer_that_fills_its_last_row_is_redrawn_right_after_a_resize(self):
        # 30 columns of prompt and 50 of answer fill two rows of 40 exactly:
        # the cursor goes to the start of a third row, which must stay part
        # of the answer's line when the terminal re-wraps it.
        full = "修复登录模块在网络很慢时超时退出的问题并补充测试ab"
        self.to_scope(width=40)
        self.term.text(full)
        self.assert_editing(P_SCOPE, full, len(full))
        self.term.resize(52, 50)
        self.columns = 52
        self.term.text("?")
        self.assert_editing(P_SCOPE, full + "?", len(full) + 1)
        self.finish_after_scope()
        self.assert_committed(f"feat({full}?): typo\n\n".encode())

    # Lines typed or pasted ahead.

    def test_pasted_lines_answer_the_following_questions_each_after_its_prompt(self):
        lines = ["ui", "修复布局", "The menu no longer overlaps."]
        for line_end, raw in [("\n", False), ("\n", True), ("\r\n", True)]:
            with self.subTest(line_end=line_end, raw=raw):
                self.to_scope()
                self.term.paste("".join(l + line_end for l in lines), raw=raw)
                screen = self.term.wait_for_prompt(P_BREAKING)
                self.assertEqual(screen[-7:], [
                    P_SCOPE + "ui", "",
                    P_SUBJECT + "修复布局", "",
                    P_BODY + "The menu no longer overlaps.", "",
                    P_BREAKING.rstrip(),
                ])
                self.term.type("")
                self.term.wait_for_prompt(P_CLOSES)
                self.term.type("")
                self.assert_committed(
                    "feat(ui): 修复布局\n\nThe menu no longer overlaps.\n\n".encode()
                )
                self.term.close()

    def test_cr_lf_ends_one_answer_and_a_later_lf_another(self):
        self.to_scope()
        self.term.text("ui")
        # Sent together, as a terminal sends its CR LF.
        self.term.send_bytes(b"\r\n")
        self.term.wait_for_prompt(P_SUBJECT)
        self.term.text("x")
        # Had the LF ended an empty answer, the prompt would show twice.
        lines = self.term.wait_for_screen(
            lambda l: l[-1:] == [P_SUBJECT + "x"], "the short description x"
        )
        self.assertEqual(lines[-3:], [P_SCOPE + "ui", "", P_SUBJECT + "x"])
        self.term.key("Enter")
        # A LF typed well after the CR is an Enter of its own (Ctrl-J).
        self.term.wait_for_prompt(P_BODY)
        time.sleep(1.5)
        self.term.send_bytes(b"\n")
        for prompt in (P_BREAKING, P_CLOSES):
            self.term.wait_for_prompt(prompt)
            self.term.type("")
        self.assert_committed(b"feat(ui): x\n\n")

    # The terminal's locale and settings.

    def test_locale_and_the_terminals_utf8_flag_change_nothing(self):
        variants = [
            {"env": {"LANG": "C", "LC_ALL": None}},
            {"env": {"LANG": None, "LC_ALL": None, "LC_CTYPE": None}},
            {"setup": "stty -iutf8"},
        ]
        for options in variants:
            with self.subTest(**options):
                self.to_scope(**options)
                self.press(TYPO_FIX)
                self.assert_editing(P_SCOPE, TYPO_FIXED, 4)
                self.finish_after_scope()
                self.assert_committed(f"feat({TYPO_FIXED}): typo\n\n".encode())
                self.assertEqual(self.term.settings("after"),
                                 self.term.settings("before"))
                self.term.close()

    def test_settings_are_changed_only_while_an_answer_is_read(self):
        self.to_scope()
        found = self.term.settings("before")
        self.assertNotEqual(self.term.current_settings(), found)
        self.finish_after_scope_with_text("core")
        self.assert_committed(b"feat(core): typo\n\n")
        self.assertEqual(self.sandbox.read_log("settings").decode().strip(), found)
        self.assertEqual(self.term.settings("after"), found)

    def test_signals_restore_the_settings_and_end_the_run(self):
        cases = [
            ("C-c", signal.SIGINT),
            ("C-\\", signal.SIGQUIT),
            (None, signal.SIGTERM),
            (None, signal.SIGHUP),
        ]
        for key, number in cases:
            with self.subTest(signal=number.name):
                # No core file from the quit signal.
                self.to_scope(setup="ulimit -c 0")
                self.term.text("登录")
                self.assert_editing(P_SCOPE, "登录", 2)
                if key:
                    self.term.key(key)
                else:
                    self.term.signal_program(number)
                self.assertEqual(self.term.exit_status(), 128 + number)
                self.assertEqual(self.term.settings("after"),
                                 self.term.settings("before"))
                self.assertFalse(os.path.exists(self.sandbox.log_path("message")))
                self.term.close()

    def test_termination_inherited_as_ignored_stays_ignored(self):
        self.to_scope(setup="trap '' TERM")
        self.term.signal_program(signal.SIGTERM)
        self.term.wait_until_reading()
        self.finish_after_scope_with_text("core")
        self.assert_committed(b"feat(core): typo\n\n")

    def test_ctrl_z_gives_the_terminal_back_and_resume_takes_it_again(self):
        self.to_scope()
        self.term.text("登录")
        self.assert_editing(P_SCOPE, "登录", 2)
        self.term.key("C-z")
        support.wait_until(lambda: self.term.state() == "T", "the program to stop")
        self.assertEqual(self.term.current_settings(), self.term.settings("before"))
        self.term.signal_program(signal.SIGCONT)
        self.term.wait_until_reading()
        self.assertNotEqual(self.term.current_settings(), self.term.settings("before"))
        self.term.text("模块")
        self.assert_editing(P_SCOPE, "登录模块", 4)
        self.finish_after_scope()
        self.assert_committed("feat(登录模块): typo\n\n".encode())
        self.assertEqual(self.term.settings("after"), self.term.settings("before"))

    def test_a_stopped_run_ends_by_a_termination_signal_from_the_shell(self):
        # Under an interactive shell's job control: Ctrl-Z stops the run and
        # the shell takes the terminal back; `kill %+` then sends the
        # termination signal (and a continue). The run must end at once with
        # the terminal as found, not stay stopped until brought back.
        sandbox = support.Sandbox()
        self.addCleanup(sandbox.close)
        sandbox.write_git(FAKE_GIT)
        socket = os.path.join(sandbox.root, "tmux.sock")
        tmux = [support.require_tmux(), "-u", "-f", "/dev/null", "-S", socket]

        def run(*args):
            return subprocess.run(tmux + list(args), check=True, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=30,
                                  preexec_fn=support.default_signals).stdout.decode()

        # No history file: the shell would write it into the sandbox as the
        # sandbox is removed.
        env = dict(sandbox.env(), HOME=sandbox.root, TERM="tmux-256color", PS1="$ ",
                   HISTFILE="/dev/null")
        shell = "env -i " + " ".join(f"{k}={shlex.quote(v)}" for k, v in env.items())
        run("new-session", "-d", "-x", "80", "-y", "30",
            shell + " bash --norc --noprofile -i")
        self.addCleanup(subprocess.run, tmux + ["kill-server"], capture_output=True)
        files = {name: os.path.join(sandbox.root, name)
                 for name in ("before", "after", "pid")}

        def screen_shows(text):
            text = text.rstrip(" ")  # the screen keeps no trailing blanks
            support.wait_until(lambda: text in run("capture-pane", "-p"),
                               f"{text!r} on the screen")

        run("send-keys", f"stty -g > {files['before']}; {support.binary()}", "Enter")
        screen_shows(P_TYPE)
        run("send-keys", "1", "Enter")
        screen_shows(P_SCOPE)
        run("send-keys", "-l", "登录")
        run("send-keys", "Home", "C-z")
        screen_shows("Stopped")
        run("send-keys", f"jobs -p > {files['pid']}; kill %+", "Enter")
        def job_pid():
            try:
                with open(files["pid"]) as f:
                    return f.read().strip()
            except FileNotFoundError:
                return None

        pid = int(support.wait_until(job_pid, "the job's process id"))
        def ended():
            # Gone, or a zombie that the shell reaps at its next prompt.
            try:
                with open(f"/proc/{pid}/stat") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except (FileNotFoundError, ProcessLookupError):
                # Reaped between the open and the read.
                return True

        support.wait_until(ended, "the run to end")
        after = files["after"]
        run("send-keys", f"stty -g > {after}.new && mv {after}.new {after}", "Enter")
        support.wait_until(lambda: os.path.exists(files["after"]), "the settings")
        with open(files["before"]) as before, open(files["after"]) as after:
            self.assertEqual(after.read(), before.read())
        self.assertFalse(os.path.exists(sandbox.log_path("message")))

    # Where the editor is not used.

    def test_editor_only_where_a_terminal_can_show_it(self):
        # The terminal's own line mode takes keys as bytes: Left goes into
        # the answer as its escape sequence, as it always did there.
        for term_name, editing in [("dumb", False), (None, True), ("xterm", True)]:
            with self.subTest(TERM=term_name):
                self.start(env={"TERM": term_name})
                self.term.wait_for_prompt(P_TYPE)
                self.assertEqual(self.term.in_line_mode(), not editing)
                self.term.type("1")
                self.term.wait_for_prompt(P_SCOPE)
                self.press([("text", "ab"), "Left", "Enter"])
                self.term.wait_for_prompt(P_SUBJECT)
                self.term.type("typo")
                for prompt in (P_BODY, P_BREAKING, P_CLOSES):
                    self.term.wait_for_prompt(prompt)
                    self.term.type("")
                scope = b"ab" if editing else b"ab\x1b[D"
                self.assert_committed(b"feat(" + scope + b"): typo\n\n")
                self.term.close()

    def test_output_to_a_file_gets_exactly_the_programs_texts(self):
        self.start(output_name="output")
        for keys in [["1"], ["ab", "Left"], ["typo"], [], [], []]:
            self.term.wait_until_reading()
            self.assertTrue(self.term.in_line_mode())
            self.press([k if k == "Left" else ("text", k) for k in keys] + ["Enter"])
        self.assert_committed(b"feat(ab\x1b[D): typo\n\n")
        with open(os.path.join(self.sandbox.root, "output"), "rb") as f:
            self.assertEqual(
                f.read(), support.QUESTIONS_OUTPUT + GIT_REPORT.encode() + b"\n"
            )

if __name__ == "__main__":
    unittest.main()
