#!/usr/bin/env python3
"""Turns what bench/run measured into bench/RESULTS.md, and judges it.

    report.py [--record] MEASURED RESULTS BEFORE

MEASURED is the directory that bench/run fills:
  about      "key value" lines: date, machine, toolchain, source
  counts     "NAME INSTRUCTIONS BYTES": callgrind's count of one pass of
             each benchmark (FUNCTION/CORPUS) and the corpus's input bytes
  times.csv  Google Benchmark's results, medians of 5 repetitions

Writes the report to RESULTS, and exits 1 when a style of quote_render costs
more than 2% over its figure in BEFORE (bench/quote_render_before.txt) on
any corpus. With --record, writes the counts measured to BEFORE instead.
"""

import argparse
import csv
import sys
from pathlib import Path

GATE = 1.02
CORPORA = {
    "names": "4000 file names, ASCII, some with spaces, quotes, shell specials and control bytes (C)",
    "utf8": "4000 strings of Latin, Greek, Cyrillic, CJK, Hangul, Hebrew and Arabic words and emoji (C.UTF-8)",
    "utf8names": "4000 file names of accented Latin, Cyrillic, Greek, CJK and emoji words among ASCII ones (C.UTF-8)",
    "at": "4000 lists of addresses and handles such as @alice@example.org,bob@git:@ops (C)",
    "at_letters": "the same with q in place of every '@', which shows what the at signs cost (C)",
    "printable": "4000 strings of 1 to 48 bytes drawn evenly from space to tilde (C)",
}


def read_pairs(path):
    return dict(line.split(" ", 1) for line in path.read_text().splitlines())


def read_counts(path):
    """Instructions per input byte, by (function, corpus), in bench/run's order."""
    per_byte = {}
    for line in path.read_text().splitlines():
        name, count, size = line.split()
        per_byte[tuple(name.split("/"))] = int(count) / int(size)
    return per_byte


def read_mbps(path):
    lines = path.read_text().splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith("name,"))
    return {tuple(row["name"].removesuffix("_median").split("/")): float(row["bytes_per_second"]) / 1e6
            for row in csv.DictReader(lines[header:]) if row["name"].endswith("_median")}


def read_before(path):
    fields = (line.split() for line in path.read_text().splitlines() if not line.startswith("#"))
    return {tuple(name.split("/")): float(value) for name, value in fields}


def table(title, functions, corpora, cell):
    rows = [f"| {title} | " + " | ".join(f"`{c}`" for c in corpora) + " |",
            "|---|" + "--:|" * len(corpora)]
    for function in functions:
        label = function.replace("quote_render_", "quote_render ").replace("absl_cescape", "absl::CEscape")
        rows.append(f"| {label} | " + " | ".join(cell(function, c) for c in corpora) + " |")
    return rows + [""]


def main():
    parser = argparse.ArgumentParser(description="Writes bench/RESULTS.md from bench/run's measurements.")
    parser.add_argument("--record", action="store_true", help="write the counts measured to BEFORE")
    parser.add_argument("measured", type=Path)
    parser.add_argument("results", type=Path)
    parser.add_argument("before", type=Path)
    arguments = parser.parse_args()

    about = read_pairs(arguments.measured / "about")
    per_byte = read_counts(arguments.measured / "counts")
    mbps = read_mbps(arguments.measured / "times.csv")
    before = read_before(arguments.before)
    functions = list(dict.fromkeys(f for f, _ in per_byte))
    styles = [f for f in functions if f.startswith("quote_render_")]
    corpora = list(dict.fromkeys(c for _, c in per_byte))
    counted = {key: f"{value:.2f}" for key, value in per_byte.items()}

    slower = []

    def against_before(function, corpus):
        was = before.get((function, corpus))
        if was is None:
            return "none recorded"
        change = float(counted[function, corpus]) / was
        if change > GATE:
            slower.append(f"{function}/{corpus}: {counted[function, corpus]} instructions per byte, recorded {was}")
            return f"**{change:.3f}**"
        return f"{change:.3f}"

    def over_cescape(function, corpus):
        return f"{per_byte['absl_cescape', corpus] / per_byte[function, corpus]:.3f}"

    lines = [
        "# Benchmark results",
        "",
        "Written by `bench/run`; run it again to regenerate this file.",
        "",
        f"- Source: {about['source']}, built as CMake Release in `build/bench`",
        f"- Date: {about['date']}",
        f"- Machine: {about['machine']}",
        f"- Toolchain: {about['toolchain']}",
        "",
        "Each pass hands a corpus to the function argument by argument, as callers do; memcpy of",
        "the same arguments is the bound, absl::CEscape the peer of C escaping. The corpora:",
        "",
        *(f"- `{name}`: {CORPORA[name]}" for name in corpora),
        "",
        "## Instructions per input byte",
        "",
        "Callgrind's count of one pass over the corpus after a first one, divided by its input",
        "bytes: the same from run to run, so every verdict is judged on it.",
        "",
        *table("function", functions, corpora, lambda f, c: counted[f, c]),
        "Against the counts recorded in `bench/quote_render_before.txt` (`BENCH_RECORD=1 bench/run`",
        f"writes them); `bench/run` fails where a style costs more than {GATE} times its count (in bold):",
        "",
        *table("style", styles, corpora, against_before),
        "absl::CEscape's count over quote_render's, for the styles that escape as C does:",
        "",
        *table("style", ["quote_render_c", "quote_render_escape"], corpora, over_cescape),
        "## Throughput",
        "",
        "Google Benchmark, MB/s, median of 5 repetitions; it moves with the machine's load.",
        "",
        *table("function", functions, corpora, lambda f, c: f"{mbps[f, c]:.0f}"),
    ]
    arguments.results.write_text("\n".join(lines).rstrip("\n") + "\n")
    print(f"bench/run: wrote {arguments.results}", file=sys.stderr)

    if arguments.record:
        arguments.before.write_text("\n".join([
            "# Instructions per input byte of quote_render, style by style and corpus by corpus,",
            f"# counted with callgrind as bench/run counts them ({about['source']}); bench/run fails",
            "# when a style costs more than 2% over its figure here. BENCH_RECORD=1 bench/run",
            "# writes it anew.",
            *sorted(f"{f}/{c} {counted[f, c]}" for f in styles for c in corpora),
        ]) + "\n")
        print(f"bench/run: recorded {arguments.before}", file=sys.stderr)
        return 0
    for entry in slower:
        print(f"bench/run: more than 2% over the recorded count: {entry}", file=sys.stderr)
    return 1 if slower else 0


if __name__ == "__main__":
    sys.exit(main())
