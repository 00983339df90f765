/*
 * Renders arguments through quote_render under a chosen options record and manages where the
 * result lives. The slot functions funnel into quote_in_slot, which tries the slot's existing
 * buffer first and replaces it only when the rendering does not fit. Slot 0 starts on static
 * storage, so short results need no allocation. The default options and the slot vector are
 * process-wide and changed without locking, so concurrent callers must synchronize.
 */
#include "quote.h"

#include "alloc_or_die.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

quote_options default_quote_options;

char quote_slot_zero_buffer[quote_slot_zero_size];
quote_slot quote_slot_zero = {quote_slot_zero_size, quote_slot_zero_buffer};
quote_slot *quote_slots = &quote_slot_zero;
int quote_slot_count = 1;

// The most slot entries there can be: their total size must fit in size_t,
// and their number in quote_slot_count.
static constexpr size_t max_slot_count =
    SIZE_MAX / sizeof(quote_slot) < INT_MAX ? SIZE_MAX / sizeof(quote_slot) : INT_MAX;

static const quote_options *or_default(const quote_options *options) {
  return options ? options : &default_quote_options;
}

static quote_options *or_default(quote_options *options) {
  return options ? options : &default_quote_options;
}

quote_options *copy_quote_options(const quote_options *options) {
  int saved_errno = errno;
  void *copy = memdup_or_die(or_default(options), sizeof(quote_options));
  errno = saved_errno;
  return static_cast<quote_options *>(copy);
}

quote_style quote_options_get_style(const quote_options *options) {
  return or_default(options)->style;
}

void quote_options_set_style(quote_options *options, quote_style style) {
  or_default(options)->style = style;
}

// The byte's high bits pick a 32-bit word and its low five the bit: ':' is 58, so word 1, bit 26.
// Going through unsigned char keeps a negative char from indexing before the array.
int quote_options_set_byte(quote_options *options, char b, int on) {
  unsigned char byte = static_cast<unsigned char>(b);
  uint32_t *word = &or_default(options)->extra_quoted[byte / 32];
  unsigned shift = byte % 32;
  const int old = static_cast<int>((*word >> shift) & 1U);
  *word ^= static_cast<uint32_t>((on & 1) ^ old) << shift;
  return old;
}

size_t quote_into_buffer(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                         const quote_options *options) {
  int saved_errno = errno;
  const quote_options *o = or_default(options);
  size_t length = quote_render(buffer, buffer_size, arg, arg_size, o->style, o);
  errno = saved_errno;
  return length;
}

char *quote_to_new_string(const char *arg, size_t arg_size, const quote_options *options) {
  int saved_errno = errno;
  const quote_options *o = or_default(options);
  // The first pass stores nothing and only measures; the length excludes the NUL, hence the extra
  // byte allocated for the second pass.
  size_t length = quote_render(nullptr, 0, arg, arg_size, o->style, o);
  char *string = static_cast<char *>(alloc_or_die(length + 1));
  quote_render(string, length + 1, arg, arg_size, o->style, o);
  errno = saved_errno;
  return string;
}

char *quote_in_slot(int n, const char *arg, size_t arg_size, const quote_options *options) {
  int saved_errno = errno;
  if (n < 0)
    abort();

  if (n >= quote_slot_count) {
    // Widened before adding, so n equal to INT_MAX cannot overflow int.
    size_t count = static_cast<size_t>(n) + 1;
    if (count > max_slot_count)
      memory_exhausted();
    // The first growth moves the vector off the static entry of slot 0.
    bool is_static = quote_slots == &quote_slot_zero;
    // The static entry did not come from malloc, so realloc gets null and allocates afresh.
    // Growing moves only the entries, not the buffers they point to, so strings returned earlier
    // stay valid.
    auto *slots = static_cast<quote_slot *>(
        realloc_or_die(is_static ? nullptr : quote_slots, count * sizeof(quote_slot)));
    if (is_static)
      slots[0] = quote_slot_zero;
    // A size of 0 makes the first use of a new slot allocate its buffer.
    for (size_t k = static_cast<size_t>(quote_slot_count); k < count; ++k)
      slots[k] = {0, nullptr};
    quote_slots = slots;
    quote_slot_count = static_cast<int>(count);
  }

  quote_slot *slot = &quote_slots[n];
  size_t length = quote_into_buffer(slot->buffer, slot->size, arg, arg_size, options);
  // Equality means the NUL had no room: 256 bytes hold a length of 255, while a length of 256
  // needs 257.
  if (slot->size <= length) {
    slot->size = length + 1;
    if (slot->buffer != quote_slot_zero_buffer)
      free(slot->buffer);
    // The old text is not needed, so the buffer is freed and replaced rather than resized with a
    // copy.
    slot->buffer = static_cast<char *>(alloc_or_die(slot->size));
    quote_into_buffer(slot->buffer, slot->size, arg, arg_size, options);
  }

  errno = saved_errno;
  return slot->buffer;
}

void free_quote_slots() {
  quote_slot *slots = quote_slots;
  for (int k = 1; k < quote_slot_count; ++k)
    free(slots[k].buffer);
  // This must precede the reset below: while the vector is still static, slots[0] is
  // quote_slot_zero itself, and resetting first would lose its heap buffer.
  if (slots[0].buffer != quote_slot_zero_buffer)
    free(slots[0].buffer);
  quote_slot_zero = {quote_slot_zero_size, quote_slot_zero_buffer};
  if (slots != &quote_slot_zero)
    free(slots);
  quote_slots = &quote_slot_zero;
  quote_slot_count = 1;
}

// Starts from an empty extra-quoted set, so the callers taking a style ignore bytes added to
// default_quote_options.
static quote_options fresh_options(quote_style style) {
  quote_options options = {};
  options.style = style;
  return options;
}

char *quote_in_slot_default(int n, const char *arg) {
  return quote_in_slot(n, arg, nul_terminated_size, &default_quote_options);
}

char *quote_default(const char *arg) {
  return quote_in_slot_default(0, arg);
}

char *quote_in_slot_with_style(int n, quote_style style, const char *arg) {
  return quote_in_slot_with_style_len(n, style, arg, nul_terminated_size);
}

char *quote_in_slot_with_style_len(int n, quote_style style, const char *arg, size_t arg_size) {
  quote_options options = fresh_options(style);
  return quote_in_slot(n, arg, arg_size, &options);
}

char *quote_with_style(quote_style style, const char *arg) {
  return quote_in_slot_with_style(0, style, arg);
}

char *quote_with_extra_byte(const char *arg, char b) {
  // Works on a copy, leaving the shared default unchanged. The added byte matters only if the
  // default style is one that escapes.
  quote_options options = default_quote_options;
  quote_options_set_byte(&options, b, 1);
  return quote_in_slot(0, arg, nul_terminated_size, &options);
}

char *quote_colon(const char *arg) {
  return quote_with_extra_byte(arg, ':');
}

char *quote_for_message_n(int n, const char *arg) {
  return quote_in_slot_with_style(n, style_locale, arg);
}

// Shares slot 0 with the other calls that take no slot number, so a message quoting two arguments
// needs distinct slots through quote_for_message_n.
char *quote_for_message(const char *arg) {
  return quote_for_message_n(0, arg);
}
