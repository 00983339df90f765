// Fuzzes the result slots with random sequences of slot numbers, arguments
// and styles, free_quote_slots among them. Every returned buffer must equal a
// fresh rendering of its argument; a slot keeps its rendering while other
// slots are used; errno survives each call; and, since every input ends
// with free_quote_slots, whatever is still allocated then has leaked.
//
// Input: a sequence of operations. Each is an opcode byte (its low three
// bits: 7 frees the slots, 6 quote_for_message_n, 5
// quote_in_slot_with_style_len, 4 quote_colon, anything else quote_in_slot;
// the bits above give the style), then, except for a free, a slot byte (mod
// slot_bound) and a length byte followed by that many argument bytes.

#include "quote.h"

#include <errno.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

constexpr int slot_bound = 40;

struct expectation {
  const char *buffer; // as last returned for the slot, or null
  std::string text;
};

expectation expected[slot_bound];

void check(bool condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "quote_slots_fuzz: %s\n", what);
    abort();
  }
}

// The rendering made without slots, NULs included.
std::string fresh_rendering(const std::string &arg, size_t arg_size, quote_style style) {
  quote_options options = {};
  options.style = style;
  const size_t length = quote_into_buffer(nullptr, 0, arg.c_str(), arg_size, &options);
  char *copy = quote_to_new_string(arg.c_str(), arg_size, &options);
  std::string text(copy, length);
  free(copy);
  return text;
}

// Whether buffer holds text and its terminator.
bool holds(const char *buffer, const std::string &text) {
  return memcmp(buffer, text.data(), text.size()) == 0 && buffer[text.size()] == '\0';
}

void forget_all() {
  for (expectation &e : expected)
    e = {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  setlocale(LC_ALL, size > 0 && (data[0] & 1) ? "C.UTF-8" : "C");
  size_t at = 0;
  while (at < size) {
    const int opcode = data[at++];
    const int operation = opcode & 7;
    if (operation == 7) {
      free_quote_slots();
      forget_all();
      check(quote_slot_count == 1 && quote_slots == &quote_slot_zero &&
                quote_slot_zero.buffer == quote_slot_zero_buffer &&
                quote_slot_zero.size == quote_slot_zero_size,
            "free_quote_slots did not bring back the start state");
      continue;
    }
    if (at + 2 > size)
      break;
    int n = data[at++] % slot_bound;
    const size_t length = data[at++];
    const size_t taken = length < size - at ? length : size - at;
    const std::string arg(reinterpret_cast<const char *>(data + at), taken);
    at += taken;
    const quote_style style = static_cast<quote_style>((opcode >> 3) % 9);

    const int errno_before = 1000 + opcode;
    errno = errno_before;
    const char *buffer;
    std::string want;
    if (operation == 6) {
      buffer = quote_for_message_n(n, arg.c_str());
      want = fresh_rendering(arg, nul_terminated_size, style_locale);
    } else if (operation == 4) {
      n = 0;
      buffer = quote_colon(arg.c_str());
      quote_options colon = default_quote_options;
      quote_options_set_byte(&colon, ':', 1);
      char *copy = quote_to_new_string(arg.c_str(), nul_terminated_size, &colon);
      want = copy;
      free(copy);
    } else if (operation == 5) {
      buffer = quote_in_slot_with_style_len(n, style, arg.data(), arg.size());
      want = fresh_rendering(arg, arg.size(), style);
    } else {
      quote_options options = {};
      options.style = style;
      buffer = quote_in_slot(n, arg.data(), arg.size(), &options);
      want = fresh_rendering(arg, arg.size(), style);
    }
    check(errno == errno_before, "errno changed");
    check(n < quote_slot_count, "the slot vector did not grow to the slot");
    check(quote_slots[n].buffer == buffer, "the returned buffer is not the slot's");
    check(quote_slots[n].size > want.size(), "the slot's size does not hold its rendering");
    check(holds(buffer, want), "a slot's buffer differs from a fresh rendering");
    expected[n] = {buffer, want};

    for (int m = 0; m < slot_bound; ++m) {
      if (!expected[m].buffer)
        continue;
      check(m < quote_slot_count && quote_slots[m].buffer == expected[m].buffer,
            "a slot's buffer moved while another slot was used");
      check(holds(expected[m].buffer, expected[m].text),
            "a slot's rendering changed while another slot was used");
    }
  }
  free_quote_slots();
  forget_all();
  return 0;
}
