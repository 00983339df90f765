// The reference renderer of the differential fuzzer.
#pragma once

#include "quote_render.h"

namespace oracle {
size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options);
}
