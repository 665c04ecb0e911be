"""Times the read-only git runs behind -amend and scope completion, and what
they add at a terminal, and prints a Markdown table (see BENCHMARKS.md).

Called by bench/run; runs on its own too:

    python3 bench/amend_scopes.py --commitform build-bench/commitform

In a repository of 100,000 commits made with git fast-import (and one of
1,000, to show that the scope read is bounded by its window) it times the two
git command lines the program runs (kept equal to src/commit/git_read.cc),
and then the program itself at a pseudo-terminal: the time to the first
question with -amend, without it, and the first Tab at the scope question.
Runs of the commands compared alternate, after warm-up runs; figures are
medians.
"""

import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests"))
import program_texts as texts  # noqa: E402

WARMUP = 3
TAB_TARGET_S = 0.050
# How long to wait for what the program draws before taking a feature as
# missing from the build under test.
FEATURE_WAIT_S = 3.0

# The read-only runs, as src/commit/git_read.cc makes them.
QUIET = ["--no-pager", "-c", "core.warnAmbiguousRefs=false"]
HEAD_READ = QUIET + ["-c", "log.showSignature=false", "log", "-n", "1",
                     "--no-color", "--encoding=UTF-8", "--pretty=format:%B",
                     "HEAD", "--"]
SCOPES_READ = QUIET + ["-c", "log.showSignature=false", "log", "-n", "1000",
                       "--no-color", "--encoding=UTF-8", "--format=%s",
                       "HEAD", "--"]

TYPES = ["feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"]
# "parser" is the only scope that starts with "pa": typed "pa", Tab has one
# candidate to complete.
SCOPES = ["core", "ui", "api", "登录", "注册", "docs", "build", "parser",
          "数据库", "cli", "i18n", "net", "存储", "config", "ci"]
HEAD_ANSWERS = ("perf", "数据库", "索引查询提速", "正文一\n\n正文二", "旧接口移除",
                "#42")


def layout(type_, scope, subject, body="", breaking="", closes=""):
    message = f"{type_}({scope}): {subject}\n\n"
    if body:
        message += body + "\n\n"
    if breaking:
        message += "BREAKING CHANGE: " + breaking + "\n\n"
    if closes:
        message += "Closes fix " + closes
    return message.encode()


def make_repository(path, commits, env):
    """A repository of `commits` commits on main, the last one laid out from
    HEAD_ANSWERS; the scopes of the others skewed, as real ones are."""
    os.makedirs(path)
    git = shutil.which("git")
    subprocess.run([git, "init", "-q", "-b", "main"], cwd=path, env=env,
                   check=True)
    chunks = []
    for i in range(commits):
        if i == commits - 1:
            message = layout(*HEAD_ANSWERS)
        else:
            # Skewed: the first scopes of the list are used most.
            scope = SCOPES[min(int(len(SCOPES) * (i * 7919 % 1000) ** 2
                                   / 1e6), len(SCOPES) - 1)]
            body = "说明第一段\n第二行\n\n第二段" if i % 3 == 0 else ""
            message = layout(TYPES[i % 8], scope, f"change {i}", body)
        chunks.append(
            b"commit refs/heads/main\nmark :%d\n"
            b"committer Bench <bench@example.org> %d +0000\ndata %d\n%s\n%s"
            % (i + 1, 1600000000 + i, len(message), message,
               b"from :%d\n" % i if i else b""))
    subprocess.run([git, "fast-import", "--quiet"], cwd=path, env=env,
                   input=b"".join(chunks), check=True)
    subprocess.run([git, "reset", "-q", "--hard", "main"], cwd=path, env=env,
                   check=True)
    # Something staged, so that git's check before the questions lets them
    # come.
    with open(os.path.join(path, "staged"), "w") as f:
        f.write("x\n")
    subprocess.run([git, "add", "staged"], cwd=path, env=env, check=True)


def time_command(cmd, cwd, env, measure):
    """Wall time of one run, in seconds, output discarded."""
    if measure:
        out = subprocess.run([measure, "--", *cmd], cwd=cwd, env=env,
                             capture_output=True, text=True, check=True)
        wall, _, status, _ = out.stdout.split()
        if int(status) != 0:
            raise RuntimeError(f"{cmd} ended with status {status}")
        return int(wall) / 1e9
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    return time.perf_counter() - start


class Terminal:
    """The program at a pseudo-terminal of 100 x 30, in a session of its
    own."""

    def __init__(self, cmd, cwd, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        self.master = master
        self.output = b""
        self.start = time.perf_counter()
        self.proc = subprocess.Popen(
            cmd, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def wait_for(self, text, after=0, timeout=FEATURE_WAIT_S):
        """The time at which `text` has appeared in the output at or after
        offset `after`, or None when it does not come within `timeout`."""
        end = time.perf_counter() + timeout
        while self.output.find(text, after) < 0:
            left = end - time.perf_counter()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                return None
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return None
            if not data:
                return None
            self.output += data
        return time.perf_counter()

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        os.close(self.master)


P_TYPE = texts.P_TYPE.encode()
P_SCOPE = texts.P_SCOPE.encode()


def first_question(commitform, amend, cwd, env):
    """Seconds from the start to the first question drawn (with -amend, to
    the starting answer drawn after it); None when it does not come."""
    term = Terminal([commitform] + (["-amend"] if amend else []), cwd, env)
    try:
        if term.wait_for(P_TYPE) is None:
            return None
        if amend:
            at = term.output.find(P_TYPE) + len(P_TYPE)
            done = term.wait_for(HEAD_ANSWERS[0].encode(), at)
        else:
            done = time.perf_counter()
        return None if done is None else done - term.start
    finally:
        term.close()


def first_tab(commitform, cwd, env):
    """Seconds from a Tab typed after "pa" at the scope question to "parser"
    drawn; None when it does not come."""
    term = Terminal([commitform], cwd, env)
    try:
        if term.wait_for(P_TYPE) is None:
            return None
        term.send(b"1\r")
        if term.wait_for(P_SCOPE) is None:
            return None
        at = term.output.find(P_SCOPE) + len(P_SCOPE)
        term.send(b"pa")
        if term.wait_for(b"pa", at) is None:
            return None
        at = term.output.find(b"pa", at) + 2
        start = time.perf_counter()
        term.send(b"\t")
        done = term.wait_for(b"rser", at)
        return None if done is None else done - start
    finally:
        term.close()


def interleaved(functions, runs):
    """Runs the functions in turn, the order flipped every run, after warm-up
    runs; the samples of each, or None for one whose run gave None."""
    samples = [[] for _ in functions]
    for i in range(WARMUP + runs):
        order = list(range(len(functions)))
        if i % 2:
            order.reverse()
        for k in order:
            if samples[k] is None:
                continue
            value = functions[k]()
            if value is None:
                samples[k] = None
            elif i >= WARMUP:
                samples[k].append(value)
    return samples


def ms(seconds):
    return "%.2f ms" % (seconds * 1e3)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--measure", help="bench/measure.c, built")
    p.add_argument("--runs", type=int, default=30)
    p.add_argument("--commits", type=int, default=100000)
    args = p.parse_args()
    commitform = os.path.abspath(args.commitform)
    git = shutil.which("git")
    if git is None:
        print("amend and scope benchmark: git not found, left out",
              file=sys.stderr)
        return

    work = tempfile.mkdtemp(prefix="commitform-bench-amend-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_CONFIG_HOME": home, "GIT_CONFIG_NOSYSTEM": "1",
               "LANG": "C.UTF-8", "TERM": "xterm-256color",
               "GIT_AUTHOR_NAME": "Bench",
               "GIT_AUTHOR_EMAIL": "bench@example.org",
               "GIT_COMMITTER_NAME": "Bench",
               "GIT_COMMITTER_EMAIL": "bench@example.org"}
        big = os.path.join(work, "big")
        small = os.path.join(work, "small")
        started = time.perf_counter()
        make_repository(big, args.commits, env)
        made = time.perf_counter() - started
        make_repository(small, 1000, env)
        print(f"generated {args.commits} commits with git fast-import in "
              f"{made:.1f} s", file=sys.stderr)

        runs = max(10, args.runs)
        scopes_big, scopes_small, head = interleaved(
            [lambda: time_command([git] + SCOPES_READ, big, env, args.measure),
             lambda: time_command([git] + SCOPES_READ, small, env,
                                  args.measure),
             lambda: time_command([git] + HEAD_READ, big, env, args.measure)],
            runs)
        plain, amend = interleaved(
            [lambda: first_question(commitform, False, big, env),
             lambda: first_question(commitform, True, big, env)], runs)
        [tab] = interleaved([lambda: first_tab(commitform, big, env)], runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    med = statistics.median
    print("## Amend and scope completion\n")
    print(f"Runs: {runs} per command after {WARMUP} warm-up runs, commands "
          "interleaved run by run; figures are medians. Repository: "
          f"{args.commits:,} commits made with git fast-import.\n")
    print("| What | Figure | Target | Result |")
    print("|---|---|---|---|")
    print(f"| scope read (git log of the last 1,000 subjects), "
          f"{args.commits:,} commits vs 1,000 | {ms(med(scopes_big))} vs "
          f"{ms(med(scopes_small))} | (reported) | - |")
    print(f"| HEAD read (git log -1 --format=%B) | {ms(med(head))} | "
          "(reported) | - |")
    if plain is None:
        print("| first question at a terminal | not measured: the prompt did "
              "not come | (reported) | - |")
    elif amend is None:
        print(f"| first question at a terminal, without -amend | "
              f"{ms(med(plain))} | (reported) | - |")
        print("| first question at a terminal, -amend | not measured: this "
              "build does not start from HEAD's answers | (reported) | - |")
    else:
        print(f"| first question at a terminal: -amend vs without (difference; "
              f"HEAD read alone) | {ms(med(amend))} vs {ms(med(plain))} "
              f"({ms(med(amend) - med(plain))}; {ms(med(head))}) | "
              "(reported) | - |")
    if tab is None:
        print("| first Tab at the scope question | not measured: this build "
              "does not complete scopes | <= 50 ms | - |")
    else:
        ok = med(tab) <= TAB_TARGET_S
        print(f"| first Tab at the scope question (\"pa\" to \"parser\"), "
              f"{args.commits:,} commits | {ms(med(tab))} | <= 50 ms | "
              f"{'PASS' if ok else 'MISS'} |")


if __name__ == "__main__":
    main()
