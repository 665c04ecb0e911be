"""commitform at a real terminal: a tmux pane of a tmux server of its own.

The pane runs a small wrapper script that starts the program with the
sandbox's PATH and TMPDIR, records the terminal's settings (`stty -g`) before
and after it and its exit status in files, and then keeps the pane open, so
that the final screen can still be read. The program runs as a job of its
own in the terminal's foreground, as a shell runs it; the wrapper outlives it
however it ends and records 128 plus the signal's number when a signal ended
it.
Nothing else is shown in the pane: the screen holds only what the program and
the terminal's echo put there.
"""

import os
import platform
import re
import shlex
import subprocess
import sys

import support

WIDTH, HEIGHT = 200, 50

# The numbers of the system calls in which the program waits for a key, as
# /proc/<pid>/syscall shows them: read(0, ...) where the terminal collects
# lines, poll or ppoll on one descriptor without a time limit where the
# program edits the line itself.
_READ_SYSCALL = {"x86_64": 0, "aarch64": 63, "riscv64": 63, "i686": 3, "armv7l": 3}
_POLL_SYSCALL = {"x86_64": 7, "i686": 168, "armv7l": 168}
_PPOLL_SYSCALL = {"x86_64": 271, "aarch64": 73, "riscv64": 73, "i686": 309, "armv7l": 336}


# Runs in the pane: records its process id, becomes a process group of its
# own in the foreground of the terminal, as a shell makes each job, and then
# becomes the program. The group is thus not orphaned (its parent, the
# wrapper, is in another group of the session), so Ctrl-Z can stop it.
_LAUNCHER = """
import os, signal, sys
pid_file, program, *args = sys.argv[1:]
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.setpgid(0, 0)
os.tcsetpgrp(0, os.getpgrp())
for s in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT):
    signal.signal(s, signal.SIG_DFL)
with open(pid_file + ".new", "w") as f:
    f.write(str(os.getpid()))
os.rename(pid_file + ".new", pid_file)
os.execv(program, [program, *args])
"""


def waiting_for_input(pid: int) -> bool:
    """Whether process `pid` is blocked waiting for a key on its standard
    input: in a read of it, or in a poll of one descriptor without a time
    limit (as before a read, or in its own line editor)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return False
    if state != "S":
        return False
    machine = platform.machine()
    if machine not in _READ_SYSCALL:
        return True  # sleeping is all we can tell here
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except (PermissionError, FileNotFoundError):
        return True
    if len(fields) < 4:
        return False
    number, args = fields[0], [int(a, 16) for a in fields[1:4]]
    if number == str(_READ_SYSCALL[machine]):
        return args[0] == 0
    if number == str(_POLL_SYSCALL.get(machine)):
        # poll(fds, 1, -1); the time limit is an int.
        return args[1] == 1 and args[2] & 0xFFFFFFFF == 0xFFFFFFFF
    if number == str(_PPOLL_SYSCALL.get(machine)):
        return args[1] == 1 and args[2] == 0  # no time limit
    return False


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[@-~]|[()][0-9A-Za-z]|.)")


def styled_lines(captured: str) -> list:
    """A capture with attributes (capture-pane -e) as (text, styles) for
    each line: one letter a character, " " plain, "r" reverse video, "d"
    dimmed, or the digit n of the colour 3n (9n alike)."""
    reverse, dim, colour = False, False, None
    lines = []
    for raw in captured.split("\n"):
        text, styles, at = [], [], 0
        while at < len(raw):
            sgr = _SGR.match(raw, at)
            if sgr:
                codes = [int(c) if c else 0 for c in re.split("[;:]", sgr.group(1))]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        reverse, dim, colour = False, False, None
                    elif c == 2:
                        dim = True
                    elif c == 22:
                        dim = False
                    elif c in (7, 27):
                        reverse = c == 7
                    elif 30 <= c <= 37 or 90 <= c <= 97:
                        colour = c % 10
                    elif c == 39:
                        colour = None
                    elif c in (38, 48):  # 256 colours or RGB: skip the values
                        i += 2 if i + 1 < len(codes) and codes[i + 1] == 5 else 4
                    i += 1
                at = sgr.end()
                continue
            other = _OTHER_ESCAPE.match(raw, at)
            if other:
                at = other.end()
                continue
            text.append(raw[at])
            styles.append("r" if reverse else str(colour) if colour is not None
                          else "d" if dim else " ")
            at += 1
        while text and text[-1] == " ":
            text.pop()
            styles.pop()
        lines.append(("".join(text), "".join(styles)))
    return lines


def split_note(text: str, styles: str) -> tuple:
    """A row's text without a note at its end, and the note as (text, tone)
    or None: the last word of the row when it is all dimmed or all of one
    colour, after a blank."""
    end = len(text)
    start = end
    while start > 0 and text[start - 1] != " " and styles[start - 1] not in " r":
        start -= 1
    if start == end or start == 0 or text[start - 1] != " " or \
            len(set(styles[start:end])) != 1:
        return text, None
    return text[:start].rstrip(" "), (text[start:end], styles[start])


class _Pane:
    """What both kinds of pane share: a tmux server of their own on
    `self._socket`, reading the screen and typing into it."""

    def _command(self, *args):
        return [self._tmux, "-u", "-f", "/dev/null", "-S", self._socket, *args]

    def _run(self, *args) -> str:
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.setdefault("TERM", "xterm")
        # The server that the first command starts passes on to the panes
        # the signals it found ignored or blocked, and the tests send them.
        done = subprocess.run(
            self._command(*args), stdin=subprocess.DEVNULL, capture_output=True,
            env=env, timeout=30, preexec_fn=support.default_signals,
        )
        if done.returncode != 0:
            raise AssertionError(
                f"tmux {' '.join(args)} failed: {done.stderr.decode(errors='replace')}"
            )
        return done.stdout.decode()

    def close(self):
        """Ends the tmux server: the terminal hangs up."""
        if self._started:
            subprocess.run(
                self._command("kill-server"), stdin=subprocess.DEVNULL,
                capture_output=True, timeout=30,
            )
            self._started = False

    # What the terminal shows.

    def styled_screen(self) -> list:
        """The pane's lines as (text, styles): `styles` has a letter for each
        character of `text` (see styled_lines). Trailing blanks of each line
        and trailing empty lines dropped."""
        lines = styled_lines(self._run("capture-pane", "-p", "-e"))
        while lines and lines[-1][0] == "":
            lines.pop()
        return lines

    def screen(self) -> list:
        """The pane's lines, trailing blanks of each line and trailing empty
        lines dropped (a terminal does not show where a line's spaces end).
        The note the line editor may show at the right end of an answer's
        first row is left out (see notes())."""
        return [split_note(text, styles)[0] for text, styles in self.styled_screen()]

    def notes(self) -> list:
        """The notes shown at the right end of rows, as (row, text, tone):
        tone "d" dimmed, or the digit of its colour ("3" yellow, "1" red)."""
        found = []
        for row, (text, styles) in enumerate(self.styled_screen()):
            note = split_note(text, styles)[1]
            if note:
                found.append((row,) + note)
        return found

    def wait_for_screen(self, condition, what: str) -> list:
        """Polls the screen until `condition(lines)` holds; returns the lines."""
        last = []

        def check():
            last[:] = self.screen()
            return condition(last)

        try:
            support.wait_until(check, what)
        except AssertionError:
            raise AssertionError(
                f"gave up waiting for {what}; the screen is:\n" + "\n".join(last)
            ) from None
        return list(last)

    def cursor(self) -> tuple:
        """The cursor's column and row, both from 0."""
        x, y = self._run("display", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    # Keys.

    def text(self, text: str):
        """Types `text` literally, without Enter."""
        self._run("send-keys", "-l", text)

    def key(self, name: str):
        """Presses a key given by its tmux name, such as C-d."""
        self._run("send-keys", name)

    def keys(self, *names: str):
        """Presses keys given by their tmux names (Left, BSpace, C-w, M-b,
        F5, ...), one tmux command each."""
        for name in names:
            self.key(name)

    def _paste_file(self, buffer_file: str, text: str, *options: str):
        """Pastes `text` in one go through `buffer_file`, with tmux's
        paste-buffer `options`."""
        with open(buffer_file, "w", newline="") as f:
            f.write(text)
        self._run("load-buffer", "-b", "paste", buffer_file)
        self._run("paste-buffer", "-d", *options, "-b", "paste")


class Terminal(_Pane):
    def __init__(self, sandbox: support.Sandbox, width: int = WIDTH,
                 height: int = HEIGHT, env: dict = None, setup: str = "",
                 output_file: str = None, args=(), program: str = None):
        """`env` overrides the sandbox's environment (None unsets a variable);
        `setup` is shell code run in the pane before the settings are first
        recorded (such as an stty command or a cd); `output_file` takes the
        program's standard output instead of the terminal; `args` are the
        program's arguments; `program` runs in place of the program under
        test (git, which runs it as a hook, say)."""
        self._tmux = support.require_tmux()
        self._sandbox = sandbox
        self._socket = os.path.join(sandbox.root, "tmux.sock")
        self.status_file = os.path.join(sandbox.root, "status")
        self._pid_file = os.path.join(sandbox.root, "pid")
        self._settings_file = os.path.join(sandbox.root, "settings")
        # What an earlier run in this sandbox left is not this run's: its
        # status would end the wait for this one before it has.
        for left in (self.status_file, self._pid_file,
                     self._settings_file + ".before",
                     self._settings_file + ".after"):
            if os.path.exists(left):
                os.remove(left)
        wrapper = os.path.join(sandbox.root, "run.sh")
        variables = dict(sandbox.env(), **(env or {}))
        exports = " ".join(
            f"{k}={shlex.quote(v)}" for k, v in variables.items() if v is not None
        )
        unset = " ".join(k for k, v in variables.items() if v is None)
        redirect = f" > {shlex.quote(output_file)}" if output_file else ""
        settings = shlex.quote(self._settings_file)
        with open(wrapper, "w") as f:
            f.write(
                "#!/bin/sh\n"
                f"export {exports}\n"
                + (f"unset {unset}\n" if unset else "")
                + (setup + "\n" if setup else "")
                + f"status={shlex.quote(self.status_file)}\n"
                f"stty -g > {settings}.before\n"
                f"{shlex.quote(sys.executable)} -c {shlex.quote(_LAUNCHER)} "
                f"{shlex.quote(self._pid_file)} {shlex.quote(program or support.binary())}"
                + "".join(" " + shlex.quote(a) for a in args)
                + f"{redirect}\n"
                'code=$?\n'
                f"stty -g > {settings}.after\n"
                'echo $code > "$status.new" && mv "$status.new" "$status"\n'
                "exec sleep 100000\n"
            )
        os.chmod(wrapper, 0o755)
        self._started = False
        self._run("new-session", "-d", "-x", str(width), "-y", str(height), wrapper)
        self._started = True
        self._program_pid = None

    def wait_for_prompt(self, prompt: str) -> list:
        """Waits until the last line shown is `prompt` (with nothing typed after
        it) and the program sits in a read of the terminal; checks that nothing
        more was written meanwhile. Returns the screen."""
        shown = prompt.rstrip(" ")
        lines = self.wait_for_screen(
            lambda l: bool(l) and l[-1] == shown, f"the prompt {prompt!r}"
        )
        self.wait_until_reading()
        after = self.screen()
        if after != lines:
            raise AssertionError(
                "the screen changed while the program should wait at "
                f"{prompt!r}:\nbefore:\n" + "\n".join(lines) + "\nafter:\n" + "\n".join(after)
            )
        return lines

    # The program in the pane.

    def program_pid(self) -> int:
        if self._program_pid is None:

            def recorded():
                try:
                    with open(self._pid_file) as f:
                        return int(f.read())
                except FileNotFoundError:
                    return None

            self._program_pid = support.wait_until(recorded, "the program to start")
        return self._program_pid

    def reading_terminal(self) -> bool:
        """Whether the program is blocked waiting for a key on its standard
        input."""
        if not os.path.exists(f"/proc/{self.program_pid()}"):
            raise AssertionError("the program ended while it should wait for input")
        return waiting_for_input(self.program_pid())

    def wait_until_reading(self):
        support.wait_until(self.reading_terminal, "the program to wait for input")

    def state(self) -> str:
        """The program's process state letter (S sleeping, T stopped, ...)."""
        with open(f"/proc/{self.program_pid()}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def signal_program(self, signal_number: int):
        os.kill(self.program_pid(), signal_number)

    def settings(self, when: str) -> str:
        """The terminal's settings (`stty -g`) recorded "before" or "after"
        the program ran."""
        with open(f"{self._settings_file}.{when}") as f:
            return f.read().strip()

    def current_settings(self) -> str:
        """The pane terminal's settings now (`stty -g`), read from outside
        the pane."""
        return self._stty("-g")

    def in_line_mode(self) -> bool:
        """Whether the terminal collects lines itself now (icanon is on)."""
        return "-icanon" not in self._stty("-a").split()

    def _stty(self, option: str) -> str:
        tty = self._run("display", "-p", "#{pane_tty}").strip()
        with open(tty) as t:
            done = subprocess.run(
                ["stty", option], stdin=t, capture_output=True, timeout=30
            )
        if done.returncode != 0:
            raise AssertionError(f"stty {option} failed: {done.stderr.decode()}")
        return done.stdout.decode().strip()

    def exit_status(self) -> int:
        def status():
            try:
                with open(self.status_file) as f:
                    return f.read().strip() or None
            except FileNotFoundError:
                return None

        try:
            return int(support.wait_until(status, "the program to end"))
        except AssertionError:
            raise AssertionError(
                "the program did not end; the screen is:\n" + "\n".join(self.screen())
            ) from None

    def resize(self, width: int, height: int):
        """Resizes the window and waits until the terminal reports the new
        size to programs: tmux re-wraps the screen at once but may tell the
        terminal up to a quarter of a second later, a gap no real terminal
        has, in which a redraw would still use the old width."""
        self._run("resize-window", "-x", str(width), "-y", str(height))
        support.wait_until(
            lambda: self._stty("size").split() == [str(height), str(width)],
            f"the terminal to report {width} columns",
        )

    # Keys.

    def type(self, text: str):
        """Types `text` literally, then Enter."""
        if text:
            self._run("send-keys", "-l", text)
        self._run("send-keys", "Enter")

    def send_bytes(self, data: bytes):
        """Sends `data` to the program as the terminal would send key bytes:
        an escape sequence written out, say."""
        self._run("send-keys", "-H", *(f"{b:02x}" for b in data))

    def paste(self, text: str, raw: bool = False, bracketed: bool = False):
        """Pastes `text` into the pane in one go, as a terminal paste does.
        tmux turns each line feed into a carriage return, as a terminal
        sends Enter; with `raw` the bytes go as they are. `bracketed` marks
        the paste as one where the program asked for that (bracketed paste),
        as current terminals do."""
        self._paste_file(os.path.join(self._sandbox.root, "paste"), text,
                         *(["-r"] if raw else []),
                         *(["-p"] if bracketed else []))

    def history_size(self) -> int:
        """Rows that have scrolled off the top of the window."""
        return int(self._run("display", "-p", "#{history_size}").strip())


class Shell(_Pane):
    """An interactive shell with job control (bash, or `program` such as
    dash) in a tmux pane of its own, for what only a shell does: stopping
    and continuing jobs, bringing them to the foreground, and ending with
    the window. Its prompt is "$ "."""

    PROMPT = "$ "

    def __init__(self, sandbox: support.Sandbox, width: int = 100,
                 height: int = 30, program: str = "bash"):
        self._tmux = support.require_tmux()
        self._socket = os.path.join(sandbox.root, "shell.sock")
        self.files = sandbox.root
        # No history file: the shell would write it into the sandbox as the
        # sandbox is removed.
        env = dict(sandbox.env(), HOME=sandbox.root, TERM="tmux-256color",
                   PS1=self.PROMPT, HISTFILE="/dev/null")
        shell = "env -i " + " ".join(f"{k}={shlex.quote(v)}" for k, v in env.items())
        self._started = False
        self._run("new-session", "-d", "-x", str(width), "-y", str(height),
                  "-c", sandbox.root,
                  shell + (" bash --norc --noprofile -i" if program == "bash"
                           else f" {shlex.quote(program)} -i"))
        self._started = True

    def command(self, line: str):
        """Types a command line and Enter."""
        self._run("send-keys", "-l", line)
        self._run("send-keys", "Enter")

    def paste(self, text: str):
        """Pastes `text` as a terminal does, marked as a paste where the
        program asked for that (bracketed paste)."""
        self._paste_file(os.path.join(self.files, "paste"), text, "-p")

    def wait_for_shell(self):
        """Waits until the shell's prompt is the last line and the shell
        waits for a command there."""
        self.wait_for_screen(lambda l: bool(l) and l[-1] == self.PROMPT.rstrip(),
                             "the shell's prompt")

    def shell_pid(self) -> int:
        return int(self._run("display", "-p", "#{pane_pid}").strip())

    def program_pid(self) -> int:
        """The process id of the program the shell runs (as a job of its
        own, in the foreground or not)."""
        program = os.path.realpath(support.binary())

        def find():
            try:
                with open(f"/proc/{self.shell_pid()}/task/{self.shell_pid()}/children") as f:
                    children = [int(p) for p in f.read().split()]
            except FileNotFoundError:
                return None
            for pid in children:
                try:
                    if os.path.realpath(f"/proc/{pid}/exe") == program:
                        return pid
                except OSError:
                    continue
            return None

        return support.wait_until(find, "the program to start")

    def in_line_mode(self) -> bool:
        tty = self._run("display", "-p", "#{pane_tty}").strip()
        with open(tty) as t:
            done = subprocess.run(["stty", "-a"], stdin=t, capture_output=True,
                                  timeout=30, check=True)
        return "-icanon" not in done.stdout.decode().split()
