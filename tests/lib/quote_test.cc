/*
 * Exercises the quoting interface on three sides: the slots that own returned strings, the options
 * records, and the forms that render into a caller's buffer or a new string. Slots, their static
 * first entry and the default options are process-wide state, so the fixture resets them around
 * each test. Most checks look straight at that state after a call, comparing addresses as well as
 * text to tell a reused buffer from a replaced one. Calls that end the process run in a child,
 * whose signal, status or output is then examined.
 */
#include "quote.h"
#include "run_in_child.h"
#include "sanitizers.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <functional>
#include <limits.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

using namespace std::literals;

// Every test starts from the start state of the slots and the default
// options, in the POSIX locale, and leaves them so.
class quote_test : public testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    free_quote_slots();
    default_quote_options = {};
    setlocale(LC_ALL, "POSIX");
  }
};

using quote_DeathTest = quote_test;

// Compares addresses, not just contents, so a heap vector or heap buffer that merely looks like
// the start state still fails.
static void expect_start_state() {
  EXPECT_EQ(quote_slots, &quote_slot_zero);
  EXPECT_EQ(quote_slot_count, 1);
  EXPECT_EQ(quote_slot_zero.size, 256u);
  EXPECT_EQ(quote_slot_zero.buffer, quote_slot_zero_buffer);
}

TEST_F(quote_test, message_form_uses_the_static_buffer_of_slot_zero) {
  expect_start_state();
  char *quoted = quote_for_message("abc");
  EXPECT_EQ(quoted, quote_slot_zero_buffer);
  // The view covers six bytes, five of rendering and the terminator, so the closing NUL is checked
  // too. The sv suffix keeps the NUL that a plain C string comparison would stop at.
  EXPECT_EQ(std::string_view(quoted, 6), "`abc'\0"sv);
  expect_start_state();
}

TEST_F(quote_test, slot_zero_moves_to_the_heap_only_past_255_bytes) {
  // 255 bytes and the terminator fill the 256-byte static buffer exactly.
  std::string fits(255, 'x');
  EXPECT_EQ(quote_default(fits.c_str()), quote_slot_zero_buffer);
  EXPECT_EQ(quote_slot_zero.size, 256u);
  EXPECT_EQ(quote_slot_zero_buffer, fits);

  std::string too_long(256, 'y');
  char *quoted = quote_default(too_long.c_str());
  EXPECT_NE(quoted, quote_slot_zero_buffer);
  EXPECT_EQ(quote_slots[0].buffer, quoted);
  // A replaced buffer is sized to the need: 256 bytes of text and the terminator make 257.
  EXPECT_EQ(quote_slots[0].size, 257u);
  EXPECT_EQ(quoted, too_long);

  // The heap buffer never shrinks and is reused while renderings fit.
  EXPECT_EQ(quote_default("short"), quoted);
  EXPECT_STREQ(quoted, "short");
  EXPECT_EQ(quote_slots[0].size, 257u);
  // 300 bytes and a terminator exceed the 257 held, so the buffer is replaced. From here on the
  // old pointer may dangle, and the new address may or may not equal it, so only contents and size
  // are checked.
  std::string longer(300, 'z');
  char *again = quote_default(longer.c_str());
  EXPECT_EQ(again, longer);
  EXPECT_EQ(quote_slots[0].size, 301u);
}

TEST_F(quote_test, reusing_a_slot_overwrites_the_last_rendering_in_place) {
  char *first = quote_with_style(style_c, "one");
  // Must be checked before the next call, which writes over the same buffer.
  EXPECT_STREQ(first, "\"one\"");
  char *second = quote_with_style(style_c, "two");
  EXPECT_EQ(second, first);
  EXPECT_STREQ(second, "\"two\"");
}

TEST_F(quote_test, first_use_of_a_higher_slot_grows_the_vector_to_exactly_that_slot) {
  // Fills slot 0 first, so that growing the vector has a rendering to carry over from the static
  // entry.
  quote_default("zero");
  char *three = quote_in_slot(3, "abcd", nul_terminated_size, nullptr);
  // An assertion that stops the test, because the checks below index up to entry 3.
  ASSERT_EQ(quote_slot_count, 4);
  EXPECT_NE(quote_slots, &quote_slot_zero);
  EXPECT_EQ(quote_slots[0].size, 256u);
  EXPECT_EQ(quote_slots[0].buffer, quote_slot_zero_buffer);
  EXPECT_STREQ(quote_slots[0].buffer, "zero");
  // Slots that were passed over exist but own nothing until their first use.
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(quote_slots[n].size, 0u);
    EXPECT_EQ(quote_slots[n].buffer, nullptr);
  }
  EXPECT_EQ(quote_slots[3].buffer, three);
  EXPECT_EQ(quote_slots[3].size, 5u);
  EXPECT_STREQ(three, "abcd");

  // Growing a heap vector keeps what the slots hold.
  char *five = quote_in_slot_with_style(5, style_shell_always, "x");
  ASSERT_EQ(quote_slot_count, 6);
  EXPECT_STREQ(five, "'x'");
  EXPECT_EQ(quote_slots[5].size, 4u);
  // Growth may move the vector, but not the buffers its entries point to, so a string returned
  // earlier stays valid.
  EXPECT_EQ(quote_slots[3].buffer, three);
  EXPECT_STREQ(three, "abcd");
  EXPECT_STREQ(quote_slots[0].buffer, "zero");
  // Renderings in different slots stay alive together.
  EXPECT_STREQ(quote_for_message_n(4, "m"), "`m'");
  EXPECT_STREQ(quote_for_message("n"), "`n'");
  // The message form without a number wrote to slot 0, so slot 4 still holds its own text.
  EXPECT_STREQ(quote_slots[4].buffer, "`m'");
}

TEST_F(quote_test, free_quote_slots_returns_to_the_start_state) {
  // Slot 0 gets a heap buffer while the vector is still the static entry,
  // then the vector grows, then slot 0 is replaced once more.
  std::string long_arg(400, 'a');
  quote_default(long_arg.c_str());
  quote_in_slot_default(2, "b");
  // Doubles the text to 800 bytes, past the 401 that slot 0 holds, which forces the replacement.
  long_arg += long_arg;
  quote_default(long_arg.c_str());
  free_quote_slots();
  expect_start_state();
  EXPECT_EQ(quote_default("c"), quote_slot_zero_buffer);
  EXPECT_STREQ(quote_slot_zero_buffer, "c");

  // A grown vector with slot 0 still static, and an empty start state.
  quote_in_slot_default(1, "d");
  free_quote_slots();
  expect_start_state();
  free_quote_slots();
  expect_start_state();
}

TEST_F(quote_DeathTest, negative_slot_aborts_without_a_message) {
  // Takes both ends of the negative range, -1 and INT_MIN, through two different entry points.
  for (const auto &call : std::vector<std::function<void()>>{
           [] { quote_in_slot(-1, "a", nul_terminated_size, nullptr); },
           [] { quote_for_message_n(INT_MIN, "a"); }}) {
    const run_result result = run_in_child(call);
    EXPECT_EQ(result.signal, SIGABRT) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(quote_DeathTest, slot_beyond_what_can_be_counted_exhausts_memory) {
  // Slot INT_MAX would need INT_MAX + 1 entries, a count that an int cannot hold, so this must
  // fail before any such count is used.
  EXPECT_EXIT(quote_in_slot(INT_MAX, "a", nul_terminated_size, nullptr), testing::ExitedWithCode(1),
              "memory exhausted");
}

// Asks for a vector of 2^31 - 1 entries (32 GiB) under a 256 MiB limit on
// the address space.
static void quote_in_slot_under_memory_limit() {
  rlimit limit;
  // The shift is done in rlim_t: 256 << 20 is 268435456 bytes. The limit stays in the child that
  // EXPECT_EXIT runs this in.
  limit.rlim_cur = limit.rlim_max = rlim_t{256} << 20;
  setrlimit(RLIMIT_AS, &limit);
  // One below INT_MAX the count still fits in an int, so it is the allocation that fails, not the
  // count.
  quote_in_slot(INT_MAX - 1, "a", nul_terminated_size, nullptr);
}

TEST_F(quote_DeathTest, slot_vector_that_cannot_be_allocated_exhausts_memory) {
  if (built_with_asan)
    GTEST_SKIP()
        << "AddressSanitizer's shadow memory does not fit under a limit on the address space";
  EXPECT_EXIT(quote_in_slot_under_memory_limit(), testing::ExitedWithCode(1), "memory exhausted");
}

TEST_F(quote_test, options_style_and_bits) {
  quote_options options = {};
  EXPECT_EQ(quote_options_get_style(&options), style_literal);
  quote_options_set_style(&options, style_c);
  EXPECT_EQ(quote_options_get_style(&options), style_c);
  EXPECT_EQ(quote_options_get_style(nullptr), style_literal);

  // The return value is the bit's previous state, so each call also checks what the one before it
  // stored.
  EXPECT_EQ(quote_options_set_byte(&options, ':', 1), 0);
  EXPECT_EQ(quote_options_set_byte(&options, ':', 1), 1);
  // ':' is 58, which falls in word 1 (bytes 32 to 63) as bit 26.
  EXPECT_EQ(options.extra_quoted[1], uint32_t{1} << (':' - 32));
  // Only the lowest bit of the value counts: 2 clears the mark, as the 0 returned by the next call
  // shows.
  EXPECT_EQ(quote_options_set_byte(&options, ':', 2), 1);
  EXPECT_EQ(quote_options_set_byte(&options, ':', 0), 0);
  EXPECT_EQ(options.extra_quoted[1], 0u);
  // Byte values above 127 are bytes, not negative numbers.
  EXPECT_EQ(quote_options_set_byte(&options, '\xff', 3), 0);
  // Byte 255 is bit 31 of word 7, since 7 * 32 + 31 = 255. A negative char used as an index would
  // land outside the array.
  EXPECT_EQ(options.extra_quoted[7], uint32_t{1} << 31);
  EXPECT_EQ(quote_options_set_byte(&options, '\0', 1), 0);
  EXPECT_EQ(options.extra_quoted[0], 1u);

  // A null record is the default one.
  quote_options_set_style(nullptr, style_escape);
  EXPECT_EQ(default_quote_options.style, style_escape);
  EXPECT_EQ(quote_options_set_byte(nullptr, 'a', 1), 0);
  EXPECT_EQ(default_quote_options.extra_quoted['a' / 32], uint32_t{1} << ('a' % 32));
}

TEST_F(quote_test, copy_is_a_new_record_owned_by_the_caller) {
  quote_options options = {};
  options.style = style_shell;
  options.extra_quoted[3] = 0x12345678;
  quote_options *copy = copy_quote_options(&options);
  EXPECT_NE(copy, &options);
  // Compares the whole record, so the marked bytes must be copied along with the style.
  EXPECT_EQ(memcmp(copy, &options, sizeof options), 0);
  // The copy comes from the malloc family and is released with free.
  free(copy);

  default_quote_options.style = style_c;
  quote_options *default_copy = copy_quote_options(nullptr);
  EXPECT_EQ(default_copy->style, style_c);
  free(default_copy);
}

TEST_F(quote_test, colon_form_escapes_the_colon_only_in_an_escaping_default) {
  EXPECT_STREQ(quote_colon("a:b"), "a:b");
  quote_options_set_style(nullptr, style_escape);
  EXPECT_STREQ(quote_colon("a:b"), R"(a\:b)");
  // The bit went into a copy, not into the default.
  EXPECT_EQ(default_quote_options.extra_quoted[':' / 32], 0u);
  EXPECT_STREQ(quote_with_extra_byte("a-b", '-'), R"(a\-b)");
  // Set in the default already, the bit stays set in the copy.
  quote_options_set_byte(nullptr, '-', 1);
  // Guards against flipping the bit instead of setting it, which would drop the escape here.
  EXPECT_STREQ(quote_with_extra_byte("a-b", '-'), R"(a\-b)");
}

TEST_F(quote_test, convenience_forms_pick_slot_and_options) {
  // A default that the fresh forms must not take over.
  quote_options_set_style(nullptr, style_escape);
  // Marks 'a' in the default, so a form that wrongly started from the default would show a
  // backslash before it.
  quote_options_set_byte(nullptr, 'a', 1);

  struct row {
    const char *form;
    char *result;
    int slot;
    std::string_view rendered;
  };
  // Each form in its own slot where it takes one, so that all results stay
  // alive to be checked.
  const row rows[] = {
      {"quote_in_slot_default", quote_in_slot_default(1, "a b"), 1, R"(\a b)"},
      {"quote_in_slot_with_style", quote_in_slot_with_style(2, style_shell, "a b"), 2, "'a b'"},
      {"quote_in_slot_with_style_len", quote_in_slot_with_style_len(3, style_c, "a\0b", 3), 3,
       R"("a\000b")"},
      {"quote_for_message_n", quote_for_message_n(4, "it's"), 4, R"(`it\'s')"},
      {"quote_default", quote_default("a\tb"), 0, R"(\a\tb)"},
  };
  // Entries are looked up only after all the calls, because a call for a higher slot may have
  // moved the vector.
  for (const row &r : rows) {
    SCOPED_TRACE(r.form);
    EXPECT_EQ(r.result, quote_slots[r.slot].buffer);
    EXPECT_EQ(r.result, r.rendered);
  }
  // Same style as the default, yet 'a' stays bare: the options are built afresh. The table's
  // quote_default row gave a backslash before 'a' for the same text.
  EXPECT_STREQ(quote_with_style(style_escape, "a\tb"), R"(a\tb)");
  EXPECT_EQ(quote_slots[0].buffer, quote_slot_zero_buffer);
  EXPECT_STREQ(quote_for_message("a"), "`a'");
  // This form does start from the default: 'a' is escaped by the default's mark and 'b' by the
  // added one.
  EXPECT_STREQ(quote_with_extra_byte("ab", 'b'), R"(\a\b)");
}

TEST_F(quote_test, new_string_is_exactly_the_rendering) {
  quote_options shell = {};
  shell.style = style_shell;
  char *empty = quote_to_new_string("", nul_terminated_size, &shell);
  EXPECT_EQ(std::string_view(empty, 3), "''\0"sv);
  free(empty);

  // An explicit length lets the text contain a NUL. The result carries no length, so a caller must
  // know it; here it is three bytes and the terminator.
  char *with_nul = quote_to_new_string("x\0y", 3, nullptr);
  EXPECT_EQ(std::string_view(with_nul, 4), "x\0y\0"sv);
  free(with_nul);
}

TEST_F(quote_test, into_buffer_keeps_the_output_contract) {
  quote_options c = {};
  c.style = style_c;
  char buffer[8];
  // The filler shows which bytes a call left alone.
  memset(buffer, '#', sizeof buffer);
  // The full rendering takes 8 bytes, six letters and two quotes, and that is returned although
  // only 4 fit. Those 4 are all text: a truncated result has no terminator.
  EXPECT_EQ(quote_into_buffer(buffer, 4, "abcdef", nul_terminated_size, &c), 8u);
  EXPECT_EQ(std::string_view(buffer, 8), "\"abc####");
  // With size 0 the buffer may be null, which measures a rendering without writing it.
  EXPECT_EQ(quote_into_buffer(nullptr, 0, "abcdef", nul_terminated_size, &c), 8u);
  EXPECT_EQ(quote_into_buffer(buffer, sizeof buffer, "ab", nul_terminated_size, nullptr), 2u);
  // Where there is room a terminator follows; without it the earlier 'b' and 'c' would still show
  // after "ab".
  EXPECT_STREQ(buffer, "ab");
}

TEST_F(quote_test, renderers_leave_errno_as_they_found_it) {
  // In UTF-8 an invalid sequence makes the conversion set errno, and long
  // arguments make the slots allocate.
  setenv("LOCPATH", VORL_TEST_LOCPATH, 1);
  ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
  quote_options escape = {};
  escape.style = style_escape;
  // 302 bytes, none of which starts a valid UTF-8 sequence, and too long for the static buffer of
  // slot 0.
  const std::string invalid = "\xff\xfe" + std::string(300, '\x80');
  const char *arg = invalid.c_str();

  errno = 0;
  quote_render(nullptr, 0, arg, nul_terminated_size, style_escape, &escape);
  // A control: if the engine did not disturb errno here, the checks below would pass without
  // proving anything.
  ASSERT_EQ(errno, EILSEQ) << "the engine alone should let the conversion's errno through";

  // Each form returns errno as the renderer left it, then cleans up.
  struct form {
    const char *name;
    int (*call)(const char *arg, quote_options *options);
  };
  const form forms[] = {
      {"quote_into_buffer",
       [](const char *a, quote_options *o) {
         char buffer[16];
         quote_into_buffer(buffer, sizeof buffer, a, nul_terminated_size, o);
         return errno;
       }},
      {"quote_to_new_string",
       [](const char *a, quote_options *o) {
         char *string = quote_to_new_string(a, nul_terminated_size, o);
         // Read before free, which might itself change errno.
         int after = errno;
         free(string);
         return after;
       }},
      {"quote_in_slot, allocating",
       [](const char *a, quote_options *o) {
         quote_in_slot(0, a, nul_terminated_size, o);
         return errno;
       }},
      {"quote_in_slot, growing",
       [](const char *a, quote_options *o) {
         quote_in_slot(7, a, nul_terminated_size, o);
         return errno;
       }},
      {"quote_in_slot, reusing",
       [](const char *a, quote_options *o) {
         // Relies on the row before it having left a large enough buffer in slot 7, so the order
         // of the table matters.
         quote_in_slot(7, a, nul_terminated_size, o);
         return errno;
       }},
      {"quote_in_slot_with_style",
       [](const char *a, quote_options *) {
         quote_in_slot_with_style(1, style_c, a);
         return errno;
       }},
      {"quote_for_message",
       [](const char *a, quote_options *) {
         quote_for_message(a);
         return errno;
       }},
      {"copy_quote_options",
       [](const char *, quote_options *o) {
         quote_options *copy = copy_quote_options(o);
         int after = errno;
         free(copy);
         return after;
       }},
  };
  for (const form &f : forms) {
    SCOPED_TRACE(f.name);
    // Not zero, so a form that clears errno fails just like one that lets an error through.
    errno = 4321;
    EXPECT_EQ(f.call(arg, &escape), 4321);
  }
}
