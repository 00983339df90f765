// Quoting for callers: the options record and its process-wide default, the
// engine into a buffer or a new string, and numbered result slots that hold
// the last rendering made in each, so a diagnostic can quote with one call.
// Every function taking a quote_options pointer accepts null for the default;
// every renderer leaves errno as it found it.
#pragma once

#include "quote_render.h"

#include <stddef.h>

extern quote_options default_quote_options;

// One result slot: its buffer's capacity and the buffer (null when unused).
struct quote_slot {
  size_t size;
  char *buffer;
};

inline constexpr size_t quote_slot_zero_size = 256;
extern char quote_slot_zero_buffer[quote_slot_zero_size];
extern quote_slot quote_slot_zero;
extern quote_slot *quote_slots;
extern int quote_slot_count;

// A heap copy of the record, owned by the caller.
quote_options *copy_quote_options(const quote_options *options);
quote_style quote_options_get_style(const quote_options *options);
void quote_options_set_style(quote_options *options, quote_style style);
// Sets byte b's bit in the extra-quoted set to on & 1; returns its old value.
int quote_options_set_byte(quote_options *options, char b, int on);

// quote_render with the record's style.
size_t quote_into_buffer(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                         const quote_options *options);
// The rendering in a new NUL-terminated string owned by the caller.
char *quote_to_new_string(const char *arg, size_t arg_size, const quote_options *options);
// Renders into slot n (negative n aborts); the result stays valid until slot
// n is used again or free_quote_slots is called.
char *quote_in_slot(int n, const char *arg, size_t arg_size, const quote_options *options);
// Frees every slot and returns to the start state.
void free_quote_slots();

char *quote_in_slot_default(int n, const char *arg);
char *quote_default(const char *arg);
char *quote_in_slot_with_style(int n, quote_style style, const char *arg);
char *quote_in_slot_with_style_len(int n, quote_style style, const char *arg, size_t arg_size);
char *quote_with_style(quote_style style, const char *arg);
// In slot 0, with the default options plus byte b escaped.
char *quote_with_extra_byte(const char *arg, char b);
// quote_with_extra_byte(arg, ':'), for file names in "name: message" lines.
char *quote_colon(const char *arg);
// In slot n, between the locale's quotation marks, for a diagnostic.
char *quote_for_message_n(int n, const char *arg);
char *quote_for_message(const char *arg);
