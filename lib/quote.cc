#include "quote.h"

// Placeholder slots: slot 0 only. Replaced by the full implementation.
quote_options default_quote_options;
char quote_slot_zero_buffer[quote_slot_zero_size];
quote_slot quote_slot_zero = {quote_slot_zero_size, quote_slot_zero_buffer};
quote_slot *quote_slots = &quote_slot_zero;
int quote_slot_count = 1;

char *quote_for_message(const char *arg) {
  quote_render(quote_slot_zero_buffer, quote_slot_zero_size, arg, nul_terminated_size,
               style_locale, &default_quote_options);
  return quote_slot_zero_buffer;
}

char *quote_colon(const char *arg) { return quote_for_message(arg); }
