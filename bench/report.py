#!/usr/bin/env python3
"""Turns what bench/run measured into bench/RESULTS.md, and judges it.

    report.py [--record] MEASURED RESULTS BEFORE

MEASURED is the directory that bench/run fills:
  about          "key value" lines describing the machine and the run
  measurements   one measurement a line: instructions, in_main, allocations
                 and bindings of each program, and quote_pass, the
                 instructions and input bytes of one pass of each
                 quote_render benchmark under callgrind
  paired.LOCALE  the output of bench/paired_time in that locale
  hyperfine.N.csv  hyperfine's results for batch N
  quote.csv      Google Benchmark's results for bench/quote_render_bench

Writes the report to RESULTS, and exits 1 when a style of quote_render
costs more than 2% over its figure in BEFORE (bench/quote_render_before.txt)
on any corpus. With --record, writes the counts measured to BEFORE instead
of holding the engine to it.

Every figure is formatted as the report has always shown it: ratios with
three decimals, instructions per byte with two.
"""

import argparse
import csv
import sys
from pathlib import Path

MET = "met"
MISSED = "**missed**"
LOCALE_STYLES = ("locale", "clocale")


def fail(message):
    sys.exit(f"bench/run: {message}")


def ratio(a, b):
    return f"{float(a) / float(b):.3f}"


def verdict(value, most):
    return MET if float(value) <= float(most) else MISSED


def plain_number(value):
    """A difference as awk prints one: an integer without decimals, else
    six significant digits."""
    return str(int(value)) if value == int(value) else f"{value:.6g}"


def read_about(directory):
    about = {}
    for line in (directory / "about").read_text().splitlines():
        key, _, value = line.partition(" ")
        about[key] = value
    return about


class Figures(dict):
    """Measurements by their labels; a missing one stops the report."""

    def __missing__(self, key):
        fail(f"no measurement {' '.join(key)}")


def read_measurements(directory):
    figures = Figures()
    for line in (directory / "measurements").read_text().splitlines():
        fields = line.split()
        kind = fields[0]
        if kind in ("instructions", "in_main", "allocations"):
            figures[kind, fields[1], fields[2]] = fields[3:]
        elif kind in ("bindings", "quote_pass"):
            figures[kind, fields[1]] = fields[2:]
        else:
            fail(f"unknown measurement: {line}")
    return figures


def quote_names(figures):
    """The quote_render benchmarks measured, as (function, corpus), in the
    order in which bench/run ran them."""
    return [tuple(key[1].split("/")) for key in figures if key[0] == "quote_pass"]


def instructions_per_byte(figures):
    per_byte = {}
    for function, corpus in quote_names(figures):
        count, size = figures["quote_pass", f"{function}/{corpus}"]
        per_byte[function, corpus] = f"{int(count) / int(size):.2f}"
    return per_byte


def read_paired(path):
    """bench/paired_time's lines: "time INDEX MEDIAN_NS ... RSS_KIB" and
    "ratio I J MEDIAN Q1 Q3"."""
    times, rss, ratios = {}, {}, {}
    for line in path.read_text().splitlines():
        fields = line.split()
        if fields[0] == "time":
            times[fields[1]] = f"{float(fields[2]) / 1000:.0f}"
            rss[fields[1]] = fields[5]
        elif fields[0] == "ratio":
            low, high = float(fields[4]), float(fields[5])
            ratios[fields[1], fields[2]] = f"{float(fields[3]):.3f} [{low:.3f}, {high:.3f}]"
    return times, rss, ratios


def hyperfine_ratio(directory):
    """vorl / env: the median of the batches' ratios of medians, and their
    range."""
    batches = []
    for path in sorted(directory.glob("hyperfine.*.csv")):
        median = {}
        with path.open(newline="") as results:
            for row in csv.DictReader(results):
                median["env" if row["command"] == "env true" else "vorl"] = float(row["median"])
        batches.append(float(f"{median['vorl'] / median['env']:.4f}"))
    batches.sort()
    count = len(batches)
    middle = (batches[(count + 1) // 2 - 1] + batches[count // 2]) / 2
    return f"{middle:.3f} (batches from {batches[0]:.3f} to {batches[-1]:.3f})"


def read_quote_csv(path):
    """Google Benchmark's medians by benchmark name: bytes per second,
    allocations of the first and of a steady pass, output ratio, input
    bytes."""
    lines = path.read_text().splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith("name,"))
    medians = {}
    for row in csv.DictReader(lines[header:]):
        if row["name"].endswith("_median"):
            medians[row["name"].removesuffix("_median")] = row
    return medians


def read_before(path):
    before = {}
    for line in path.read_text().splitlines():
        fields = line.split(None, 1)
        if fields and not line.startswith("#"):
            before[fields[0]] = fields[1].strip() if len(fields) > 1 else ""
    return before


def header_section(about):
    return [
        "# Benchmark results",
        "",
        "Written by `bench/run`; run it again to regenerate this file.",
        "",
        f"- Date: {about['date']}",
        f"- Machine: {about['cores']} cores, {about['cpu']}, Linux {about['kernel']}",
        f"- Toolchain: {about['compiler']}, glibc {about['glibc']}, {about['valgrind']},"
        f" hyperfine {about['hyperfine']}",
        f"- Source: {about['source']}, built as CMake Release in `{about['build']}`",
        "- Every command runs with the environment `PATH=/usr/bin LC_ALL=<locale>` alone.",
        "",
    ]


def start_up_table(figures, locales, vorl, minimal, most_env, most_minimal):
    """Rows of instructions before the exec, vorl beside env and the
    minimal program, with the ratios judged against their targets."""
    rows = []
    for locale in locales:
        v, e, m = (figures["instructions", p, locale][0] for p in (vorl, "env", minimal))
        to_env, to_minimal = ratio(v, e), ratio(v, m)
        rows.append(f"| {locale} | {v} | {e} | {m} | {to_env} {verdict(to_env, most_env)} |"
                    f" {to_minimal} {verdict(to_minimal, most_minimal)} |")
    return rows


def instructions_section(figures, locales):
    lines = [
        "## Instructions before the exec",
        "",
        "Callgrind (`--dump-before=execve`): every instruction from the first one of the",
        "dynamic loader up to the call of execve, loader and libc start-up included.",
        "`minimal_start -n 0 true` (tests/support/minimal_start.c) makes the platform calls that vorl",
        "makes on this path, and no checks: setlocale, bindtextdomain, textdomain, atexit (with a",
        "handler closing both standard streams), getopt_long, strtol, getpriority, setpriority, execvp.",
        "The counts repeat to within about 150 instructions (they move a little with the working",
        "directory); a change in the layout of a binary's symbol strings moves the loader's string",
        "comparisons by up to about 1,000.",
        "",
        "The shipped vorl is bound at load (BIND_NOW, kept for full RELRO): the loader binds every",
        "function that it imports before main, where its peers bind each on its first call. It is",
        "held to 1.13 times `env true` and 1.17 times the minimal program, linked the same way.",
        "",
        "| locale | `vorl -n 0 true` | `env true` | `minimal_start -n 0 true` | vorl / env (target ≤ 1.13) | vorl / minimal (target ≤ 1.17) |",
        "|---|--:|--:|--:|--:|--:|",
        *start_up_table(figures, locales, "vorl", "minimal", "1.13", "1.17"),
        "",
        "The same two programs bound lazily (`-z lazy`, tests/CMakeLists.txt), as their peers are:",
        "vorl is held to 1.00 times `env true` and 1.03 times the lazily bound minimal program.",
        "",
        "| locale | lazily bound `vorl -n 0 true` | `env true` | lazily bound `minimal_start -n 0 true` | vorl / env (target ≤ 1.00) | vorl / minimal (target ≤ 1.03) |",
        "|---|--:|--:|--:|--:|--:|",
        *start_up_table(figures, locales, "vorl_lazy", "minimal_lazy", "1.00", "1.03"),
        "",
        "Where the instructions go: before main (the loader maps the libraries, relocates,",
        "binds data symbols, checks versions; libc starts up) and in main (the program's calls,",
        "with the binding of each library function on its first call). Symbols bound: those",
        "that the loader binds for the program itself (`LD_DEBUG=bindings`, C locale).",
        "",
        "| locale | vorl before main | vorl in main | minimal before main | minimal in main | symbols bound: vorl, env, minimal |",
        "|---|--:|--:|--:|--:|--:|",
    ]
    bound = ", ".join(figures["bindings", p][0] for p in ("vorl", "env", "minimal"))
    for locale in locales:
        cells = []
        for program in ("vorl", "minimal"):
            total = int(figures["instructions", program, locale][0])
            in_main = int(figures["in_main", program, locale][0])
            cells += [str(total - in_main), str(in_main)]
        lines.append(f"| {locale} | {' | '.join(cells)} | {bound} |")
    return lines + [""]


def allocations_section(figures, locales):
    lines = [
        "## Allocations before the exec",
        "",
        "Calls of malloc, calloc, realloc and the aligned forms up to the exec, counted by",
        "bench/malloc_count.so preloaded (target: vorl makes none beyond the minimal program's,",
        "which are the platform's locale and message-domain set-up).",
        "",
        "| locale | `vorl -n 0 true` | `env true` | `minimal_start -n 0 true` | verdict |",
        "|---|--:|--:|--:|---|",
    ]
    for locale in locales:
        v, e, m = (figures["allocations", p, locale] for p in ("vorl", "env", "minimal"))
        judged = MET if int(v[0]) <= int(m[0]) else MISSED
        shown = (f"{calls} ({size} B)" for calls, size in (v, e, m))
        lines.append(f"| {locale} | {' | '.join(shown)} | {judged} |")
    return lines + [""]


def wall_time_section(about, paired, directory):
    """Paired runs by index: 0 vorl, 1 env, 2 true, 3 the minimal program."""
    lines = [
        "## Wall time",
        "",
        f"Paired runs (bench/paired_time.c): {about['rounds']} rounds, each running every command once in an",
        "order that rotates from round to round; times are medians, ratios the median of the",
        "per-round ratios with the interquartile range in brackets. Each run is a spawn, the",
        "start-up, the exec of /usr/bin/true and the wait. Times move with the machine's load, so",
        "they carry no verdict: the instruction counts above judge the start-up.",
        "",
        "| locale | vorl (µs) | env (µs) | true (µs) | minimal (µs) | vorl / env | vorl / true | env / true | vorl / minimal |",
        "|---|--:|--:|--:|--:|--:|--:|--:|--:|",
    ]
    for locale, (times, _, ratios) in paired.items():
        cells = [times[i] for i in "0123"] + [ratios[pair] for pair in (("0", "1"), ("0", "2"), ("1", "2"), ("0", "3"))]
        lines.append(f"| {locale} | {' | '.join(cells)} |")
    batches = len(list(directory.glob("hyperfine.*.csv")))
    return lines + [
        "",
        f"Cross-check with hyperfine (`-N`, C locale): {batches} batches of {about['hyperfine_runs']} runs of each",
        "command, in alternating order; vorl / env, median of the batches' ratios of medians:",
        f"{hyperfine_ratio(directory)}.",
        "",
    ]


def memory_section(paired):
    """Peak memory by index: 0 vorl, 4 vorl printing, 1 env, 3 minimal, 2 true."""
    lines = [
        "## Peak resident memory",
        "",
        "Maximum resident set of the child (getrusage through wait4, median of 11 forked runs),",
        "in KiB. A command that execs reports the larger of its two images.",
        "",
        "| locale | `vorl -n 0 true` | `vorl` (prints) | `env true` | `minimal_start -n 0 true` | `true` |",
        "|---|--:|--:|--:|--:|--:|",
    ]
    for locale, (_, rss, _) in paired.items():
        lines.append(f"| {locale} | {' | '.join(rss[i] for i in '04132')} |")
    return lines + [""]


QUOTE_INTRODUCTION = [
    "## quote_render throughput",
    "",
    "Google Benchmark (bench/quote_render_bench.cc), median of 5 repetitions, for MB/s; every",
    "verdict is judged on instructions instead: callgrind's count for one pass over the corpus",
    "(after a first one), divided by its input bytes, which repeats exactly from run to run.",
    "Each pass hands the corpus to the function argument by argument, as callers do. memcpy",
    "of the same arguments is the bound; absl::CEscape the peer for C escaping; the",
    "character floor the least that the character path can do (each byte outside ASCII's",
    "printable letters, digits and punctuation, the at sign apart, starts a character that",
    "is converted with mbrtowc, tested with iswprint and mbsinit, and copied). Allocations",
    "are counted over a first pass and over a second one (steady state); the locale styles",
    "look both marks up with dcgettext on every call, and what glibc allocates there (the",
    "dcgettext row) is not the engine's. `before`: the engine's own instructions per byte as",
    "recorded in bench/quote_render_before.txt (`BENCH_RECORD=1 bench/run` writes it); bench/run",
    "fails when a style costs more than 2% over it on any corpus.",
    "",
]

# What each corpus holds; {bytes} is its size.
CORPORA = {
    "names": ["### File names, C locale", "",
              "4000 names ({bytes} bytes), ASCII, 15% with spaces, some",
              "with apostrophes, double quotes, shell specials and control bytes."],
    "utf8": ["### UTF-8 text, C.UTF-8", "",
             "4000 strings ({bytes} bytes) of one to five words in Latin,",
             "Greek, Cyrillic, CJK, Hangul, Hebrew and Arabic script, with emoji and symbols,",
             "joined by spaces and underscores."],
    "utf8names": ["### UTF-8 file names, C.UTF-8", "",
                  "4000 names ({bytes} bytes): accented Latin, Cyrillic, Greek,",
                  "CJK and emoji words mixed with ASCII ones, joined by _ - . or a space, with extensions."],
    "at": ["### ASCII text rich in '@', C locale", "",
           "4000 lists ({bytes} bytes) of addresses and handles such as",
           "@alice@example.org,bob@git:@ops@svc-01/@42."],
    "at_letters": ["### The same text with a letter for each '@', C locale", "",
                   "The corpus above with q in place of every '@' ({bytes} bytes),",
                   "which shows what the at signs cost."],
    "printable": ["### Random printable ASCII, C locale", "",
                  "4000 strings ({bytes} bytes) of 1 to 48 bytes drawn evenly from",
                  "space to tilde: quotes, backslashes and question marks among them."],
}


class Corpus:
    """One corpus's figures: instructions per byte and Google Benchmark's
    medians by function, and the recorded counts."""

    def __init__(self, name, per_byte, medians, before):
        self.name, self.per_byte, self.medians, self.before = name, per_byte, medians, before

    def instructions(self, function):
        return self.per_byte[function, self.name]

    def median(self, function, field):
        return self.medians[f"{function}/{self.name}"][field]

    def mbps(self, function):
        return f"{float(self.median(function, 'bytes_per_second')) / 1e6:.0f}"

    def allocations(self, function):
        return self.median(function, "allocs_first_pass"), self.median(function, "allocs_per_pass")

    def output_ratio(self, function):
        return f"{float(self.median(function, 'output_ratio')):.3f}"


def peer_rows(corpus):
    memcpy, ce = corpus.instructions("memcpy"), corpus.instructions("absl_cescape")
    marks = corpus.instructions("dcgettext_marks")
    return [
        f"| memcpy | {corpus.mbps('memcpy')} | {memcpy} | | 1.000 | | | 1.000 | 0, 0 | bound |",
        f"| absl::CEscape | {corpus.mbps('absl_cescape')} | {ce} | | {ratio(ce, memcpy)} | 1.000 | |"
        f" {corpus.output_ratio('absl_cescape')} | {', '.join(corpus.allocations('absl_cescape'))} | peer |",
        f"| character floor | {corpus.mbps('character_floor')} | {corpus.instructions('character_floor')}"
        " | | | | 1.000 | | | the least of the character path |",
        f"| dcgettext, the two marks | {corpus.mbps('dcgettext_marks')} | {marks} | | | | | |"
        f" {', '.join(corpus.allocations('dcgettext_marks'))} | the lookups of the locale styles |",
    ]


def style_targets(corpus, style, it, own_work):
    """The targets of one style on one corpus besides the recorded counts,
    and its ratio to the character floor (empty where it has none)."""
    targets, to_floor = [], ""
    if corpus.name in ("names", "printable") and style in ("c", "escape"):
        least = "1.5" if corpus.name == "names" else "1.25"
        ce_to_it = ratio(corpus.instructions("absl_cescape"), it)
        targets.append(f"CEscape / it ≥ {least}: {MET if float(ce_to_it) >= float(least) else MISSED}")
    if corpus.name.startswith("utf8") and style not in ("literal", "shell-always"):
        to_floor = ratio(own_work, corpus.instructions("character_floor"))
        if corpus.name == "utf8names":
            targets.append(f"it / floor ≤ 1.25: {verdict(to_floor, '1.25')}")
    return targets, to_floor


def style_row(corpus, style, slower):
    """One style's row; a count over 2% above the recorded one is added to
    slower."""
    function = f"quote_render_{style}"
    name = f"{function}/{corpus.name}"
    it = corpus.instructions(function)
    first, steady = corpus.allocations(function)
    own_work, own_steady = it, steady
    if style in LOCALE_STYLES:
        # The locale styles' own work, without the lookups of their marks.
        own_work = plain_number(float(it) - float(corpus.instructions("dcgettext_marks")))
        own_steady = plain_number(float(steady) - float(corpus.allocations("dcgettext_marks")[1]))
    targets, to_floor = style_targets(corpus, style, it, own_work)
    was = corpus.before.get(name, "")
    if was:
        gate = verdict(ratio(it, was), "1.02")
        targets.append(f"≤ 1.02 before: {gate}")
        if gate != MET:
            slower.append(f"{name}: {it} instructions per byte, recorded {was}")
    targets.append(f"no allocation of its own: {MET if own_steady == '0' else MISSED}")
    return (f"| quote_render {style} | {corpus.mbps(function)} | {it} | {was} |"
            f" {ratio(it, corpus.instructions('memcpy'))} | {ratio(corpus.instructions('absl_cescape'), it)} |"
            f" {to_floor} | {corpus.output_ratio(function)} | {first}, {steady} | {'; '.join(targets)} |")


def quote_section(corpora, styles, slower):
    lines = list(QUOTE_INTRODUCTION)
    for corpus in corpora:
        size = corpus.median("memcpy", "input_bytes")
        lines += [line.format(bytes=size) for line in CORPORA[corpus.name]]
        lines += [
            "",
            "| function | MB/s | instructions / byte | before | it / memcpy | CEscape / it | it / floor | output / input | allocations (first, steady) | targets (by instructions) |",
            "|---|--:|--:|--:|--:|--:|--:|--:|--:|---|",
            *peer_rows(corpus),
            *(style_row(corpus, style, slower) for style in styles),
            "",
        ]
    return lines + [
        "The locale styles are held against the floor without the lookups of their marks (their",
        "instructions less the dcgettext row's).",
    ]


def record(path, source, per_byte, styles, corpora):
    lines = sorted(f"quote_render_{style}/{corpus.name} {per_byte[f'quote_render_{style}', corpus.name]}"
                   for corpus in corpora for style in styles)
    path.write_text("\n".join([
        "# Instructions per input byte of quote_render, style by style and corpus by corpus,",
        f"# counted with callgrind as bench/run counts them ({source}); bench/run fails",
        "# when a style costs more than 2% over its figure here. BENCH_RECORD=1 bench/run",
        "# writes it anew.",
        *lines,
    ]) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Writes bench/RESULTS.md from bench/run's measurements.")
    parser.add_argument("--record", action="store_true", help="write the counts measured to BEFORE")
    parser.add_argument("measured", type=Path)
    parser.add_argument("results", type=Path)
    parser.add_argument("before", type=Path)
    arguments = parser.parse_args()

    directory = arguments.measured
    about, figures = read_about(directory), read_measurements(directory)
    locales = about["locales"].split()
    paired = {locale: read_paired(directory / f"paired.{locale}") for locale in locales}
    per_byte = instructions_per_byte(figures)
    functions = list(dict.fromkeys(function for function, _ in quote_names(figures)))
    styles = [f.removeprefix("quote_render_") for f in functions if f.startswith("quote_render_")]
    medians, before = read_quote_csv(directory / "quote.csv"), read_before(arguments.before)
    corpora = [Corpus(name, per_byte, medians, before)
               for name in dict.fromkeys(corpus for _, corpus in quote_names(figures))]

    slower = []
    lines = (header_section(about) + instructions_section(figures, locales)
             + allocations_section(figures, locales) + wall_time_section(about, paired, directory)
             + memory_section(paired) + quote_section(corpora, styles, slower))
    arguments.results.write_text("\n".join(lines) + "\n")
    print(f"bench/run: wrote {arguments.results}", file=sys.stderr)

    if arguments.record:
        record(arguments.before, about["source"], per_byte, styles, corpora)
        print(f"bench/run: recorded {arguments.before}", file=sys.stderr)
    elif slower:
        for entry in slower:
            print(f"bench/run: more than 2% over the recorded count: {entry}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
