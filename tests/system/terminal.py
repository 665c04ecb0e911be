"""commitform at a real terminal: a tmux pane of a tmux server of its own.

The pane runs a small wrapper script that starts the program with the
sandbox's PATH and TMPDIR, records its exit status in a file and then keeps
the pane open, so that the final screen can still be read. Nothing else is
shown in the pane: the screen holds only what the program and the terminal's
echo put there.
"""

import os
import platform
import shlex
import subprocess

import support

WIDTH, HEIGHT = 200, 50

# The number of the read system call, as /proc/<pid>/syscall shows it.
_READ_SYSCALL = {"x86_64": 0, "aarch64": 63, "riscv64": 63, "i686": 3, "armv7l": 3}


class Terminal:
    def __init__(self, sandbox: support.Sandbox):
        self._tmux = support.require_tmux()
        self._sandbox = sandbox
        self._socket = os.path.join(sandbox.root, "tmux.sock")
        self.status_file = os.path.join(sandbox.root, "status")
        self._pid_file = os.path.join(sandbox.root, "pid")
        wrapper = os.path.join(sandbox.root, "run.sh")
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in sandbox.env().items())
        with open(wrapper, "w") as f:
            # The inner shell records its process id and becomes the program.
            f.write(
                "#!/bin/sh\n"
                f"export {exports}\n"
                f"status={shlex.quote(self.status_file)}\n"
                """sh -c 'echo $$ > "$1.new" && mv "$1.new" "$1" && exec "$2"' sh """
                f"{shlex.quote(self._pid_file)} {shlex.quote(support.binary())}\n"
                'echo $? > "$status.new" && mv "$status.new" "$status"\n'
                "exec sleep 100000\n"
            )
        os.chmod(wrapper, 0o755)
        self._started = False
        self._run("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), wrapper)
        self._started = True
        self._program_pid = None

    def close(self):
        if self._started:
            subprocess.run(
                self._command("kill-server"), stdin=subprocess.DEVNULL,
                capture_output=True,
            )
            self._started = False

    def _command(self, *args):
        return [self._tmux, "-u", "-f", "/dev/null", "-S", self._socket, *args]

    def _run(self, *args) -> str:
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.setdefault("TERM", "xterm")
        done = subprocess.run(
            self._command(*args), stdin=subprocess.DEVNULL, capture_output=True,
            env=env, timeout=30,
        )
        if done.returncode != 0:
            raise AssertionError(
                f"tmux {' '.join(args)} failed: {done.stderr.decode(errors='replace')}"
            )
        return done.stdout.decode()

    # What the terminal shows.

    def screen(self) -> list:
        """The pane's lines, trailing blanks of each line and trailing empty
        lines dropped (a terminal does not show where a line's spaces end)."""
        lines = [l.rstrip(" ") for l in self._run("capture-pane", "-p").split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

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
        """Whether the program is blocked reading its standard input."""
        pid = self.program_pid()
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            raise AssertionError("the program ended while it should wait for input")
        if state != "S":
            return False
        number = _READ_SYSCALL.get(platform.machine())
        if number is None:
            return True  # sleeping is all we can tell here
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
        except PermissionError:
            return True
        # "<number> <first argument> ...": read(0, ...).
        return len(fields) > 1 and fields[0] == str(number) and int(fields[1], 16) == 0

    def wait_until_reading(self):
        support.wait_until(self.reading_terminal, "the program to wait for input")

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

    # Keys.

    def type(self, text: str):
        """Types `text` literally, then Enter."""
        if text:
            self._run("send-keys", "-l", text)
        self._run("send-keys", "Enter")

    def key(self, name: str):
        """Presses a key given by its tmux name, such as C-d."""
        self._run("send-keys", name)

    def paste(self, text: str):
        """Pastes `text` into the pane in one go, as a terminal paste does."""
        buffer_file = os.path.join(self._sandbox.root, "paste")
        with open(buffer_file, "w") as f:
            f.write(text)
        self._run("load-buffer", "-b", "paste", buffer_file)
        self._run("paste-buffer", "-d", "-b", "paste")
