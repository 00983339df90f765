#include "quote_render.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <array>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <vector>
#include <wchar.h>

using namespace std::literals;

constexpr std::array<quote_style, 7> all_styles = {style_literal, style_shell,  style_shell_always,
                                                   style_c,       style_escape, style_locale,
                                                   style_clocale};

// Options whose extra-quoted set holds the given bytes, laid out by hand:
// byte b is bit b % 32 of word b / 32.
static quote_options with_extra(std::string_view bytes) {
  quote_options options = {};
  for (unsigned char b : bytes)
    options.extra_quoted[b / 32] |= uint32_t{1} << (b % 32);
  return options;
}

// Renders arg_size bytes of arg (or up to its NUL): measures with no buffer
// first, then renders into a buffer of exactly the needed size, and checks
// that both agree and that the NUL follows.
static std::string render_with(const char *arg, size_t arg_size, quote_style style,
                               const quote_options &options) {
  size_t measured = quote_render(nullptr, 0, arg, arg_size, style, &options);
  std::vector<char> buffer(measured + 1, '\x5a');
  size_t length = quote_render(buffer.data(), buffer.size(), arg, arg_size, style, &options);
  EXPECT_EQ(length, measured);
  if (length != measured)
    return "<length mismatch>";
  EXPECT_EQ(buffer[length], '\0');
  return std::string(buffer.data(), length);
}

static std::string render(std::string_view arg, quote_style style,
                          const quote_options &options = {}) {
  return render_with(arg.data(), arg.size(), style, options);
}

static std::string render_nul_terminated(const char *arg, quote_style style,
                                         const quote_options &options = {}) {
  return render_with(arg, nul_terminated_size, style, options);
}

// Switches the process to a locale, "POSIX" or one compiled into the build
// tree, with the test catalogs of domain bound and selected.
static void use_locale(const char *name, const char *domain = "galdrun") {
  setenv("LOCPATH", VORL_TEST_LOCPATH, 1);
  unsetenv("LANGUAGE");
  ASSERT_NE(setlocale(LC_ALL, name), nullptr) << "locale " << name << " under " VORL_TEST_LOCPATH;
  ASSERT_NE(bindtextdomain(domain, VORL_TEST_LOCALEDIR), nullptr);
  ASSERT_NE(textdomain(domain), nullptr);
}

class locale_test : public testing::Test {
protected:
  void TearDown() override {
    setlocale(LC_ALL, "C");
    textdomain("galdrun");
  }
};

class quote_render_posix_test : public locale_test {
protected:
  void SetUp() override { use_locale("POSIX"); }
};

class quote_render_utf8_test : public locale_test {
protected:
  void SetUp() override { use_locale("C.UTF-8"); }
};

// A UTF-8 locale whose catalog turns the marks into U+2018 and U+2019.
class quote_render_catalog_test : public locale_test {
protected:
  void SetUp() override { use_locale("en_US.UTF-8"); }
};

class quote_render_latin1_test : public locale_test {
protected:
  void SetUp() override {
    use_locale("en_US.ISO-8859-1");
    ASSERT_EQ(MB_CUR_MAX, 1u);
  }
};

class quote_render_big5_test : public locale_test {
protected:
  void SetUp() override {
    use_locale("zh_TW.BIG5");
    // The double-byte encoding needs the C library's conversion module,
    // which the target's own library may lack on this machine.
    wchar_t c;
    mbstate_t state{};
    if (mbrtowc(&c, "\xA4\x40", 2, &state) != 2 && runs_under_emulator())
      GTEST_SKIP() << "the target's C library has no BIG5 conversion module installed here";
    ASSERT_EQ(MB_CUR_MAX, 2u);
  }
};

// A double-byte encoding whose second bytes include ; < = > ? and digits,
// which no byte of the others' characters is.
class quote_render_johab_test : public locale_test {
protected:
  void SetUp() override {
    use_locale("ko_KR.JOHAB");
    wchar_t c;
    mbstate_t state{};
    if (mbrtowc(&c, "\xE0\x3F", 2, &state) != 2 && runs_under_emulator())
      GTEST_SKIP() << "the target's C library has no JOHAB conversion module installed here";
    ASSERT_EQ(MB_CUR_MAX, 2u);
  }
};

// One argument and its rendering in each style, in style order.
struct style_row {
  const char *what;
  std::string_view arg;
  std::array<std::string_view, 7> rendered;
};

static void check_rows(const std::vector<style_row> &rows) {
  for (const style_row &row : rows) {
    for (quote_style style : all_styles) {
      SCOPED_TRACE(testing::Message() << row.what << ", style " << quote_style_names[style]);
      EXPECT_EQ(render(row.arg, style), row.rendered[style]);
    }
  }
}

// Each byte class in every style, without a catalog: the left mark is the
// grave accent and the right one the apostrophe; style_clocale falls back to
// double quotes.
const std::vector<style_row> byte_class_rows = {
    {"letters", "abc", {"abc", "abc", "'abc'", "\"abc\"", "abc", "`abc'", "\"abc\""}},
    {"empty", "", {"", "''", "''", "\"\"", "", "`'", "\"\""}},
    {"NUL",
     "a\0b"sv,
     {"a\0b"sv, "a\0b"sv, "'a\0b'"sv, R"("a\000b")", R"(a\000b)", R"(`a\000b')", R"("a\000b")"}},
    {"BEL", "a\ab", {"a\ab", "a\ab", "'a\ab'", R"("a\ab")", R"(a\ab)", R"(`a\ab')", R"("a\ab")"}},
    {"BS", "a\bb", {"a\bb", "a\bb", "'a\bb'", R"("a\bb")", R"(a\bb)", R"(`a\bb')", R"("a\bb")"}},
    {"FF", "a\fb", {"a\fb", "a\fb", "'a\fb'", R"("a\fb")", R"(a\fb)", R"(`a\fb')", R"("a\fb")"}},
    {"VT", "a\vb", {"a\vb", "a\vb", "'a\vb'", R"("a\vb")", R"(a\vb)", R"(`a\vb')", R"("a\vb")"}},
    {"TAB", "a\tb", {"a\tb", "'a\tb'", "'a\tb'", R"("a\tb")", R"(a\tb)", R"(`a\tb')", R"("a\tb")"}},
    {"LF", "a\nb", {"a\nb", "'a\nb'", "'a\nb'", R"("a\nb")", R"(a\nb)", R"(`a\nb')", R"("a\nb")"}},
    {"CR", "a\rb", {"a\rb", "'a\rb'", "'a\rb'", R"("a\rb")", R"(a\rb)", R"(`a\rb')", R"("a\rb")"}},
    {"backslash",
     R"(a\b)",
     {R"(a\b)", R"('a\b')", R"('a\b')", R"("a\\b")", R"(a\\b)", R"(`a\\b')", R"("a\\b")"}},
    {"apostrophe",
     "it's",
     {"it's", R"('it'\''s')", R"('it'\''s')", R"("it's")", "it's", R"(`it\'s')", R"("it's")"}},
    {"question mark", "a?b", {"a?b", "'a?b'", "'a?b'", "\"a?b\"", "a?b", "`a?b'", "\"a?b\""}},
    {"shell special", "a b", {"a b", "'a b'", "'a b'", "\"a b\"", "a b", "`a b'", "\"a b\""}},
    {"double quote",
     R"(say "hi")",
     {R"(say "hi")", R"('say "hi"')", R"('say "hi"')", R"("say \"hi\"")", R"(say "hi")",
      R"(`say "hi"')", R"("say \"hi\"")"}},
    {"grave accent", "a`b", {"a`b", "'a`b'", "'a`b'", "\"a`b\"", "a`b", "`a`b'", "\"a`b\""}},
    {"# first", "#a", {"#a", "'#a'", "'#a'", "\"#a\"", "#a", "`#a'", "\"#a\""}},
    {"# later", "a#", {"a#", "a#", "'a#'", "\"a#\"", "a#", "`a#'", "\"a#\""}},
    {"~ first", "~a", {"~a", "'~a'", "'~a'", "\"~a\"", "~a", "`~a'", "\"~a\""}},
    {"~ later", "a~", {"a~", "a~", "'a~'", "\"a~\"", "a~", "`a~'", "\"a~\""}},
    {"{ alone", "{", {"{", "'{'", "'{'", "\"{\"", "{", "`{'", "\"{\""}},
    {"} alone", "}", {"}", "'}'", "'}'", "\"}\"", "}", "`}'", "\"}\""}},
    {"braces", "{}", {"{}", "{}", "'{}'", "\"{}\"", "{}", "`{}'", "\"{}\""}},
    {"safe printable",
     "%+,-./09:AZ]_az",
     {"%+,-./09:AZ]_az", "%+,-./09:AZ]_az", "'%+,-./09:AZ]_az'", "\"%+,-./09:AZ]_az\"",
      "%+,-./09:AZ]_az", "`%+,-./09:AZ]_az'", "\"%+,-./09:AZ]_az\""}},
    {"other printable, one byte",
     "x@y",
     {"x@y", "x@y", "'x@y'", "\"x@y\"", "x@y", "`x@y'", "\"x@y\""}},
    {"other printable before a byte that is not",
     "x@y\x01",
     {"x@y\x01", "x@y\x01", "'x@y\x01'", R"("x@y\001")", R"(x@y\001)", R"(`x@y\001')",
      R"("x@y\001")"}},
    {"other printable after a byte that is not",
     "\x01x@y",
     {"\x01x@y", "\x01x@y", "'\x01x@y'", R"("\001x@y")", R"(\001x@y)", R"(`\001x@y')",
      R"("\001x@y")"}},
    {"not printable",
     "\x01\x7f\xff",
     {"\x01\x7f\xff", "\x01\x7f\xff", "'\x01\x7f\xff'", R"("\001\177\377")", R"(\001\177\377)",
      R"(`\001\177\377')", R"("\001\177\377")"}},
};

// The rows again, each argument inside long stretches of letters, so that
// its bytes meet the renderer within runs of several words and after a
// stop: the letters come out around the row's rendering, inside its marks.
static void check_rows_within_letters(const std::vector<style_row> &rows) {
  const std::string letters = "abcdefghijklmnopqrstuvw";
  for (const style_row &row : rows) {
    if (row.arg.empty() || row.arg.size() == 1 || row.arg[0] == '#' || row.arg[0] == '~')
      continue; // whether they need a shell's quotes depends on where they stand
    const std::string arg = letters + std::string(row.arg) + letters;
    for (quote_style style : all_styles) {
      SCOPED_TRACE(testing::Message() << row.what << ", style " << quote_style_names[style]);
      std::string_view rendered = row.rendered[style];
      size_t open = 0, close = 0;
      if (style == style_locale || style == style_shell_always || style == style_c ||
          style == style_clocale || (style == style_shell && rendered != row.arg))
        open = close = 1;
      std::string opening(rendered.substr(0, open));
      std::string inner(rendered.substr(open, rendered.size() - open - close));
      std::string closing(rendered.substr(rendered.size() - close));
      EXPECT_EQ(render(arg, style), opening + letters + inner + letters + closing);
    }
  }
}

TEST_F(quote_render_posix_test, renders_each_byte_class_by_style) {
  check_rows(byte_class_rows);
  check_rows_within_letters(byte_class_rows);
}

TEST_F(quote_render_utf8_test, renders_each_byte_class_by_style) {
  // Single bytes come out as in POSIX: 0x01 and 0x7F are characters that are
  // not printable, 0xFF is no character at all.
  check_rows(byte_class_rows);
  check_rows({
      {"printable, two bytes",
       "\xC3\xA9",
       {"\xC3\xA9", "\xC3\xA9", "'\xC3\xA9'", "\"\xC3\xA9\"", "\xC3\xA9", "`\xC3\xA9'",
        "\"\xC3\xA9\""}},
      {"not printable, two bytes",
       "\xC2\x85",
       {"\xC2\x85", "\xC2\x85", "'\xC2\x85'", R"("\302\205")", R"(\302\205)", R"(`\302\205')",
        R"("\302\205")"}},
  });
  check_rows_within_letters(byte_class_rows);
}

TEST_F(quote_render_posix_test, names_and_values_of_the_styles) {
  const char *names[] = {"literal", "shell", "shell-always", "c", "escape", "locale", "clocale"};
  for (int v = 0; v < 7; ++v) {
    SCOPED_TRACE(v);
    EXPECT_STREQ(quote_style_names[v], names[v]);
    EXPECT_EQ(quote_style_values[v], static_cast<quote_style>(v));
  }
  EXPECT_EQ(quote_style_names[7], nullptr);
}

TEST_F(quote_render_posix_test, style_out_of_range_renders_like_literal) {
  for (uint32_t value : {7u, 8u, 255u, 0xFFFFFFFFu}) {
    for (std::string_view arg : {"it's"sv, "a b"sv, "\x01\\\"x"sv, ""sv, "{"sv, "a\0b"sv}) {
      SCOPED_TRACE(testing::Message() << "style " << value << ", argument " << arg);
      EXPECT_EQ(render(arg, static_cast<quote_style>(value), with_extra("ab")), arg);
    }
  }
}

TEST_F(quote_render_posix_test, shell_quotes_the_whole_argument_at_each_trigger) {
  struct row {
    std::string arg, rendered;
  };
  std::vector<row> rows = {
      {"", "''"},
      {"#a", "'#a'"},
      {"~a", "'~a'"},
      {"{", "'{'"},
      {"}", "'}'"},
      {"it's", R"('it'\''s')"},
      {"a'", R"('a'\''')"},
      {"''", R"(''\'''\''')"},
      // Bytes before the trigger are emitted first and then rendered over.
      {"abcdefgh b", "'abcdefgh b'"},
      {"x\x01y z", "'x\x01y z'"},
  };
  for (char trigger : "\t\n\r\\? !\"$&()*;<=>[^`|"sv)
    rows.push_back({"a"s + trigger + "b", "'a"s + trigger + "b'"});
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "argument [" << r.arg << "]");
    EXPECT_EQ(render(r.arg, style_shell), r.rendered);
  }
}

TEST_F(quote_render_posix_test, shell_leaves_every_other_byte_unquoted) {
  std::string_view triggers = "\t\n\r\\'? !\"$&()*;<=>[^`|"sv;
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    if (triggers.find(byte) != std::string_view::npos)
      continue;
    // In the middle, so that # ~ { } count as later or not alone.
    std::string arg = "a"s + byte + "b";
    SCOPED_TRACE(testing::Message() << "byte " << b);
    EXPECT_EQ(render(arg, style_shell), arg);
    EXPECT_EQ(render(arg, style_shell, with_extra(arg)), arg);
  }
}

TEST_F(quote_render_posix_test, c_breaks_up_trigraphs) {
  struct row {
    std::string arg;
    size_t arg_size;
    quote_style style;
    quote_options options;
    std::string rendered;
  };
  std::vector<row> rows = {
      {"?\?=", 3, style_c, {}, R"("?\?=")"},
      {"??\?=", 4, style_c, {}, R"("??\?=")"},
      {"??a", 3, style_c, {}, R"("??a")"},
      {"??", 2, style_c, {}, R"("??")"},
      {"?=", 2, style_c, {}, R"("?=")"},
      {"a?\?)b?\?(", 8, style_c, {}, R"("a?\?)b?\?(")"},
      // The third byte lies past the explicit length.
      {"?\?=", 2, style_c, {}, R"("??")"},
      // Only the third byte goes through the extra-quoted set.
      {"?\?=", 3, style_c, with_extra("="), R"("?\?\=")"},
      {"?\?=", 3, style_c, with_extra("?"), R"("?\?=")"},
      {"?a", 2, style_c, with_extra("?"), R"("\?a")"},
      {"?\?=", 3, style_escape, {}, "?\?="},
      {"?\?=", 3, style_locale, {}, "`?\?='"},
  };
  for (char end : "!'()-/<=>"sv)
    rows.push_back({"??"s + end, 3, style_c, {}, "\"?\\?"s + end + "\""});
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "argument " << r.arg << ", length " << r.arg_size
                                    << ", style " << quote_style_names[r.style]);
    EXPECT_EQ(render_with(r.arg.data(), r.arg_size, r.style, r.options), r.rendered);
  }
  // The same rule holds for an argument that ends at its NUL.
  EXPECT_EQ(render_nul_terminated("?\?=", style_c), R"("?\?=")");
  EXPECT_EQ(render_nul_terminated("??", style_c), R"("??")");
}

TEST_F(quote_render_posix_test, nul_bytes_with_explicit_length) {
  EXPECT_EQ(render("a\0b"sv, style_escape), R"(a\000b)");
  EXPECT_EQ(render("a\0b"sv, style_literal), "a\0b"sv);
  EXPECT_EQ(render("\0"sv, style_c, with_extra("0")), R"("\00\0")");
  // Three digits always, so a following digit does not join the escape.
  EXPECT_EQ(render("\0"
                   "7"sv,
                   style_c),
            R"("\0007")");
  // Without an explicit length the argument ends at its first NUL.
  EXPECT_EQ(render_nul_terminated("a\0b", style_c), R"("a")");
}

TEST_F(quote_render_posix_test, octal_escapes_for_bytes_that_are_not_printable) {
  for (int b = 1; b < 256; ++b) {
    if (b == '\a' || b == '\b' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' ||
        (b >= 0x20 && b < 0x7F))
      continue;
    char expected[5];
    snprintf(expected, sizeof expected, "\\%03o", b);
    std::string arg(1, static_cast<char>(b));
    SCOPED_TRACE(testing::Message() << "byte " << b);
    EXPECT_EQ(render(arg, style_escape), expected);
    // The set adds nothing to an escape.
    EXPECT_EQ(render(arg, style_escape, with_extra(arg)), expected);
    EXPECT_EQ(render(arg, style_literal), arg);
  }
}

TEST_F(quote_render_posix_test, extra_quoted_bytes_get_a_backslash_in_escaping_styles) {
  quote_options colon = with_extra(":");
  EXPECT_EQ(render("a:b", style_escape, colon), R"(a\:b)");
  EXPECT_EQ(render("a:b", style_c, colon), R"("a\:b")");
  EXPECT_EQ(render("a:b", style_locale, colon), R"(`a\:b')");
  EXPECT_EQ(render("a:b", style_clocale, colon), R"("a\:b")");
  EXPECT_EQ(render("a:b", style_literal, colon), "a:b");
  EXPECT_EQ(render("a:b", style_shell, colon), "a:b");
  EXPECT_EQ(render("a:b", style_shell_always, colon), "'a:b'");
  EXPECT_EQ(render("banana", style_escape, with_extra("a")), R"(b\an\an\a)");
  EXPECT_EQ(render("x@y", style_escape, with_extra("@")), R"(x\@y)");
  // The set never doubles a backslash that an escape already brings.
  EXPECT_EQ(render("\n\a", style_c, with_extra("\n\a")), R"("\n\a")");
  EXPECT_EQ(render("it's", style_shell_always, with_extra("'")), R"('it'\''s')");

  // Bit 31 of word 7 is byte 0xFF; nothing else in the set.
  quote_options last = {};
  last.extra_quoted[7] = uint32_t{1} << 31;
  EXPECT_EQ(render("az~\x7f", style_escape, last), "az~\\177");
  quote_options all = {};
  for (uint32_t &word : all.extra_quoted)
    word = 0xFFFFFFFF;
  EXPECT_EQ(render("a-b", style_escape, all), R"(\a\-\b)");
}

TEST_F(quote_render_posix_test, closing_quote_inside_the_argument_gets_a_backslash) {
  EXPECT_EQ(render("\"", style_c), R"("\"")");
  EXPECT_EQ(render("it's", style_locale), R"(`it\'s')");
  EXPECT_EQ(render("''", style_locale), R"(`\'\'')");
  // In style_clocale without a catalog the closing quote is the double quote.
  EXPECT_EQ(render("it's", style_clocale), R"("it's")");
  EXPECT_EQ(render("a\"b", style_clocale), R"("a\"b")");
  // The quote already has its backslash; a second one from the set would
  // escape that backslash instead and end the quoted text early.
  EXPECT_EQ(render("a\"b", style_c, with_extra("\"")), R"("a\"b")");
  EXPECT_EQ(render("it's", style_locale, with_extra("'")), R"(`it\'s')");
}

// Renders into buffers of every size from 0 to past the full length, with
// guard bytes after each, and compares against the full rendering.
static void check_truncation(std::string_view arg, quote_style style) {
  std::string full = render(arg, style);
  quote_options options = {};
  EXPECT_EQ(quote_render(nullptr, 0, arg.data(), arg.size(), style, &options), full.size());
  constexpr size_t guard = 8;
  for (size_t size = 0; size <= full.size() + 2; ++size) {
    for (char fill : {'\xA5', '\x5A'}) {
      SCOPED_TRACE(testing::Message() << "argument [" << arg << "], style "
                                      << quote_style_names[style] << ", buffer size " << size);
      std::vector<char> buffer(size + guard, fill);
      ASSERT_EQ(quote_render(buffer.data(), size, arg.data(), arg.size(), style, &options),
                full.size());
      size_t stored = std::min(size, full.size());
      EXPECT_EQ(std::string_view(buffer.data(), stored), std::string_view(full).substr(0, stored));
      size_t untouched_from = stored;
      if (size > full.size()) {
        EXPECT_EQ(buffer[full.size()], '\0');
        untouched_from = full.size() + 1;
      }
      for (size_t k = untouched_from; k < buffer.size(); ++k)
        ASSERT_EQ(buffer[k], fill) << "byte " << k << " was written";
    }
  }
}

TEST_F(quote_render_posix_test, truncates_at_every_buffer_size) {
  check_truncation("abcdef", style_c);
  check_truncation("abc", style_c);
  check_truncation("", style_c);
  check_truncation("", style_shell);
  check_truncation("it's", style_shell);
  check_truncation("abcdef ghi", style_shell);
  check_truncation("it's", style_shell_always);
  check_truncation("it's", style_locale);
  check_truncation("x\x01y\0z"sv, style_escape);
  check_truncation("?\?=", style_c);
  check_truncation("plain", style_literal);
}

TEST_F(quote_render_utf8_test, multibyte_characters) {
  EXPECT_EQ(render("\xC3\xA9", style_c), "\"\xC3\xA9\"");
  EXPECT_EQ(render("\xC3", style_c), R"("\303")");
  EXPECT_EQ(render_nul_terminated("\xC3", style_c), R"("\303")");
  EXPECT_EQ(render("\xC3(", style_c), R"("\303(")");
  EXPECT_EQ(render("\x80", style_escape), R"(\200)");
  // A character cut off by the end of the argument.
  EXPECT_EQ(render("a\xE2\x80", style_escape), R"(a\342\200)");
  EXPECT_EQ(render_nul_terminated("a\xE2\x80", style_escape), R"(a\342\200)");
  EXPECT_EQ(render("a\xE2\x80", style_literal), "a\xE2\x80");
  EXPECT_EQ(render("a\xE2\x80", style_shell), "a\xE2\x80");
  // ... or by the explicit length, though more bytes follow in memory.
  EXPECT_EQ(render_with("\xE2\x82\xAC", 2, style_c, {}), R"("\342\202")");
  EXPECT_EQ(render("\xE2\x82\xAC", style_c), "\"\xE2\x82\xAC\"");
  // Not printable: every byte of the character is escaped.
  EXPECT_EQ(render("a\xC2\x85z", style_escape), R"(a\302\205z)");
  EXPECT_EQ(render("a\xC2\x85z", style_shell), "a\xC2\x85z");
  // The set applies to one-byte characters only.
  EXPECT_EQ(render("\xC3\xA9@", style_escape, with_extra("\xC3\xA9@")), "\xC3\xA9\\@");
  // A character does not stop the tests that look ahead in an argument that
  // ends at its NUL.
  EXPECT_EQ(render_nul_terminated("\xC3\xA9?\?=", style_c), "\"\xC3\xA9?\\?=\"");
  EXPECT_EQ(render_nul_terminated("\xC3\xA9\"", style_c), "\"\xC3\xA9\\\"\"");
  // Characters with bytes between them that render as themselves, or not.
  EXPECT_EQ(render("\xC3\xA9 \xE2\x82\xAC-\xF0\x9F\x8E\x89\"\xC3\xA9", style_c),
            "\"\xC3\xA9 \xE2\x82\xAC-\xF0\x9F\x8E\x89\\\"\xC3\xA9\"");
  EXPECT_EQ(render("\xC3\xA9:\xC3\xA9", style_escape, with_extra(":")), "\xC3\xA9\\:\xC3\xA9");
}

TEST_F(quote_render_utf8_test, truncates_at_every_buffer_size) {
  check_truncation("\xC3\xA9x", style_c);
  check_truncation("a\xE2\x80", style_escape);
  check_truncation("\xC3\xA9 x", style_shell);
  check_truncation("\xC3\xA9-\xE2\x82\xAC\xF0\x9F\x8E\x89x\xC2\x85\xC3", style_c);
  check_truncation("\xC3\xA9 \xE2\x82\xAC'\xC3\xA9", style_shell_always);
}

TEST_F(quote_render_catalog_test, marks_come_from_the_catalog) {
  const std::string left = "\u2018", right = "\u2019";
  for (quote_style style : {style_locale, style_clocale}) {
    SCOPED_TRACE(quote_style_names[style]);
    EXPECT_EQ(render("it's", style), left + "it's" + right);
    EXPECT_EQ(render("", style), left + right);
    EXPECT_EQ(render("a\"b", style), left + "a\"b" + right);
    EXPECT_EQ(render("a" + right + "b", style), left + "a\\" + right + "b" + right);
    EXPECT_EQ(render(right + right, style), left + "\\" + right + "\\" + right + right);
    EXPECT_EQ(render("\xC3\xA9" + right + "x", style), left + "\xC3\xA9\\" + right + "x" + right);
    // The left mark inside is harmless.
    EXPECT_EQ(render(left, style), left + left + right);
    // Part of the mark, or the mark cut off at the end, is no match.
    EXPECT_EQ(render("a\xE2\x80", style), left + R"(a\342\200)" + right);
    EXPECT_EQ(render("\xE2\x80\x98x", style), left + left + "x" + right);
    EXPECT_EQ(render_nul_terminated(("a" + right).c_str(), style), left + "a\\" + right + right);
  }
}

TEST_F(quote_render_catalog_test, truncates_at_every_buffer_size) {
  check_truncation("a\xE2\x80\x99", style_locale);
  check_truncation("\xC3\xA9\xE2\x80\x99\xC3\xA9", style_clocale);
  check_truncation("it's", style_clocale);
}

TEST_F(quote_render_catalog_test, clocale_tells_each_mark_by_its_address) {
  // This domain translates the left mark to a copy of its key and leaves
  // the right mark untranslated.
  use_locale("en_US.UTF-8", "vorl-test-marks");
  EXPECT_EQ(render("ab", style_clocale), "`ab\"");
  EXPECT_EQ(render("it's", style_clocale), "`it's\"");
  EXPECT_EQ(render("a\"b", style_clocale), R"(`a\"b")");
  EXPECT_EQ(render("it's", style_locale), R"(`it\'s')");
}

TEST_F(quote_render_latin1_test, single_bytes_are_printable_by_the_locale_table) {
  // 0xE9 is a letter here; 0x85 is a control character.
  EXPECT_EQ(render("caf\xE9", style_c), "\"caf\xE9\"");
  EXPECT_EQ(render("caf\xE9", style_escape, with_extra("\xE9")), "caf\\\xE9");
  EXPECT_EQ(render("\x85", style_escape), R"(\205)");
  EXPECT_EQ(render("\xE9\x85", style_shell), "\xE9\x85");
}

TEST_F(quote_render_big5_test, shell_quotes_a_character_with_syntax_in_its_second_byte) {
  for (char second : "[\\^`|"sv) {
    std::string character = "\xA4"s + second;
    SCOPED_TRACE(testing::Message() << "second byte " << second);
    EXPECT_EQ(render(character, style_shell), "'" + character + "'");
    EXPECT_EQ(render("a" + character + "b", style_shell), "'a" + character + "b'");
  }
  // Other second bytes in the ASCII range leave the argument alone.
  EXPECT_EQ(render("\xA4\x40\xA4\x41", style_shell), "\xA4\x40\xA4\x41");
}

TEST_F(quote_render_big5_test, second_byte_is_part_of_the_character) {
  // A backslash as second byte is neither doubled nor taken as an escape.
  EXPECT_EQ(render("\xA5\x5C", style_c), "\"\xA5\x5C\"");
  EXPECT_EQ(render("\xA5\x5C", style_escape), "\xA5\x5C");
  EXPECT_EQ(render("\xA5\x5C", style_shell_always), "'\xA5\x5C'");
  EXPECT_EQ(render("\xA4\x60", style_locale), "`\xA4\x60'");
  // A lead byte cut off at the end.
  EXPECT_EQ(render("a\xA4", style_escape), R"(a\244)");
  EXPECT_EQ(render("a\xA4", style_shell), "a\xA4");
}

// A byte that needs work, and what each style makes of it between letters:
// the bytes in its place, and whether style_shell quotes the argument.
struct stop_row {
  const char *what;
  std::string_view byte;
  bool shell_quotes;
  std::array<std::string_view, 7> inner;
};

const std::vector<stop_row> stop_rows = {
    {"double quote", "\"", true, {"\"", "", "\"", R"(\")", "\"", "\"", R"(\")"}},
    {"backslash", "\\", true, {"\\", "", "\\", R"(\\)", R"(\\)", R"(\\)", R"(\\)"}},
    {"apostrophe", "'", true, {"'", "", R"('\'')", "'", "'", R"(\')", "'"}},
    {"LF", "\n", true, {"\n", "", "\n", R"(\n)", R"(\n)", R"(\n)", R"(\n)"}},
    {"space", " ", true, {" ", "", " ", " ", " ", " ", " "}},
    {"question mark", "?", true, {"?", "", "?", "?", "?", "?", "?"}},
    {"control byte",
     "\x01",
     false,
     {"\x01", "", "\x01", R"(\001)", R"(\001)", R"(\001)", R"(\001)"}},
    {"DEL", "\x7f", false, {"\x7f", "", "\x7f", R"(\177)", R"(\177)", R"(\177)", R"(\177)"}},
    {"byte 0xFF", "\xff", false, {"\xff", "", "\xff", R"(\377)", R"(\377)", R"(\377)", R"(\377)"}},
    {"at sign", "@", false, {"@", "", "@", "@", "@", "@", "@"}},
    {"NUL", "\0"sv, false, {"\0"sv, "", "\0"sv, R"(\000)", R"(\000)", R"(\000)", R"(\000)"}},
};

// The marks of each style without a catalog, in style order.
constexpr std::array<std::string_view, 7> opening_marks = {"", "", "'", "\"", "", "`", "\""};
constexpr std::array<std::string_view, 7> closing_marks = {"", "", "'", "\"", "", "'", "\""};

// The rendering of letters with the row's byte at position at, built from
// the row: the runs of letters around it must come out as they are.
static std::string expected_with_stop(const stop_row &row, size_t size, size_t at,
                                      quote_style style) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  if (style == style_shell && row.shell_quotes)
    style = style_shell_always;
  std::string_view inner = style == style_shell ? row.byte : row.inner[style];
  return std::string(opening_marks[style]) + letters.substr(0, at) + std::string(inner) +
         letters.substr(at + 1, size - at - 1) + std::string(closing_marks[style]);
}

// Each byte at every position of arguments from one byte to three blocks of
// eight, so that it falls in the first block, across a block's end, in the
// last block, which overlaps the one before it, and at the very end.
static void check_stop_at_every_position() {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (const stop_row &row : stop_rows) {
    for (size_t size = 1; size <= 24; ++size) {
      for (size_t at = 0; at < size; ++at) {
        std::string arg =
            letters.substr(0, at) + std::string(row.byte) + letters.substr(at + 1, size - at - 1);
        for (quote_style style : all_styles) {
          SCOPED_TRACE(testing::Message() << row.what << " at " << at << " of " << size
                                          << ", style " << quote_style_names[style]);
          EXPECT_EQ(render(arg, style), expected_with_stop(row, size, at, style));
        }
      }
    }
  }
}

TEST_F(quote_render_posix_test, a_stop_at_every_position_of_the_blocks) {
  check_stop_at_every_position();
}

TEST_F(quote_render_utf8_test, a_stop_at_every_position_of_the_blocks) {
  check_stop_at_every_position();
}

// Two stops in one argument, at every pair of positions: the run between
// them, however short, and the runs around them come out as they are.
TEST_F(quote_render_posix_test, two_stops_at_every_pair_of_positions) {
  const std::string letters = "abcdefghijklmnopqrst";
  for (size_t first = 0; first < letters.size(); ++first) {
    for (size_t second = first + 1; second < letters.size(); ++second) {
      std::string arg = letters;
      arg[first] = '\x01';
      arg[second] = '"';
      std::string want = letters.substr(0, first) + R"(\001)" +
                         letters.substr(first + 1, second - first - 1) + R"(\")" +
                         letters.substr(second + 1);
      SCOPED_TRACE(testing::Message() << "stops at " << first << " and " << second);
      EXPECT_EQ(render(arg, style_c), "\"" + want + "\"");
      EXPECT_EQ(render(arg, style_shell), "'" + arg + "'");
    }
  }
}

// An extra-quoted byte takes every byte out of the runs: each position of
// it in long arguments, and a set byte the argument lacks.
TEST_F(quote_render_posix_test, extra_quoted_byte_at_every_position) {
  const std::string letters = "bcdefghijklmnopqrstuvwxy";
  for (size_t size = 1; size <= letters.size(); ++size) {
    for (size_t at = 0; at < size; ++at) {
      std::string arg = letters.substr(0, size);
      arg[at] = 'a';
      std::string want = arg.substr(0, at) + "\\a" + arg.substr(at + 1);
      for (quote_style style : {style_escape, style_c, style_locale, style_clocale}) {
        SCOPED_TRACE(testing::Message()
                     << "at " << at << " of " << size << ", style " << quote_style_names[style]);
        std::string open(opening_marks[style]), close(closing_marks[style]);
        EXPECT_EQ(render(arg, style, with_extra("a")), open + want + close);
        EXPECT_EQ(render(arg, style, with_extra("z")), open + arg + close);
      }
      EXPECT_EQ(render(arg, style_literal, with_extra("a")), arg);
      EXPECT_EQ(render(arg, style_shell_always, with_extra("a")), "'" + arg + "'");
    }
  }
}

TEST_F(quote_render_posix_test, truncates_around_the_blocks) {
  check_truncation("abcdefgh\"ijklmnop", style_c);
  check_truncation("abcdefghijklmnopq\x01", style_escape);
  check_truncation("abcdefghijklmno\x7f"
                   "abcdefgh",
                   style_c);
  check_truncation("abcdefghijklmnopqrstuv w", style_shell);
  check_truncation("abcdefghijklmnopq'rstuv", style_shell_always);
  check_truncation("abcdefghijklmnopqrstuvwxyz", style_locale);
}

// A translated right mark that starts with a byte the runs take: the mark
// at every position of long arguments gets its backslash, and a part of it
// gets none.
TEST_F(quote_render_catalog_test, closing_mark_from_the_runs_at_every_position) {
  use_locale("en_US.UTF-8", "vorl-test-run-marks");
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t size = 2; size <= 20; ++size) {
    for (size_t at = 0; at + 2 <= size; ++at) {
      std::string arg = letters.substr(0, at) + "]]" + letters.substr(at + 2, size - at - 2);
      std::string want = letters.substr(0, at) + "\\]]" + letters.substr(at + 2, size - at - 2);
      for (quote_style style : {style_locale, style_clocale}) {
        SCOPED_TRACE(testing::Message() << "mark at " << at << " of " << size << ", style "
                                        << quote_style_names[style]);
        EXPECT_EQ(render(arg, style), "[[" + want + "]]");
      }
    }
  }
  EXPECT_EQ(render("abcdefghijklmnopq]", style_locale), "[[abcdefghijklmnopq]]]");
  EXPECT_EQ(render("]x]", style_clocale), "[[]x]]]");
  check_truncation("abcdefghij]]klmnopq", style_locale);
}

// A BIG5 character whose second byte is ASCII, at every position across the
// blocks: one character, never escaped on its own, and a second byte that is
// syntax for a shell quotes the argument.
TEST_F(quote_render_big5_test, character_with_an_ascii_second_byte_at_every_position) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::string_view second : {"\\"sv, "["sv, "|"sv, "`"sv, "@"sv, "~"sv}) {
    bool syntax = second != "@" && second != "~";
    for (size_t size = 2; size <= 20; ++size) {
      for (size_t at = 0; at + 2 <= size; ++at) {
        std::string arg = letters.substr(0, at) + "\xA5" + std::string(second) +
                          letters.substr(at + 2, size - at - 2);
        SCOPED_TRACE(testing::Message()
                     << "second byte " << second << " at " << at << " of " << size);
        EXPECT_EQ(render(arg, style_c), "\"" + arg + "\"");
        EXPECT_EQ(render(arg, style_escape), arg);
        EXPECT_EQ(render(arg, style_locale), "`" + arg + "'");
        EXPECT_EQ(render(arg, style_shell), syntax ? "'" + arg + "'" : arg);
        EXPECT_EQ(render(arg, style_shell_always), "'" + arg + "'");
        EXPECT_EQ(render(arg, style_literal), arg);
      }
    }
  }
}

// A plain style whose single-byte runs stop at a byte of its own renders
// the argument again, character by character: nothing comes out twice.
TEST_F(quote_render_big5_test, plain_styles_render_again_after_a_stop) {
  EXPECT_EQ(render("\xA5\x5C"
                   "abcdefgh'ij",
                   style_shell_always),
            "'\xA5\x5C"
            "abcdefgh'\\''ij'");
  EXPECT_EQ(render("abcdefgh\xA4\x40ijklmno'", style_shell_always),
            "'abcdefgh\xA4\x40ijklmno'\\'''");
  EXPECT_EQ(render("abcdefghij\xA4\x40 k", style_shell), "'abcdefghij\xA4\x40 k'");
  EXPECT_EQ(render("abcdefghij\xA4\x40k", style_shell), "abcdefghij\xA4\x40k");
  check_truncation("\xA5\x5C"
                   "abcdefgh'ij",
                   style_shell_always);
  check_truncation("abcdefghij\xA4\x5C k", style_shell);
}

// A character whose second byte would be syntax for a shell, or the end of
// a trigraph, if it stood alone: the plain styles' single-byte runs stop at
// it, and the argument is rendered again, character by character.
TEST_F(quote_render_johab_test, second_byte_that_alone_would_need_work) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::string_view second : {"?"sv, ";"sv, "<"sv, "="sv, ">"sv}) {
    for (size_t size = 2; size <= 20; ++size) {
      for (size_t at = 0; at + 2 <= size; ++at) {
        std::string arg = letters.substr(0, at) + "\xE0" + std::string(second) +
                          letters.substr(at + 2, size - at - 2);
        SCOPED_TRACE(testing::Message()
                     << "second byte " << second << " at " << at << " of " << size);
        EXPECT_EQ(render(arg, style_shell), arg);
        EXPECT_EQ(render(arg, style_shell_always), "'" + arg + "'");
        EXPECT_EQ(render(arg, style_c), "\"" + arg + "\"");
      }
    }
  }
  // The question mark that ends the character starts no trigraph.
  EXPECT_EQ(render("\xE0\x3F?=", style_c), "\"\xE0\x3F?=\"");
  EXPECT_EQ(render("\xE0\x3F'", style_shell), "'\xE0\x3F'\\'''");
  check_truncation("abcdefghij\xE0\x3F klm", style_shell);
}
