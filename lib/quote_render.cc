#include "quote_render.h"

// Placeholder engine: copies the argument unchanged. Replaced by the full
// engine.
#include <string.h>

const char *const quote_style_names[] = {"literal", "shell",   "shell-always", "c",
                                         "escape",  "locale", "clocale",      nullptr};
const quote_style quote_style_values[] = {style_literal, style_shell,  style_shell_always,
                                          style_c,       style_escape, style_locale,
                                          style_clocale};

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style, const quote_options *) {
  size_t len = arg_size == nul_terminated_size ? strlen(arg) : arg_size;
  for (size_t i = 0; i < len && i < buffer_size; ++i)
    buffer[i] = arg[i];
  if (len < buffer_size)
    buffer[len] = '\0';
  return len;
}
