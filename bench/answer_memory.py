"""The peak memory of a whole run with one long answer, at a terminal.

Runs the built program at a pseudo-terminal of 80x24, 3x2 and 1x1 cells,
pastes an answer of 8 MiB at the short description, leaves the optional
questions empty and reads the program's peak resident set (VmHWM) while the
fake git it started runs: by then the answer has been edited, finished,
kept in the history, laid out as the message and handed to git.

Called by bench/run; on its own:

    python3 bench/answer_memory.py --commitform build/commitform

Prints a Markdown section: each window's peak beside the target of 3x the
answer plus 4 MiB.
"""

import argparse
import os
import sys
import tempfile
import time

from editor_keys import (Editor, SCOPE_PROMPT, SUBJECT_PROMPT, TYPE_PROMPT,
                         ascii_text, verdict)

MIB = 1024 * 1024
OPTIONAL = "(选填): ".encode()  # the end of each optional question's prompt
WINDOWS = ((80, 24), (3, 2), (1, 1))


def fake_git(work):
    """A git that, asked to record the message file (-F), marks that it runs
    and waits to be killed; the checks and reads before the questions find
    nothing."""
    path = os.path.join(work, "git")
    with open(path, "w") as f:
        f.write('#!/bin/sh\n'
                'for arg; do\n'
                '  [ "$arg" = -F ] && { : > "$BENCH_GIT_RUNS"; exec sleep 600; }\n'
                'done\n'
                'exit 0\n')
    os.chmod(path, 0o755)
    return work


def peak_while_git_runs(program, work, columns, rows, text):
    mark = os.path.join(work, "git-runs")
    if os.path.exists(mark):
        os.unlink(mark)
    editor = Editor(program, fake_git(work), columns, rows,
                    env={"BENCH_GIT_RUNS": mark})
    try:
        editor.wait_for(TYPE_PROMPT)
        editor.send(b"1\r")
        editor.wait_for(SCOPE_PROMPT)
        editor.send(b"bench\r")
        editor.wait_for(SUBJECT_PROMPT)
        with editor.lock:
            before = editor.written
        editor.paste(text)
        editor.settled(before, settle=0.5, timeout=900)
        editor.send(b"\r")
        deadline = time.monotonic() + 900
        while not os.path.exists(mark):
            # The optional questions: each left empty.
            with editor.lock:
                asked = OPTIONAL in editor.tail
                if asked:
                    editor.tail = b""
            if asked:
                editor.send(b"\r")
            if time.monotonic() > deadline:
                sys.exit("memory benchmark: git was never run")
            time.sleep(0.01)
        return editor.peak_kib()
    finally:
        editor.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--commitform", required=True)
    parser.add_argument("--size-mib", type=int, default=8)
    args = parser.parse_args()
    size = args.size_mib * MIB
    text = ascii_text(size)
    limit_kib = (3 * size + 4 * MIB) // 1024
    out = ["", "### A long answer at a terminal: peak memory", "",
           "One answer of %d MiB pasted at the short description, the other "
           "questions left empty; the program's VmHWM while the fake git it "
           "started runs." % args.size_mib, "",
           "| Window | Peak RSS | Target | Result |", "|---|---|---|---|"]
    with tempfile.TemporaryDirectory() as work:
        for columns, rows in WINDOWS:
            peak = peak_while_git_runs(args.commitform, work, columns, rows, text)
            out.append("| %dx%d | %.1f MiB | <= %.1f MiB (3x the answer + 4 MiB) | %s |"
                       % (columns, rows, peak / 1024, limit_kib / 1024,
                          verdict(peak <= limit_kib)))
            print("... %dx%d: %.1f MiB" % (columns, rows, peak / 1024),
                  file=sys.stderr, flush=True)
    print("\n".join(out))


if __name__ == "__main__":
    main()
