#!/usr/bin/env python3
"""The coverage check of the coverage build (test coverage_check).

Merges the coverage counters that the suite left, in the build tree and in
the directories of the runs that the test harness started (one a run, see
tests/support/run_program.cc), reads the line and branch coverage of src/
and lib/ with gcovr, prints the figures, and fails when a line or branch is
uncovered that accepted.txt does not list, or when one it lists is covered.

accepted.txt: entries "FILE: line: SOURCE" or "FILE: branch N of M: SOURCE"
(the Nth of the M branches of the line, from 0), SOURCE the line's text
without its indentation, so that an entry holds while code around it moves.
Every group of entries follows the comment saying why they are accepted.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("source", "build", "counters", "accepted", "gcovr", "gcov", "gcov-tool"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


def gcda_files(top, skip=()):
    """The counter files under top, relative to it, leaving out the trees skip."""
    found = []
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if os.path.join(root, d) not in skip]
        found += [os.path.relpath(os.path.join(root, f), top) for f in files if f.endswith(".gcda")]
    return found


def merge_runs(gcov_tool, runs, into):
    """Merges the runs' directories one by one into the directory into.
    Returns what gcov-tool could not read, as (run, complaint): a file of
    counters whose writing failed (a fault injected into it) is left out,
    and a run that gcov-tool cannot merge at all."""
    unreadable = []
    for run in runs:
        if not os.path.isdir(into):
            shutil.copytree(run, into)
            continue
        merged = into + ".next"
        result = subprocess.run([gcov_tool, "merge", "-o", merged, into, run],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        unreadable += [(run, line) for line in result.stderr.splitlines() if line.strip()]
        if result.returncode != 0:
            unreadable.append((run, "gcov-tool merge failed, status %d" % result.returncode))
            shutil.rmtree(merged, ignore_errors=True)
            continue
        shutil.rmtree(into)
        os.rename(merged, into)
    return unreadable


def merge_counters(args, work):
    """Merges every run's counters into those of the build tree."""
    runs = sorted(os.path.join(args.counters, d) for d in os.listdir(args.counters))
    runs = [r for r in runs if gcda_files(r)]
    # A few runs of merges side by side, then their results.
    chunks = [runs[i::8] for i in range(8) if runs[i::8]]
    with concurrent.futures.ThreadPoolExecutor(len(chunks) or 1) as pool:
        parts = [os.path.join(work, "part%d" % i) for i in range(len(chunks))]
        unreadable = sum(pool.map(lambda c, p: merge_runs(args.gcov_tool, c, p), chunks, parts), [])
    # Then those of the build tree, which the test programs wrote.
    base = os.path.join(work, "base")
    for name in gcda_files(args.build, skip=(args.counters, work)):
        os.makedirs(os.path.dirname(os.path.join(base, name)), exist_ok=True)
        shutil.copy(os.path.join(args.build, name), os.path.join(base, name))
    total = os.path.join(work, "total")
    failed = merge_runs(args.gcov_tool, [base] + [p for p in parts if os.path.isdir(p)], total)
    if failed:
        sys.exit("cannot merge the merged counters: %s: %s" % failed[0])
    for name in gcda_files(total):
        shutil.copy(os.path.join(total, name), os.path.join(args.build, name))
    return len(runs), unreadable


def coverage(args):
    """gcovr's report of src/ and lib/, as its JSON."""
    build = os.path.realpath(args.build)
    # The filters are relative to the working directory, the sources'. The
    # tests' directory holds the parser compiled without assertions.
    command = [args.gcovr, "--root", ".", "--gcov-executable", args.gcov, "-j", "8",
               "--filter", "src/", "--filter", "lib/", "--json", "-",
               os.path.join(build, "src"), os.path.join(build, "lib"), os.path.join(build, "tests")]
    result = subprocess.run(command, stdout=subprocess.PIPE, check=True, text=True,
                            cwd=args.source)
    return json.loads(result.stdout)


def uncovered(report, source):
    """The uncovered entries, and the figures: lines and branches, covered
    and in all."""
    entries = []
    figures = {"lines": [0, 0], "branches": [0, 0]}
    for f in report["files"]:
        with open(os.path.join(source, f["file"]), encoding="utf-8") as text:
            lines = text.read().splitlines()
        for line in f["lines"]:
            if line.get("gcovr/noncode"):
                continue
            code = lines[line["line_number"] - 1].strip()
            figures["lines"][1] += 1
            if line["count"] > 0:
                figures["lines"][0] += 1
            else:
                entries.append("%s: line: %s" % (f["file"], code))
            branches = line["branches"]
            for n, branch in enumerate(branches):
                figures["branches"][1] += 1
                if branch["count"] > 0:
                    figures["branches"][0] += 1
                else:
                    entries.append("%s: branch %d of %d: %s" % (f["file"], n, len(branches), code))
    return entries, figures


def accepted_entries(path):
    """The entries of the accepted list; every group must follow its reason."""
    entries = []
    reason = False
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if line.startswith("#"):
                reason = True
            elif not line.strip():
                reason = False
            elif not reason:
                sys.exit("%s:%d: an entry without its reason: %s" % (path, number, line))
            else:
                entries.append(line.strip())
    return entries


def main():
    args = parse_arguments()
    with tempfile.TemporaryDirectory(dir=args.build, prefix="coverage-merge.") as work:
        runs, unreadable = merge_counters(args, work)
    print("merged the counters of %d runs of programs" % runs)
    # A run under an injected fault may have failed to write its counters:
    # gcov-tool leaves such a file out, and the rest of the run stays.
    if unreadable:
        print("left out %d unreadable files of counters of %d runs, such as %s: %s"
              % (len(unreadable), len(set(run for run, _ in unreadable)),
                 os.path.basename(unreadable[0][0]), unreadable[0][1]))
    found, figures = uncovered(coverage(args), args.source)
    for name, (covered, total) in figures.items():
        print("%s of src/ and lib/: %d of %d covered (%.1f%%)"
              % (name, covered, total, 100.0 * covered / max(total, 1)))
    # An entry stands for as many lines of the same text as it is listed.
    found = collections.Counter(found)
    accepted = collections.Counter(accepted_entries(args.accepted))
    new = list((found - accepted).elements())
    stale = list((accepted - found).elements())
    for e in new:
        print("uncovered, and not in %s: %s" % (os.path.basename(args.accepted), e))
    for e in stale:
        print("covered, or gone, but still in %s: %s" % (os.path.basename(args.accepted), e))
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main())
