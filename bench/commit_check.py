"""Times what comes before the first question at a terminal: git's check
that the commit can be made and the read of a refused commit, and prints a
Markdown table (see BENCHMARKS.md).

Called by bench/run; runs on its own too:

    python3 bench/commit_check.py --commitform build-bench/commitform \
        [--baseline path/to/a/build/without/them]

In a generated repository of 100,000 tracked files and 10,000 commits, with
one change staged, it times the check's git command line alone (kept equal
to src/commit/pre_check.cc), git's cheapest index check (git diff-index
--cached --quiet HEAD), and the time from the start of the program at a
pseudo-terminal to the first question drawn, with the check and the read,
and, given a build without them (--baseline), without. Runs of the commands
compared alternate, after warm-up runs; figures are medians.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from amend_scopes import WARMUP, first_question, interleaved, ms

TARGET_EXTRA_S = 0.005
SLOW_DRY_RUN_S = 0.050

# The check, as src/commit/pre_check.cc runs it.
CHECK = ["commit", "--dry-run", "--no-verify", "--untracked-files=no"]
CHECK_SETTINGS = [("color.status", "never"), ("status.aheadBehind", "false"),
                  ("status.submoduleSummary", "false")]
INDEX_CHECK = ["diff-index", "--cached", "--quiet", "HEAD"]


def make_repository(path, files, commits, env):
    """`files` tracked files in directories of 1,000, `commits` commits (the
    first adds them all, each later one changes one file), checked out, and
    one more change staged."""
    os.makedirs(path)
    git = shutil.which("git")
    subprocess.run([git, "init", "-q", "-b", "main"], cwd=path, env=env,
                   check=True)
    stream = [b"blob\nmark :1\ndata 2\nx\n"]
    first = [b"M 100644 :1 d%d/f%d\n" % (i // 1000, i) for i in range(files)]
    for c in range(commits):
        message = b"feat(core): change %d\n" % c
        stream.append(
            b"commit refs/heads/main\ncommitter Bench <bench@example.org> "
            b"%d +0000\ndata %d\n%s" % (1600000000 + c, len(message), message))
        if c == 0:
            stream.extend(first)
        else:
            content = b"%d\n" % c
            stream.append(b"M 100644 inline d%d/f%d\ndata %d\n%s\n"
                          % ((c % files) // 1000, c % files, len(content),
                             content))
        stream.append(b"\n")
    subprocess.run([git, "fast-import", "--quiet"], cwd=path, env=env,
                   input=b"".join(stream), check=True)
    subprocess.run([git, "reset", "-q", "--hard", "main"], cwd=path, env=env,
                   check=True)
    with open(os.path.join(path, "d0", "f0"), "w") as f:
        f.write("staged\n")
    subprocess.run([git, "add", "d0/f0"], cwd=path, env=env, check=True)


def time_git(args, cwd, env, statuses=(0,)):
    """Wall time of one git run, in seconds, output discarded."""
    start = time.perf_counter()
    done = subprocess.run([shutil.which("git"), *args], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode not in statuses:
        raise RuntimeError(f"git {args} ended with status {done.returncode}")
    return elapsed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--baseline", help="a build without the check and the read")
    p.add_argument("--runs", type=int, default=30)
    p.add_argument("--files", type=int, default=100000)
    p.add_argument("--commits", type=int, default=10000)
    args = p.parse_args()
    if shutil.which("git") is None:
        print("commit check benchmark: git not found, left out",
              file=sys.stderr)
        return
    commitform = os.path.abspath(args.commitform)
    baseline = os.path.abspath(args.baseline) if args.baseline else None

    work = tempfile.mkdtemp(prefix="commitform-bench-check-")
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
        check_env = dict(env, GIT_CONFIG_COUNT=str(len(CHECK_SETTINGS)))
        for n, (key, value) in enumerate(CHECK_SETTINGS):
            check_env[f"GIT_CONFIG_KEY_{n}"] = key
            check_env[f"GIT_CONFIG_VALUE_{n}"] = value
        repo = os.path.join(work, "repo")
        started = time.perf_counter()
        make_repository(repo, args.files, args.commits, env)
        print(f"generated {args.files} files and {args.commits} commits in "
              f"{time.perf_counter() - started:.1f} s", file=sys.stderr)

        runs = max(10, args.runs)
        timed = [lambda: time_git(CHECK, repo, check_env),
                 lambda: time_git(INDEX_CHECK, repo, env, (1,)),
                 lambda: first_question(commitform, False, repo, env)]
        if baseline:
            timed.append(lambda: first_question(baseline, False, repo, env))
        samples = interleaved(timed, runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    med = statistics.median
    dry_run, index_check, first = samples[:3]
    without = samples[3] if baseline else None
    print("## Before the first question\n")
    print(f"Runs: {runs} per command after {WARMUP} warm-up runs, commands "
          "interleaved run by run; figures are medians. Repository: "
          f"{args.files:,} tracked files, {args.commits:,} commits, one "
          "change staged.\n")
    print("| What | Figure | Target | Result |")
    print("|---|---|---|---|")
    print(f"| the check alone (git commit --dry-run) vs git diff-index "
          f"--cached --quiet HEAD | {ms(med(dry_run))} vs "
          f"{ms(med(index_check))} ({med(dry_run) / med(index_check):.1f}x) "
          f"| (reported; {ms(SLOW_DRY_RUN_S)} noted) | "
          f"{'over' if med(dry_run) > SLOW_DRY_RUN_S else 'under'} |")
    if first is None:
        print("| first question at a terminal | not measured: the prompt did "
              "not come | - | - |")
        return
    extra = med(first) - med(dry_run)
    print(f"| first question at a terminal, with the check and the read "
          f"(beyond the check alone) | {ms(med(first))} ({ms(extra)}) | "
          f"<= check + {ms(TARGET_EXTRA_S)} | "
          f"{'PASS' if extra <= TARGET_EXTRA_S else 'MISS'} |")
    if without is None:
        print("| first question at a terminal, without them | not measured: "
              "no --baseline build given | (reported) | - |")
    else:
        print(f"| first question at a terminal, without them | "
              f"{ms(med(without))} | (reported) | - |")


if __name__ == "__main__":
    main()
