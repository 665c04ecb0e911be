"""Runs the commitform benchmark and prints a Markdown table.

Called by bench/run, which builds the program and the two C helpers:
`measure` (times one run and reads its peak resident set through wait4) and
a stand-in for git that prints FAKE_GIT_BYTES bytes and exits.

Every figure compares or collects runs made side by side in this one
invocation. The commands that read piped answers are timed by our own loop,
which alternates them run by run: Debian's hyperfine (1.15) can feed standard
input only through a shell, and its correction for the shell's start-up is
too unsteady on a busy machine for sub-millisecond differences. hyperfine,
when present, times the start-up pair (no input, no shell), in rounds that
swap the order of the two commands. Times are medians; a peak RSS is the
median of the runs' peaks.
"""

import argparse
import json
import os
import platform
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

MIB = 1 << 20
WARMUP = 3
HYPERFINE_ROUNDS = 4
SCALE_SIZES_MIB = (1, 16, 64)

# Short answers: type 1, a scope, a subject, the three optional ones empty.
TYPICAL_ANSWERS = b"1\nbench\nmeasure the overhead\n\n\n\n"
# The message commitform lays out from them, for git run directly.
TYPICAL_MESSAGE = b"feat(bench): measure the overhead\n\n"


class Samples:
    """Per-run figures of one command; the properties are medians."""

    def __init__(self):
        self.walls, self.rsss, self.cpus = [], [], []

    def add(self, wall, rss, cpu):
        self.walls.append(wall)
        self.rsss.append(rss)
        self.cpus.append(cpu)

    # The median of this command's wall time over `other`'s, run by run: the
    # commands took turns, so each pair ran under the same load and the
    # machine's drift cancels out.
    def paired_ratio(self, other):
        return statistics.median(a / b for a, b in zip(self.walls, other.walls))

    wall = property(lambda self: statistics.median(self.walls))
    rss = property(lambda self: statistics.median(self.rsss))
    cpu = property(lambda self: statistics.median(self.cpus))


class Bench:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.runs = max(20, args.runs)
        self.scale_runs = max(20, args.runs // 5)
        self.base_env = {
            k: v for k, v in os.environ.items() if k not in ("TMPDIR", "FAKE_GIT_BYTES")
        }
        self.fake_env = dict(self.base_env, PATH=args.fake_git_dir + ":/usr/bin:/bin")
        self.answers = self.file("answers", TYPICAL_ANSWERS)
        self.message = self.file("message", TYPICAL_MESSAGE)
        self.timer = "the same loop"
        if args.hyperfine:
            version = subprocess.run(
                [args.hyperfine, "--version"], capture_output=True, text=True
            ).stdout.strip()
            self.timer = (version or "hyperfine") + " (-N, rounds in swapped order)"

    def file(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    # One run through the launcher: (wall seconds, peak RSS KiB, CPU seconds).
    def measure(self, cmd):
        argv = [self.args.measure]
        if cmd.get("stdin"):
            argv += ["-p", cmd["stdin"]]
        if cmd.get("stdout"):
            argv += ["-o", cmd["stdout"]]
        argv += ["--"] + cmd["argv"]
        done = subprocess.run(
            argv, env=cmd["env"], cwd=cmd.get("cwd"), capture_output=True, text=True
        )
        fields = done.stdout.split()
        if done.returncode != 0 or len(fields) != 4 or fields[2] != "0":
            sys.exit(
                "benchmark run failed: %s\n%s%s"
                % (shlex.join(cmd["argv"]), done.stdout, done.stderr)
            )
        return int(fields[0]) / 1e9, int(fields[1]), int(fields[3]) / 1e9

    # Runs each command `runs` times after a warm-up, alternating them run by
    # run (the order flips every run). Returns one Samples per command.
    def interleaved(self, cmds, runs):
        samples = [Samples() for _ in cmds]
        for r in range(WARMUP + runs):
            order = list(range(len(cmds)))
            if r % 2:
                order.reverse()
            for i in order:
                wall, rss, cpu = self.measure(cmds[i])
                if r >= WARMUP:
                    samples[i].add(wall, rss, cpu)
        return samples

    # Median wall times of commands that need no standard input, by hyperfine
    # when it is there: without a shell (-N), in rounds that swap the order of
    # the commands, the times of all rounds pooled.
    def startup_times(self, cmds):
        if not self.args.hyperfine:
            return [s.wall for s in self.interleaved(cmds, self.runs)]
        pooled = [[] for _ in cmds]
        per_round = -(-self.runs // HYPERFINE_ROUNDS)
        out = os.path.join(self.work, "hyperfine.json")
        for round_no in range(HYPERFINE_ROUNDS):
            order = list(range(len(cmds)))
            if round_no % 2:
                order.reverse()
            done = subprocess.run(
                [self.args.hyperfine, "-N", "--style", "none",
                 "--warmup", str(WARMUP), "--runs", str(per_round),
                 "--export-json", out]
                + [shlex.join(cmds[i]["argv"]) for i in order],
                env=cmds[0]["env"], capture_output=True, text=True,
            )
            if done.returncode != 0:
                sys.exit("hyperfine failed:\n" + done.stdout + done.stderr)
            with open(out) as f:
                results = json.load(f)["results"]
            for slot, i in enumerate(order):
                pooled[i] += results[slot]["times"]
        return [statistics.median(t) for t in pooled]

    def commitform(self, *flags, stdin=None, env=None, cwd=None, program=None,
                   stdout=None):
        return {
            "argv": [program or self.args.commitform, *flags],
            "stdin": stdin,
            "stdout": stdout,
            "env": env or self.fake_env,
            "cwd": cwd,
        }

    def git_repo(self):
        """A throw-away repository with one commit, and git's environment."""
        repo = os.path.join(self.work, "repo")
        home = os.path.join(self.work, "home")
        os.makedirs(repo)
        os.makedirs(home)
        env = dict(
            self.base_env,
            HOME=home,
            GIT_CONFIG_NOSYSTEM="1",
            GIT_AUTHOR_NAME="Bench",
            GIT_AUTHOR_EMAIL="bench@example.org",
            GIT_COMMITTER_NAME="Bench",
            GIT_COMMITTER_EMAIL="bench@example.org",
        )
        env.pop("GIT_DIR", None)
        env.pop("GIT_WORK_TREE", None)

        def git(*a):
            subprocess.run(["git", *a], cwd=repo, env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        git("init", "-q")
        git("config", "gc.auto", "0")
        git("config", "maintenance.auto", "false")
        git("config", "commit.gpgSign", "false")
        with open(os.path.join(repo, "file"), "w") as f:
            f.write("content\n")
        git("add", "file")
        git("commit", "-q", "-m", "initial")
        return repo, env


class Drain:
    """A pseudo-terminal ("pty") or a FIFO, a pipe with a name ("fifo"),
    that a thread of this process empties as fast as output arrives, for as
    long as the benchmark runs. `path` is what a command's standard output
    opens (measure's -o)."""

    def __init__(self, work, kind):
        if kind == "pty":
            # The slave end stays open here too, so that the terminal does
            # not hang up between runs.
            self.fd, self.slave = os.openpty()
            self.path = os.ttyname(self.slave)
        else:
            self.path = os.path.join(work, "fifo")
            os.mkfifo(self.path)
            # Open for reading and writing: a writer's open never waits, and
            # the reader never sees the end between runs.
            self.fd = os.open(self.path, os.O_RDWR)
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        while True:
            try:
                if not os.read(self.fd, 1 << 16):
                    return
            except OSError:
                return


def fmt_ms(seconds):
    return "%.2f ms" % (seconds * 1e3)


def fmt_mib(kib):
    return "%.1f MiB" % (kib / 1024)


def verdict(ok):
    return "PASS" if ok else "MISS"


def machine_line(cmake_cache):
    cpu = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    compiler = "unknown compiler"
    try:
        with open(cmake_cache) as f:
            for line in f:
                if line.startswith("CMAKE_CXX_COMPILER:"):
                    path = line.split("=", 1)[1].strip()
                    out = subprocess.run([path, "--version"], capture_output=True, text=True)
                    compiler = out.stdout.splitlines()[0]
                    break
    except (OSError, IndexError):
        pass
    load = os.getloadavg()[0]
    return "%s, %d CPUs, Linux %s, %s; load average %.2f at start" % (
        cpu, os.cpu_count(), platform.release(), compiler, load)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--commitform", required=True)
    p.add_argument("--cmake-cache", required=True)
    p.add_argument("--measure", required=True)
    p.add_argument("--fake-git-dir", required=True)
    p.add_argument("--runs", type=int, default=100)
    p.add_argument("--hyperfine")
    p.add_argument("--static-commitform")
    args = p.parse_args()
    # commitform refuses a git found through a relative PATH entry.
    for name in ("commitform", "measure", "fake_git_dir", "static_commitform"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    work = tempfile.mkdtemp(prefix="commitform-bench-")
    try:
        run(Bench(args, work), args)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(b, args):
    fake_git = os.path.join(args.fake_git_dir, "git")
    rows = []  # (item, what, figure, target, result)
    progress = lambda what: print("... " + what, file=sys.stderr, flush=True)

    # 1. Own overhead: the full run against the fake git it runs, started
    #    directly with the same arguments, next to the same fake git started
    #    through env(1): the least that any program standing between the
    #    user and git can add, one more process start. The target is stated
    #    against that floor, measured in the same runs.
    progress("1. own overhead")
    env_path = shutil.which("env") or "/usr/bin/env"
    fake_argv = [fake_git, "commit", "-F", b.message]
    static = args.static_commitform
    cmds = [
        b.commitform(stdin=b.answers),
        {"argv": fake_argv, "env": b.fake_env},
        {"argv": [env_path] + fake_argv, "env": b.fake_env},
    ]
    if static:
        cmds.append(b.commitform(stdin=b.answers, program=static))
    full, bare, via_env, *full_static = b.interleaved(cmds, b.runs)
    overhead = full.wall - bare.wall
    env_adds = via_env.wall - bare.wall
    rows.append(("1", "own overhead: full run (piped answers, fake git that "
                 "exits at once) minus the fake git alone, over what `env` "
                 "adds running the same fake git, medians",
                 "%.2fx (%s vs %s; full run %s, fake git %s; CPU %s vs %s)"
                 % (overhead / env_adds, fmt_ms(overhead), fmt_ms(env_adds),
                    fmt_ms(full.wall), fmt_ms(bare.wall), fmt_ms(full.cpu),
                    fmt_ms(bare.cpu)),
                 "<= 1.10x", verdict(overhead <= 1.10 * env_adds)))
    floor = full.paired_ratio(via_env)
    rows.append(("1", "the default build (as the README's commands make it): "
                 "full run / `env` running the fake git, median of the "
                 "ratios run by run",
                 "%.3fx" % floor, "<= 1.05x", verdict(floor <= 1.05)))
    rows.append(("1", "for scale: `env` running the fake git, minus the fake "
                 "git alone (one more process start)",
                 fmt_ms(via_env.wall - bare.wall), "(reported)", "-"))
    if static:
        rows.append(("1", "static build (`COMMITFORM_STATIC=ON`): full run / "
                     "`env` running the fake git, medians; the regular "
                     "build's ratio for comparison",
                     "%.2f (%s vs %s); regular build %.2f"
                     % (full_static[0].wall / via_env.wall,
                        fmt_ms(full_static[0].wall), fmt_ms(via_env.wall),
                        full.wall / via_env.wall), "(reported)", "-"))

    # 2. End to end with the real git: both amend the last commit of a
    #    throw-away repository with the same message; env again for scale.
    progress("2. end to end with git")
    repo, git_env = b.git_repo()
    git_path = shutil.which("git", path=git_env.get("PATH"))
    git_argv = [git_path, "commit", "--amend", "-F", b.message]
    # Both sides must record the same commit, or they do different work.
    b.measure(b.commitform("-amend", stdin=b.answers, env=git_env, cwd=repo))
    recorded = subprocess.run(
        ["git", "log", "-1", "--format=%B"], cwd=repo, env=git_env,
        capture_output=True, check=True).stdout
    if recorded.strip() != TYPICAL_MESSAGE.strip():
        sys.exit("commitform recorded %r, expected %r" % (recorded, TYPICAL_MESSAGE))
    tool, direct, git_via_env = b.interleaved([
        b.commitform("-amend", stdin=b.answers, env=git_env, cwd=repo),
        {"argv": git_argv, "env": git_env, "cwd": repo},
        {"argv": [env_path] + git_argv, "env": git_env, "cwd": repo},
    ], b.runs)
    ratio = tool.wall / git_via_env.wall
    rows.append(("2", "end to end: `commitform -amend` (piped answers) / "
                 "`env git commit --amend -F <file>`, medians",
                 "%.3f (%s vs %s; CPU %s vs %s); / `git commit` alone %.3f"
                 % (ratio, fmt_ms(tool.wall), fmt_ms(git_via_env.wall),
                    fmt_ms(tool.cpu), fmt_ms(git_via_env.cpu),
                    tool.wall / direct.wall),
                 "<= 1.05", verdict(ratio <= 1.05)))
    rows.append(("2", "for scale: `env git commit --amend -F <file>` / "
                 "`git commit --amend -F <file>`",
                 "%.3f (%s)" % (git_via_env.wall / direct.wall,
                                fmt_ms(git_via_env.wall)),
                 "(reported)", "-"))

    # 3. Start-up, and the peak memory of a typical run. The fake git is
    #    smaller than commitform, so the peak read is commitform's.
    progress("3. start-up")
    author_cmd = b.commitform("-author")
    true_cmd = {"argv": ["/bin/true"], "env": b.fake_env}
    startup = [author_cmd, true_cmd]
    if static:
        startup.append(b.commitform("-author", program=static))
    author_t, true_t, *static_t = b.startup_times(startup)
    author, true, typical = b.interleaved(
        [author_cmd, true_cmd, b.commitform(stdin=b.answers)], b.scale_runs)
    rows.append(("3", "start-up: `commitform -author` vs `/bin/true`, "
                 "median wall time",
                 "%s vs %s" % (fmt_ms(author_t), fmt_ms(true_t)),
                 "(reported)", "-"))
    if static:
        rows.append(("3", "static build: start-up, `commitform -author` / "
                     "`/bin/true`, median wall time; the regular build's "
                     "ratio for comparison",
                     "%.2f (%s); regular build %.2f"
                     % (static_t[0] / true_t, fmt_ms(static_t[0]),
                        author_t / true_t), "(reported)", "-"))
    author_paired, true_paired = b.interleaved([author_cmd, true_cmd], b.runs)
    floor = author_paired.paired_ratio(true_paired)
    rows.append(("3", "the default build: start-up, `commitform -author` / "
                 "`/bin/true`, median of the ratios run by run",
                 "%.3fx" % floor, "<= 1.05x", verdict(floor <= 1.05)))
    rows.append(("3", "start-up: `commitform -author` vs `/bin/true`, peak RSS",
                 "%s vs %s" % (fmt_mib(author.rss), fmt_mib(true.rss)),
                 "(reported)", "-"))
    rows.append(("-", "typical run (short answers, fake git): peak RSS",
                 fmt_mib(typical.rss), "< 4 MiB", verdict(typical.rss < 4 * 1024)))

    # 4. Scaling: one answer of N MiB on one line (the full description; the
    #    fake git exits at once), and a fake git printing N MiB. All six
    #    commands take turns, so a disturbance hits every size alike.
    progress("4. scaling")
    cmds, labels = [], []
    for size in SCALE_SIZES_MIB:
        body = b"1\nbench\nlarge answer\n" + b"a" * (size * MIB) + b"\n\n\n"
        cmds.append(b.commitform(stdin=b.file("answer-%d" % size, body)))
        labels.append(("answer", size))
    for size in SCALE_SIZES_MIB:
        env = dict(b.fake_env, FAKE_GIT_BYTES=str(size * MIB))
        cmds.append(b.commitform(stdin=b.answers, env=env))
        labels.append(("git output", size))
    scale = dict(zip(labels, b.interleaved(cmds, b.scale_runs)))

    scale_rows = []
    for kind, factor in (("answer", 3), ("git output", 2)):
        ok_mem = True
        for size in SCALE_SIZES_MIB:
            s = scale[kind, size]
            limit = factor * size * 1024 + 4 * 1024
            ok_mem &= s.rss <= limit
            scale_rows.append((kind, "%d MiB" % size, fmt_ms(s.wall),
                               "%.0f" % (size / s.wall), fmt_mib(s.rss),
                               "%s (%s)" % (fmt_mib(limit), verdict(s.rss <= limit))))
        t64 = scale[kind, 64].wall
        rows.append(("4", "%s of 64 MiB: median wall time" % kind, fmt_ms(t64),
                     "<= 500 ms", verdict(t64 <= 0.5)))
        rows.append(("4", "%s: peak RSS at 1, 16 and 64 MiB" % kind,
                     "see the scaling table", "<= %dx size + 4 MiB" % factor,
                     verdict(ok_mem)))
        # Linear growth: the cost of each further MiB from 16 to 64 MiB next
        # to that from 1 to 16 MiB. Fixed costs cancel; a cost quadratic in
        # the size would make the second slope about 5 times the first.
        s1, s16, s64 = (scale[kind, size] for size in SCALE_SIZES_MIB)
        t_slopes = ((s16.wall - s1.wall) / 15, (s64.wall - s16.wall) / 48)
        m_slopes = ((s16.rss - s1.rss) / 15, (s64.rss - s16.rss) / 48)
        t_ratio = t_slopes[1] / t_slopes[0] if t_slopes[0] > 0 else float("inf")
        m_ratio = m_slopes[1] / m_slopes[0] if m_slopes[0] > 0 else float("inf")
        rows.append(("4", "%s: linear growth, cost per MiB from 16 to 64 MiB "
                     "over that from 1 to 16 MiB" % kind,
                     "time %.2f (%.2f then %.2f ms/MiB), memory %.2f "
                     "(%.2f then %.2f MiB/MiB)"
                     % (t_ratio, t_slopes[0] * 1e3, t_slopes[1] * 1e3, m_ratio,
                        m_slopes[0] / 1024, m_slopes[1] / 1024),
                     "both <= 2", verdict(t_ratio <= 2 and m_ratio <= 2)))

    # 5. git's report at a terminal: shown as it comes, in constant memory,
    #    against the same report through a pipe, collected whole. Both
    #    readers are emptied by this process as fast as they can.
    progress("5. report at a terminal")
    env = dict(b.fake_env, FAKE_GIT_BYTES=str(64 * MIB))
    at_terminal, through_pipe = b.interleaved(
        [b.commitform(stdin=b.answers, env=env,
                      stdout=Drain(b.work, "pty").path),
         b.commitform(stdin=b.answers, env=env,
                      stdout=Drain(b.work, "fifo").path)], b.scale_runs)
    rows.append(("5", "git output of 64 MiB: peak RSS at a pseudo-terminal "
                 "(shown as it comes) vs through a pipe (collected); median "
                 "wall times",
                 "%s vs %s (%s vs %s)"
                 % (fmt_mib(at_terminal.rss), fmt_mib(through_pipe.rss),
                    fmt_ms(at_terminal.wall), fmt_ms(through_pipe.wall)),
                 "terminal < 4 MiB", verdict(at_terminal.rss < 4 * 1024)))
    # White space is held back until something follows it: a long run of it
    # must not be held as long as it is.
    env = dict(env, FAKE_GIT_SPACES="1")
    (spaces,) = b.interleaved(
        [b.commitform(stdin=b.answers, env=env,
                      stdout=Drain(b.work, "pty").path)], b.scale_runs)
    rows.append(("5", "git output of one `x` and 64 MiB of spaces (held back, "
                 "then dropped): peak RSS at a pseudo-terminal",
                 fmt_mib(spaces.rss), "< 4 MiB", verdict(spaces.rss < 4 * 1024)))

    print("## commitform benchmark")
    print()
    print("Machine: " + machine_line(args.cmake_cache) + ".")
    print()
    print("Runs: %d per command after %d warm-up runs, commands interleaved "
          "run by run (scaling and peak RSS: %d runs); start-up times by %s. "
          "Figures are medians; peak RSS is wait4's maximum resident set."
          % (b.runs, WARMUP, b.scale_runs, b.timer))
    print()
    print("| # | What | Figure | Target | Result |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()
    print("Scaling (item 4): one answer of N MiB on one line, and a fake git "
          "printing N MiB.")
    print()
    print("| Input | Size | Wall time | MiB/s | Peak RSS | Limit |")
    print("|---|---|---|---|---|---|")
    for row in scale_rows:
        print("| " + " | ".join(row) + " |")
    missed = [r for r in rows if r[4] == "MISS"]
    print()
    print("%d target(s) missed." % len(missed) if missed else "All targets met.")


if __name__ == "__main__":
    main()
