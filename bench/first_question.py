"""Times the first question at a terminal as the repository grows, and runs
starts beside another git that keeps taking the index's lock; prints a
Markdown table (see BENCHMARKS.md).

Called by bench/run; runs on its own too:

    python3 bench/first_question.py --commitform build-bench/commitform \
        [--baseline path/to/another/build] [--cache build-bench/repos]

Repositories of 10, 10,000, 100,000 and 1,000,000 tracked files (in
directories of 1,000, made with `git fast-import`, checked out, one change
staged) are generated once and kept under --cache, as the largest takes a
while. In each it times the start of the program at a pseudo-terminal to
the first question drawn, with and without -amend (to HEAD's type drawn
after the prompt), and gives each figure's ratio to the one at 10 files.
Then, in the repository of 10,000 files, it makes starts while a loop of
`git update-index -q --refresh` runs beside them: it counts the starts that
end before their first question and the commits recorded when each start is
answered at once. Runs of the builds compared alternate, after warm-up runs;
figures are medians.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import termios
import threading
import time

from amend_scopes import WARMUP, Terminal, interleaved, ms

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests"))
import program_texts as texts  # noqa: E402

SIZES = [10, 10_000, 100_000, 1_000_000]
RATIO_TARGET = 1.3
LOCK_STARTS = 30
LOCK_FILES = 10_000
HEAD_TYPE = b"perf"

P_TYPE = texts.P_TYPE.encode()
PROMPTS = [p.encode() for p in (texts.P_SCOPE, texts.P_SUBJECT, texts.P_BODY,
                                texts.P_BREAKING, texts.P_CLOSES)]


def git(*args, cwd, env, **kwargs):
    return subprocess.run([shutil.which("git"), *args], cwd=cwd, env=env,
                          check=True, **kwargs)


def make_repository(path, files, env):
    """`files` tracked files in directories of 1,000, in two commits (the
    second's message of type perf), checked out, one change staged. Made
    aside and moved in place, so that one cut short is made again."""
    aside = path + ".new"
    shutil.rmtree(aside, ignore_errors=True)
    os.makedirs(aside)
    git("init", "-q", "-b", "main", cwd=aside, env=env)
    message = b"perf(core): faster\n"
    stream = [b"blob\nmark :1\ndata 2\nx\n",
              b"commit refs/heads/main\nmark :2\n"
              b"committer Bench <bench@example.org> 1600000000 +0000\n"
              b"data 5\nbase\n"]
    stream.extend(b"M 100644 :1 d%d/f%d\n" % (i // 1000, i)
                  for i in range(files))
    stream.append(b"\ncommit refs/heads/main\n"
                  b"committer Bench <bench@example.org> 1600000001 +0000\n"
                  b"data %d\n%sfrom :2\nM 100644 inline d0/f0\ndata 2\ny\n\n"
                  % (len(message), message))
    git("fast-import", "--quiet", cwd=aside, env=env,
        input=b"".join(stream))
    git("reset", "-q", "--hard", "main", cwd=aside, env=env)
    stage(aside, env, "staged\n")
    os.rename(aside, path)


def stage(repo, env, text):
    """Stages a change, as often as another git's lock turns it away."""
    with open(os.path.join(repo, "d0", "f0"), "w") as f:
        f.write(text)
    for _ in range(1000):
        if subprocess.run([shutil.which("git"), "add", "d0/f0"], cwd=repo,
                          env=env, stderr=subprocess.DEVNULL).returncode == 0:
            return
        time.sleep(0.005)
    raise RuntimeError("could not stage a change beside the lock loop")


def repository(cache, files, env, name="files"):
    path = os.path.join(cache, f"{name}-{files}")
    # Left by a run of the benchmark cut short; no git works here otherwise.
    lock = os.path.join(path, ".git", "index.lock")
    if os.path.exists(lock):
        os.remove(lock)
    if not os.path.isdir(path):
        started = time.perf_counter()
        make_repository(path, files, env)
        print(f"generated {files:,} files in "
              f"{time.perf_counter() - started:.1f} s", file=sys.stderr)
    return path


def end(term):
    """Ends a run as a closed window does, so that the git still checking
    beside the first question ends on its own signal and takes its lock
    away, which a git ended by force would leave behind."""
    try:
        os.killpg(term.proc.pid, signal.SIGHUP)
        term.proc.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    term.close()


def first_question(commitform, amend, cwd, env):
    """Seconds from the start to the first question drawn (with -amend, to
    HEAD's type drawn after it); None when it does not come."""
    term = Terminal([commitform] + (["-amend"] if amend else []), cwd, env)
    try:
        if term.wait_for(P_TYPE, timeout=10) is None:
            return None
        if amend:
            at = term.output.find(P_TYPE) + len(P_TYPE)
            done = term.wait_for(HEAD_TYPE, at, timeout=10)
        else:
            done = time.perf_counter()
        return None if done is None else done - term.start
    finally:
        end(term)


def editing(term):
    """Waits until the line editor holds the terminal (its line mode off):
    keys sent between two questions, while the terminal collects lines
    itself, are its own to echo and edit, as for any program."""
    end = time.perf_counter() + 10
    while termios.tcgetattr(term.master)[3] & termios.ICANON:
        if time.perf_counter() > end:
            return False
        time.sleep(0.001)
    return True


def answered_start(commitform, cwd, env):
    """One start answered at once: whether the first question came, then
    whether the program ended with status 0."""
    term = Terminal([commitform], cwd, env)
    try:
        if term.wait_for(P_TYPE, timeout=10) is None:
            return False, False
        term.send(b"1\r")
        at = 0
        for prompt, answer in zip(PROMPTS, [b"core", b"x", b"", b"", b""]):
            if term.wait_for(prompt, at, timeout=10) is None or \
                    not editing(term):
                return True, False
            at = term.output.find(prompt, at) + len(prompt)
            term.send(answer + b"\r")
        try:
            status = term.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            return True, False
        return True, status == 0
    finally:
        end(term)


class LockLoop:
    """`git update-index -q --refresh` over and over, as an editor's git
    integration runs it, until stopped."""

    def __init__(self, repo, env):
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(repo, env),
                                        daemon=True)
        self._thread.start()

    def _run(self, repo, env):
        while not self._stop.is_set():
            subprocess.run([shutil.which("git"), "update-index", "-q",
                            "--refresh"], cwd=repo, env=env,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def stop(self):
        self._stop.set()
        self._thread.join()


def beside_the_lock(commitform, repo, env, starts):
    """Starts made beside the lock loop: how many ended before their first
    question, and how many commits were recorded."""
    count = lambda: int(git("rev-list", "--count", "HEAD", cwd=repo, env=env,
                            capture_output=True).stdout)
    before = count()
    ended = 0
    loop = LockLoop(repo, env)
    try:
        for i in range(starts):
            stage(repo, env, f"change {i} {time.time()}\n")
            asked, _ = answered_start(commitform, repo, env)
            ended += not asked
    finally:
        loop.stop()
    return ended, count() - before


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--baseline", help="another build, timed beside it")
    p.add_argument("--runs", type=int, default=20)
    p.add_argument("--cache", help="where the repositories are kept")
    p.add_argument("--sizes", default=",".join(map(str, SIZES)))
    args = p.parse_args()
    if shutil.which("git") is None:
        print("first question benchmark: git not found, left out",
              file=sys.stderr)
        return
    here = os.path.dirname(os.path.abspath(__file__))
    cache = os.path.abspath(args.cache or os.path.join(
        here, "..", "build-bench", "repos"))
    os.makedirs(cache, exist_ok=True)
    home = os.path.join(cache, "home")
    os.makedirs(home, exist_ok=True)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "XDG_CONFIG_HOME": home, "GIT_CONFIG_NOSYSTEM": "1",
           "LANG": "C.UTF-8", "TERM": "xterm-256color",
           "GIT_AUTHOR_NAME": "Bench", "GIT_AUTHOR_EMAIL": "bench@example.org",
           "GIT_COMMITTER_NAME": "Bench",
           "GIT_COMMITTER_EMAIL": "bench@example.org"}
    builds = [("this build", os.path.abspath(args.commitform))]
    if args.baseline:
        builds.append(("baseline", os.path.abspath(args.baseline)))
    sizes = [int(s) for s in args.sizes.split(",")]
    runs = max(5, args.runs)

    # (build, amend) -> {files: median seconds}
    figures = {}
    for files in sizes:
        repo = repository(cache, files, env)
        timed, keys = [], []
        for name, program in builds:
            for amend in (False, True):
                timed.append(lambda p=program, a=amend:
                             first_question(p, a, repo, env))
                keys.append((name, amend))
        samples = interleaved(timed, runs)
        for key, s in zip(keys, samples):
            figures.setdefault(key, {})[files] = (
                None if s is None else statistics.median(s))

    print("## The first question at any size\n")
    print(f"Runs: {runs} per build and size after {WARMUP} warm-up runs, "
          "interleaved; figures are medians, from the start of the program "
          "at a pseudo-terminal to the first question drawn (with -amend, "
          "to HEAD's type drawn in its answer). Ratio: to the same build's "
          f"figure at {sizes[0]:,} files.\n")
    print("| Build | -amend | " +
          " | ".join(f"{f:,} files" for f in sizes) +
          f" | Target at {sizes[-1]:,} |")
    print("|---|---|" + "---|" * len(sizes) + "---|")
    for (name, amend), by_size in figures.items():
        base = by_size.get(sizes[0])
        cells = []
        for f in sizes:
            t = by_size.get(f)
            if t is None:
                cells.append("did not come")
            elif base:
                cells.append(f"{ms(t)} ({t / base:.2f}x)")
            else:
                cells.append(ms(t))
        last = by_size.get(sizes[-1])
        result = ("-" if last is None or not base else
                  "PASS" if last / base <= RATIO_TARGET else "MISS")
        print(f"| {name} | {'yes' if amend else 'no'} | " + " | ".join(cells)
              + f" | <= {RATIO_TARGET}x: {result} |")

    # Of its own: the starts there add commits.
    repo = repository(cache, LOCK_FILES, env, "lock")
    print(f"\n{LOCK_STARTS} starts at {LOCK_FILES:,} files, each answered at "
          "once, beside a loop of `git update-index -q --refresh`:\n")
    print("| Build | ended before their question | commits recorded | "
          "Target |")
    print("|---|---|---|---|")
    for name, program in builds:
        ended, recorded = beside_the_lock(program, repo, env, LOCK_STARTS)
        ok = ended == 0 and recorded == LOCK_STARTS
        print(f"| {name} | {ended} of {LOCK_STARTS} | {recorded} of "
              f"{LOCK_STARTS} | 0 and {LOCK_STARTS}: "
              f"{'PASS' if ok else 'MISS'} |")


if __name__ == "__main__":
    main()
