"""Enter to the next prompt, at a pseudo-terminal, beside readline.

Runs the built program at a pseudo-terminal with a git that does nothing,
and times each Enter from the moment its CR is written to the moment the
next question's prompt has arrived (five per run: the type, the scope, the
short description and two empty answers). The same for bash's `read -e`
(readline) in a loop that prompts again after each line. Prints the medians
and their ratio as a Markdown section.

Called by bench/run; on its own:

    python3 bench/enter_latency.py --commitform build/commitform
"""

import argparse
import os
import pty
import select
import signal
import statistics
import sys
import tempfile
import time

PROMPTS = [p.encode() for p in (
    "选择或输入一个提交类型(必填): ",
    "说明本次提交的影响范围(必填): ",
    "对本次提交进行简短描述(必填): ",
    "对本次提交进行完整描述(选填): ",
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ",
    "如果本次提交针对某个issue, 列出关闭的issues(选填): ",
)]
TARGET = 2.0


class Pty:
    def __init__(self, argv, env):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.seen = b""

    def wait_for(self, text, timeout=10.0):
        """Reads until `text` has come after what was seen; returns when."""
        deadline = time.monotonic() + timeout
        while text not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0:
                sys.exit("enter latency benchmark: no %r" % text.decode())
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    self.seen += os.read(self.fd, 1 << 16)
                except OSError:
                    sys.exit("enter latency benchmark: the program ended")
        now = time.perf_counter()
        self.seen = self.seen[self.seen.index(text) + len(text):]
        return now

    def enter(self, prompt):
        """Seconds from Enter to `prompt`."""
        start = time.perf_counter()
        os.write(self.fd, b"\r")
        return self.wait_for(prompt) - start

    def type(self, text):
        os.write(self.fd, text)
        self.wait_for(text)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def commitform_times(program, env, runs):
    times = []
    for _ in range(runs):
        run = Pty([program], env)
        run.wait_for(PROMPTS[0])
        for i, answer in enumerate((b"1", b"x", b"x", b"", b"")):
            if answer:
                run.type(answer)
            times.append(run.enter(PROMPTS[i + 1]))
        run.close()
    return times


def readline_times(bash, env, count):
    run = Pty([bash, "--norc", "--noprofile", "-c",
               'while read -e -r -p "p: " line; do :; done'], env)
    run.wait_for(b"p: ")
    times = []
    for _ in range(count):
        run.type(b"x")
        times.append(run.enter(b"p: "))
    run.close()
    return times


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--runs", type=int, default=20)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        git = os.path.join(work, "git")
        with open(git, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(git, 0o755)
        env = dict(os.environ, PATH=work + ":/usr/bin:/bin", HOME=work,
                   TERM="xterm-256color", LANG="C.UTF-8", INPUTRC="/dev/null")
        ours = commitform_times(os.path.abspath(args.commitform), env, args.runs)
        bash = "/bin/bash" if os.path.exists("/bin/bash") else "/usr/bin/bash"
        theirs = readline_times(bash, env, len(ours))
    mine, base = statistics.median(ours), statistics.median(theirs)
    ratio = mine / base
    print("## Enter to the next prompt\n")
    print("| What | Median | Samples |")
    print("|---|---|---|")
    print("| commitform, Enter to the next question | %.3f ms | %d |" % (mine * 1e3, len(ours)))
    print("| bash `read -e` (readline), Enter to its prompt | %.3f ms | %d |" % (base * 1e3, len(theirs)))
    print("| ratio | %.2fx | target <= %.0fx: %s |" % (ratio, TARGET,
                                                     "PASS" if ratio <= TARGET else "MISS"))
    print()


if __name__ == "__main__":
    main()
