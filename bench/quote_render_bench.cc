// The cost of quote_render, style by style, over six corpora: file names
// as a directory listing holds them (ASCII, a few with spaces, quotes and
// control bytes) in the C locale; UTF-8 text and UTF-8 file names in
// C.UTF-8; ASCII text rich in '@' in the C locale, and the same text with a
// letter in place of each '@'; random printable ASCII in the C locale.
// Beside it, memcpy of the same bytes, argument by argument (the bound), and
// absl::CEscape, the peer of C escaping. Google Benchmark times every pass;
// --count NAME runs one pass alone, for callgrind to count (bench/run).

#include "quote_render.h"

#include <absl/strings/escaping.h>
#include <absl/strings/string_view.h>
#include <benchmark/benchmark.h>

#include <libintl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct corpus {
  const char *name;
  const char *locale;
  std::vector<std::string> arguments;
  size_t bytes = 0;
};

// A fixed generator, so that every run measures the same corpus.
struct generator {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
  bool chance(uint32_t percent) { return below(100) < percent; }
  template <size_t n> const char *pick(const char *const (&list)[n]) { return list[below(n)]; }
};

constexpr size_t corpus_size = 4000;

corpus make_file_names() {
  static const char *const words[] = {
      "report", "photo",      "IMG",   "draft",  "notes", "backup",    "invoice", "README",
      "main",   "test",       "data",  "final",  "old",   "copy",      "summary", "budget",
      "config", "Makefile",   "index", "thesis", "scan",  "holiday",   "music",   "track",
      "v1.2.3", "2024-05-17", "build", "log",    "core",  "CHANGELOG", "lib",     "x86_64"};
  static const char *const extensions[] = {".txt", ".pdf", ".jpg", ".tar.gz", ".c",   ".h",
                                           ".md",  ".png", ".mp3", ".odt",    ".csv", ""};
  static const char *const separators[] = {"_", "-", ".", ""};
  static const char *const controls[] = {"\t", "\n", "\x01", "\x1b", "\x7f", "\r"};
  static const char *const specials[] = {"$", "&", "(1)", "*", "?", "!", "[2]", "#", ";", "="};
  generator g{20261220};
  corpus c{"names", "C", {}};
  for (size_t i = 0; i < corpus_size; ++i) {
    std::string name;
    const bool spaced = g.chance(15);
    const uint32_t word_count = 1 + g.below(3);
    for (uint32_t w = 0; w < word_count; ++w) {
      if (w > 0)
        name += spaced ? " " : g.pick(separators);
      name += g.pick(words);
      if (g.chance(20))
        name += std::to_string(g.below(1000));
    }
    if (g.chance(4))
      name.insert(g.below(static_cast<uint32_t>(name.size())), "'s");
    if (g.chance(1))
      name = "\"" + name + "\"";
    if (g.chance(2))
      name.insert(g.below(static_cast<uint32_t>(name.size())), g.pick(controls));
    if (g.chance(3))
      name += g.pick(specials);
    name += g.pick(extensions);
    if (g.chance(2))
      name += "~";
    c.bytes += name.size();
    c.arguments.push_back(name);
  }
  return c;
}

corpus make_utf8_text() {
  static const char *const words[] = {
      "naïve",   "café",    "Grüße",  "Köln",     "señor",       "façade", "Ελληνικά", "κείμενο",
      "Русский", "текст",   "日本語", "テキスト", "中文",        "文本",   "한국어",   "텍스트",
      "עברית",   "العربية", "Türkçe", "Ünïcödé",  "smörgåsbord", "crème",  "brûlée",   "½",
      "€100",    "→",       "🎉",      "naïveté",  "Ça",          "va",     "hello",    "world"};
  generator g{7};
  corpus c{"utf8", "C.UTF-8", {}};
  for (size_t i = 0; i < corpus_size; ++i) {
    std::string text;
    const uint32_t word_count = 1 + g.below(5);
    for (uint32_t w = 0; w < word_count; ++w) {
      if (w > 0)
        text += g.chance(70) ? " " : "_";
      text += g.pick(words);
    }
    c.bytes += text.size();
    c.arguments.push_back(text);
  }
  return c;
}

corpus make_utf8_file_names() {
  static const char *const words[] = {
      "résumé", "Überblick", "façade",     "naïve", "Ångström", "jalapeño", "Мама",   "отчёт",
      "фото",   "Москва",    "Αθήνα",      "φωτο",  "λόγος",    "日本",     "写真",   "報告書",
      "東京",   "中文",      "🎉",          "😀",     "🚀",        "❤️",   "photo",  "IMG",
      "report", "draft",     "2024-05-17", "v2",    "final",    "notes",    "backup", "копия"};
  static const char *const extensions[] = {".txt", ".pdf", ".jpg", ".png", ".mp3", ".docx", ""};
  static const char *const separators[] = {"_", "-", " ", ".", ""};
  generator g{20261221};
  corpus c{"utf8names", "C.UTF-8", {}};
  for (size_t i = 0; i < corpus_size; ++i) {
    std::string name;
    const uint32_t word_count = 1 + g.below(3);
    for (uint32_t w = 0; w < word_count; ++w) {
      if (w > 0)
        name += g.pick(separators);
      name += g.pick(words);
      if (g.chance(15))
        name += std::to_string(g.below(100));
    }
    name += g.pick(extensions);
    c.bytes += name.size();
    c.arguments.push_back(name);
  }
  return c;
}

// Addresses, handles and mail-like lines: many an '@' among letters, digits
// and the punctuation that renders as itself in every style. letters puts a
// letter where each '@' stands, so that the two corpora differ in that byte
// alone.
corpus make_at_text(bool letters) {
  static const char *const users[] = {"alice", "bob", "carol.d", "dev-ops", "j_smith",
                                      "root",  "x42", "noreply", "team+ci", "ops"};
  static const char *const hosts[] = {"example.org", "mail.host.net", "git",     "localhost",
                                      "a.b.c.d",     "svc-01",        "10.0.0.7"};
  generator g{20261222};
  corpus c{letters ? "at_letters" : "at", "C", {}};
  for (size_t i = 0; i < corpus_size; ++i) {
    std::string text;
    const uint32_t part_count = 1 + g.below(3);
    for (uint32_t k = 0; k < part_count; ++k) {
      if (k > 0)
        text += g.chance(50) ? "," : ":";
      if (g.chance(30))
        text += "@";
      text += g.pick(users);
      text += "@";
      text += g.pick(hosts);
      if (g.chance(20))
        text += "/@" + std::to_string(g.below(1000));
    }
    if (letters)
      for (char &byte : text)
        if (byte == '@')
          byte = 'q';
    c.bytes += text.size();
    c.arguments.push_back(text);
  }
  return c;
}

// Strings of 1 to 48 bytes drawn evenly from printable ASCII, space to
// tilde, quotes, backslashes and question marks among them.
corpus make_printable_ascii() {
  generator g{20261223};
  corpus c{"printable", "C", {}};
  for (size_t i = 0; i < corpus_size; ++i) {
    std::string text(1 + g.below(48), ' ');
    for (char &byte : text)
      byte = static_cast<char>(' ' + g.below(95));
    c.bytes += text.size();
    c.arguments.push_back(text);
  }
  return c;
}

// Large enough for any argument of the corpora in any style (an octal escape
// is four bytes per byte).
constexpr size_t output_size = 8192;
char output[output_size];

const quote_options no_extra_quoted = {style_literal, {}};

// One pass over the corpus, each argument on its own as a caller would hand
// it over; returns the number of bytes produced.
using pass_function = size_t (*)(const corpus &c, quote_style style);

size_t render_pass(const corpus &c, quote_style style) {
  size_t produced = 0;
  for (const std::string &argument : c.arguments)
    produced += quote_render(output, output_size, argument.data(), argument.size(), style,
                             &no_extra_quoted);
  return produced;
}

size_t memcpy_pass(const corpus &c, quote_style) {
  for (const std::string &argument : c.arguments) {
    memcpy(output, argument.data(), argument.size());
    benchmark::DoNotOptimize(output);
  }
  return c.bytes;
}

size_t cescape_pass(const corpus &c, quote_style) {
  size_t produced = 0;
  for (const std::string &argument : c.arguments) {
    std::string escaped = absl::CEscape(absl::string_view(argument));
    benchmark::DoNotOptimize(escaped.data());
    produced += escaped.size();
  }
  return produced;
}

// Each pass over the corpus, timed; the first one, before the clock
// starts, does whatever set-up the locale calls make once.
void bm_pass(benchmark::State &state, pass_function pass, const corpus *c, quote_style style) {
  if (!setlocale(LC_ALL, c->locale)) {
    state.SkipWithError("locale not available");
    return;
  }
  pass(*c, style);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pass(*c, style));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c->bytes));
}

struct entry {
  std::string name;
  pass_function pass;
  const corpus *c;
  quote_style style;
};

} // namespace

// One pass, alone, for counting its instructions under callgrind
// (--toggle-collect=quote_bench_counted_pass): a plain name that is not
// inlined.
extern "C" __attribute__((noinline)) size_t quote_bench_counted_pass(const entry *e) {
  return e->pass(*e->c, e->style);
}

int main(int argc, char **argv) {
  // As the command sets up its message domain, so the locale styles look
  // their quotation marks up the same way.
  bindtextdomain("galdrun", "/usr/share/locale");
  textdomain("galdrun");

  static const corpus corpora[] = {make_file_names(),   make_utf8_text(),   make_utf8_file_names(),
                                   make_at_text(false), make_at_text(true), make_printable_ascii()};
  std::vector<entry> entries;
  for (const corpus &c : corpora) {
    const std::string suffix = std::string("/") + c.name;
    entries.push_back({"memcpy" + suffix, memcpy_pass, &c, style_literal});
    entries.push_back({"absl_cescape" + suffix, cescape_pass, &c, style_literal});
    for (size_t i = 0; quote_style_names[i]; ++i)
      entries.push_back({std::string("quote_render_") + quote_style_names[i] + suffix, render_pass,
                         &c, quote_style_values[i]});
  }

  // --count NAME: one pass of that benchmark after a first one, printing
  // the corpus size in bytes, for bench/run to divide the count by.
  if (argc == 3 && strcmp(argv[1], "--count") == 0) {
    for (const entry &e : entries) {
      if (e.name != argv[2])
        continue;
      if (!setlocale(LC_ALL, e.c->locale))
        return 1;
      e.pass(*e.c, e.style);
      benchmark::DoNotOptimize(quote_bench_counted_pass(&e));
      printf("%zu\n", e.c->bytes);
      return 0;
    }
    fprintf(stderr, "no benchmark %s\n", argv[2]);
    return 1;
  }

  for (const entry &e : entries)
    benchmark::RegisterBenchmark(e.name.c_str(), bm_pass, e.pass, e.c, e.style);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
