#include "xstrtol.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// Every suffix letter, with and without the "0" that enables kB and KiB.
constexpr const char *list_a = "bBcwkKmMgGtTPEZY0";
constexpr const char *list_b = "bBcwkKmMgGtTPEZY";
constexpr long untouched = 0x5a5a5a5a;

struct outcome {
  strtol_result result;
  long long value; // ignored for strtol_invalid, which must leave it untouched
  int end;         // offset of *end_out in the text
};

// The width of long, which picks the rows that hold only for one width.
constexpr int long_bits = sizeof(long) * CHAR_BIT;

struct parsed {
  strtol_result result;
  long value;
  long end;
};

static parsed parse(const std::string &text, const char *suffixes, int base = 10) {
  long value = untouched;
  char *end = nullptr;
  strtol_result result = xstrtol(text.c_str(), &end, base, &value, suffixes);
  return {result, value, end - text.c_str()};
}

static void expect_outcome(const std::string &text, const char *suffixes, const outcome &want) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on
  // literal + string here.
  std::string trace = "text \"";
  trace.append(text).append("\", list ").append(suffixes ? suffixes : "(null)");
  SCOPED_TRACE(trace);
  parsed got = parse(text, suffixes);
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.value, want.result == strtol_invalid ? untouched : want.value);
  EXPECT_EQ(got.end, want.end);
}

const std::string digits_past_long = "99999999999999999999"; // 20 digits > LONG_MAX

struct example {
  std::string text;
  int bits; // the width of long the row holds for; 0 for any width
  outcome a, b, empty, null;
};

TEST(xstrtol, worked_examples) {
  constexpr strtol_result ok = strtol_ok, ov = strtol_overflow, bad = strtol_bad_suffix,
                          both = strtol_bad_suffix_overflow, inv = strtol_invalid;
  constexpr long long max32 = 2147483647, min32 = -max32 - 1;
  constexpr long long max64 = 9223372036854775807, min64 = -max64 - 1;
  const example examples[] = {
      {"5", 0, {ok, 5, 1}, {ok, 5, 1}, {ok, 5, 1}, {ok, 5, 1}},
      {"5k", 0, {ok, 5120, 2}, {ok, 5120, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"k", 0, {ok, 1024, 1}, {ok, 1024, 1}, {inv, 0, 0}, {inv, 0, 0}},
      {"5kB", 0, {ok, 5000, 3}, {bad, 5120, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"5KiB", 0, {ok, 5120, 4}, {bad, 5120, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"5Ki", 0, {bad, 5120, 2}, {bad, 5120, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"5x", 0, {bad, 5, 1}, {bad, 5, 1}, {bad, 5, 1}, {ok, 5, 1}},
      {"5MB", 0, {ok, 5000000, 3}, {bad, 5242880, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"1G", 0, {ok, 1073741824, 2}, {ok, 1073741824, 2}, {bad, 1, 1}, {ok, 1, 1}},
      {"2G", 32, {ov, max32, 2}, {ov, max32, 2}, {bad, 2, 1}, {ok, 2, 1}},
      {"2G", 64, {ok, 2147483648, 2}, {ok, 2147483648, 2}, {bad, 2, 1}, {ok, 2, 1}},
      // 8 * 1024^6 is 2^63: one past the 64-bit LONG_MAX, and exactly LONG_MIN.
      {"8E", 32, {ov, max32, 2}, {ov, max32, 2}, {bad, 8, 1}, {ok, 8, 1}},
      {"8E", 64, {ov, max64, 2}, {ov, max64, 2}, {bad, 8, 1}, {ok, 8, 1}},
      {"-8E", 32, {ov, min32, 3}, {ov, min32, 3}, {bad, -8, 2}, {ok, -8, 2}},
      {"-8E", 64, {ok, min64, 3}, {ok, min64, 3}, {bad, -8, 2}, {ok, -8, 2}},
      {"5bB", 0, {ok, 2560, 3}, {bad, 2560, 2}, {bad, 5, 1}, {ok, 5, 1}},
      {"-5k", 0, {ok, -5120, 3}, {ok, -5120, 3}, {bad, -5, 2}, {ok, -5, 2}},
      // The thresholds of "k": LONG_MAX / 1024 and LONG_MIN / 1024.
      {"2097151k",
       0,
       {ok, 2147482624, 8},
       {ok, 2147482624, 8},
       {bad, 2097151, 7},
       {ok, 2097151, 7}},
      {"2097152k", 32, {ov, max32, 8}, {ov, max32, 8}, {bad, 2097152, 7}, {ok, 2097152, 7}},
      {"2097152k",
       64,
       {ok, 2147483648, 8},
       {ok, 2147483648, 8},
       {bad, 2097152, 7},
       {ok, 2097152, 7}},
      {"-2097152k", 0, {ok, min32, 9}, {ok, min32, 9}, {bad, -2097152, 8}, {ok, -2097152, 8}},
      {"-2097153k", 32, {ov, min32, 9}, {ov, min32, 9}, {bad, -2097153, 8}, {ok, -2097153, 8}},
      {"-2097153k",
       64,
       {ok, -2147484672, 9},
       {ok, -2147484672, 9},
       {bad, -2097153, 8},
       {ok, -2097153, 8}},
      {"9007199254740991k",
       64,
       {ok, 9223372036854774784, 17},
       {ok, 9223372036854774784, 17},
       {bad, 9007199254740991, 16},
       {ok, 9007199254740991, 16}},
      {"9007199254740992k",
       64,
       {ov, max64, 17},
       {ov, max64, 17},
       {bad, 9007199254740992, 16},
       {ok, 9007199254740992, 16}},
      {"-9007199254740992k",
       64,
       {ok, min64, 18},
       {ok, min64, 18},
       {bad, -9007199254740992, 17},
       {ok, -9007199254740992, 17}},
      {"-9007199254740993k",
       64,
       {ov, min64, 18},
       {ov, min64, 18},
       {bad, -9007199254740993, 17},
       {ok, -9007199254740993, 17}},
      // Past the 32-bit range in the digits alone.
      {"99999999999", 32, {ov, max32, 11}, {ov, max32, 11}, {ov, max32, 11}, {ov, max32, 11}},
      {"99999999999",
       64,
       {ok, 99999999999, 11},
       {ok, 99999999999, 11},
       {ok, 99999999999, 11},
       {ok, 99999999999, 11}},
      {"-99999999999", 32, {ov, min32, 12}, {ov, min32, 12}, {ov, min32, 12}, {ov, min32, 12}},
      {"99999999999x",
       32,
       {both, max32, 11},
       {both, max32, 11},
       {both, max32, 11},
       {ov, max32, 11}},
      {"99999999999x",
       64,
       {bad, 99999999999, 11},
       {bad, 99999999999, 11},
       {bad, 99999999999, 11},
       {ok, 99999999999, 11}},
      // Past the range of either width.
      {digits_past_long,
       0,
       {ov, LONG_MAX, 20},
       {ov, LONG_MAX, 20},
       {ov, LONG_MAX, 20},
       {ov, LONG_MAX, 20}},
      {"-" + digits_past_long,
       0,
       {ov, LONG_MIN, 21},
       {ov, LONG_MIN, 21},
       {ov, LONG_MIN, 21},
       {ov, LONG_MIN, 21}},
      {digits_past_long + "x",
       0,
       {both, LONG_MAX, 20},
       {both, LONG_MAX, 20},
       {both, LONG_MAX, 20},
       {ov, LONG_MAX, 20}},
      {"", 0, {inv, 0, 0}, {inv, 0, 0}, {inv, 0, 0}, {inv, 0, 0}},
  };
  int width_rows = 0;
  for (const example &e : examples) {
    if (e.bits != 0 && e.bits != long_bits)
      continue;
    width_rows += e.bits != 0;
    expect_outcome(e.text, list_a, e.a);
    expect_outcome(e.text, list_b, e.b);
    expect_outcome(e.text, "", e.empty);
    expect_outcome(e.text, nullptr, e.null);
  }
  EXPECT_NE(width_rows, 0) << "no rows for a " << long_bits << "-bit long";
}

// The bounds of saturating scaling are exact: the largest and smallest
// values whose product fits pass, one further saturates.
TEST(xstrtol, scaling_thresholds_are_exact) {
  struct factor {
    const char *suffix;
    long factor;
  };
  const factor factors[] = {{"k", 1024}, {"kB", 1000}, {"KiB", 1024}, {"b", 512},
                            {"B", 1024}, {"w", 2},     {"c", 1}};
  for (const factor &f : factors) {
    const long high = LONG_MAX / f.factor, low = LONG_MIN / f.factor;
    const std::string s = f.suffix;
    const int n = static_cast<int>(s.size());
    auto text = [&](long v) { return std::to_string(v) + s; };
    auto len = [&](long v) { return static_cast<int>(std::to_string(v).size()) + n; };
    expect_outcome(text(high), list_a, {strtol_ok, high * f.factor, len(high)});
    expect_outcome(text(low), list_a, {strtol_ok, low * f.factor, len(low)});
    if (f.factor == 1)
      continue;
    expect_outcome(text(high + 1), list_a, {strtol_overflow, LONG_MAX, len(high + 1)});
    expect_outcome(text(low - 1), list_a, {strtol_overflow, LONG_MIN, len(low - 1)});
  }
  // LONG_MIN is a power of two: the smallest "k" value scales to exactly
  // LONG_MIN, which the parser reaches without reporting an overflow.
  const std::string smallest_k = std::to_string(LONG_MIN / 1024) + "k";
  expect_outcome(smallest_k, list_a, {strtol_ok, LONG_MIN, static_cast<int>(smallest_k.size())});
}

// Each power letter scales by its own power of the unit, worked out apart
// from the parser for 3 units: 3 times 1024 to the power p is 3 shifted by
// 10p bits, where that fits in long below its sign bit, and 3 times 1000 to
// the power p is a 3 and 3p zeros, which strtol reads (saturating where
// long cannot hold it). Past the width of long, both saturate.
TEST(xstrtol, each_power_letter_scales_by_its_power) {
  const struct {
    char letter;
    int power;
  } letters[] = {{'k', 1}, {'K', 1}, {'m', 2}, {'M', 2}, {'g', 3}, {'G', 3},
                 {'t', 4}, {'T', 4}, {'P', 5}, {'E', 6}, {'Z', 7}, {'Y', 8}};
  for (const auto &l : letters) {
    SCOPED_TRACE(std::string("power letter ") + l.letter);
    const int shift = 10 * l.power;
    const bool binary_fits = shift + 2 < long_bits;
    const long binary = binary_fits ? 3L << shift : LONG_MAX;
    errno = 0;
    const long decimal = strtol(("3" + std::string(3 * l.power, '0')).c_str(), nullptr, 10);
    const bool decimal_fits = errno != ERANGE;
    const std::string letter(1, l.letter);
    const struct {
      std::string suffix;
      long value;
      bool fits;
    } forms[] = {{letter, binary, binary_fits},
                 {letter + "iB", binary, binary_fits},
                 {letter + "B", decimal, decimal_fits}};
    for (const auto &f : forms)
      expect_outcome(
          "3" + f.suffix, list_a,
          {f.fits ? strtol_ok : strtol_overflow, f.value, 1 + static_cast<int>(f.suffix.size())});
  }
}

TEST(xstrtol, suffix_edge_cases) {
  struct row {
    std::string text;
    const char *suffixes;
    outcome want;
  };
  const row rows[] = {
      // A suffix alone counts one unit.
      {"kB", list_a, {strtol_ok, 1000, 2}},
      {"KiB", list_a, {strtol_ok, 1024, 3}},
      {"Y", list_a, {strtol_overflow, LONG_MAX, 1}},
      // Zero stays zero at any power.
      {"0Y", list_a, {strtol_ok, 0, 2}},
      // Lower-case forms of the large powers are no suffixes.
      {"1p", list_a, {strtol_bad_suffix, 1, 1}},
      // A listed letter that is no suffix letter is rejected, unscaled.
      {"5p", "p", {strtol_bad_suffix, 5, 1}},
      {"5x", "kx", {strtol_bad_suffix, 5, 1}},
      // Text after a complete suffix keeps the scaled value.
      {"5kx", list_a, {strtol_bad_suffix, 5120, 2}},
      {"2kBx", list_a, {strtol_bad_suffix, 2000, 3}},
      // The second character need not be listed; D also selects base 1000.
      {"3kD", "k0", {strtol_ok, 3000, 3}},
      {"3Mi", "M0", {strtol_bad_suffix, 3145728, 2}},
      // A saturated conversion still takes its suffix.
      {digits_past_long + "k", list_a, {strtol_overflow, LONG_MAX, 21}},
      {"4611686018427387904w", list_a, {strtol_overflow, LONG_MAX, 20}},
      // No digits: invalid unless the first character is a listed suffix.
      {"-", list_a, {strtol_invalid, 0, 0}},
      {"+", "", {strtol_invalid, 0, 0}},
      {" k", list_a, {strtol_invalid, 0, 0}},
      {"x", nullptr, {strtol_invalid, 0, 0}},
      // Leading blanks and a sign are strtol's; trailing ones are not.
      {" 5", "", {strtol_ok, 5, 2}},
      {"+5", "", {strtol_ok, 5, 2}},
      {"5 ", "", {strtol_bad_suffix, 5, 1}},
      // A null list leaves trailing text to the caller.
      {"12abc", nullptr, {strtol_ok, 12, 2}},
  };
  for (const row &r : rows)
    expect_outcome(r.text, r.suffixes, r.want);
}

// errno is cleared before the conversion and then left as the conversion
// set it: overflow in scaling does not touch it.
TEST(xstrtol, errno_is_left_as_the_conversion_set_it) {
  struct row {
    std::string text;
    const char *suffixes;
    int errno_after;
  };
  const row rows[] = {
      {"5", "", 0},
      {"5x", "", 0},
      {"5k", list_a, 0},
      {"8E", list_a, 0},
      {digits_past_long, "", ERANGE},
      {digits_past_long + "k", list_a, ERANGE},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    long value = untouched;
    errno = EINTR;
    xstrtol(r.text.c_str(), nullptr, 10, &value, r.suffixes);
    EXPECT_EQ(errno, r.errno_after);
  }
}

TEST(xstrtol, base_is_passed_to_strtol) {
  parsed hex = parse("0x1F", "", 0);
  EXPECT_EQ(hex.result, strtol_ok);
  EXPECT_EQ(hex.value, 31);
  parsed octal = parse("017", "", 0);
  EXPECT_EQ(octal.value, 15);
  parsed base36 = parse("zz", "", 36);
  EXPECT_EQ(base36.value, 35 * 36 + 35);
}

TEST(xstrtol, null_end_out_is_allowed) {
  long value = untouched;
  EXPECT_EQ(xstrtol("5k", nullptr, 10, &value, list_a), strtol_ok);
  EXPECT_EQ(value, 5120);
  EXPECT_EQ(xstrtol("x", nullptr, 10, &value, list_a), strtol_invalid);
  EXPECT_EQ(value, 5120);
}

// Inputs that fuzz/xstrtol_fuzz.cc found failing, kept as they were found.
TEST(xstrtol, inputs_found_by_fuzzing) {
  struct row {
    const char *name;
    std::string text;
    int base;
    const char *suffixes;
    outcome expected;
  };
  const row rows[] = {
      // strtol refuses base 1 without setting the end, or (under
      // AddressSanitizer) setting it to null: reading stopped at the start.
      {"base 1 leaves the end at the start", "1\xb1-c\xb1-", 1, "", {strtol_invalid, 0, 0}},
      {"base 1, empty text, no list", "", 1, nullptr, {strtol_invalid, 0, 0}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    long value = untouched;
    char *end = nullptr;
    EXPECT_EQ(xstrtol(r.text.c_str(), &end, r.base, &value, r.suffixes), r.expected.result);
    EXPECT_EQ(end, r.text.c_str() + r.expected.end);
    if (r.expected.result == strtol_invalid)
      EXPECT_EQ(value, untouched);
    else
      EXPECT_EQ(value, r.expected.value);
  }
}

// The report names the library's source file as the build recorded it:
// relative to the sources or absolute, whatever prefix map the build gave.
TEST(xstrtol_DeathTest, base_outside_range_fails_the_assertion) {
  for (int base : {37, -1, 100}) {
    SCOPED_TRACE("base " + std::to_string(base));
    long value = 0;
    EXPECT_DEATH(xstrtol("5", nullptr, base, &value, ""),
                 "(: |/)lib/xstrtol\\.cc:[0-9]+: [^\n]*xstrtol[^\n]*: "
                 "Assertion `0 <= strtol_base && strtol_base <= 36' failed\\.\n");
  }
}
