// The version banner that --version prints: the first line, the rights
// notice, the redistribution terms and the "Written by" line.
#pragma once

#include <stdarg.h>
#include <stdio.h>

// Writes the banner to stream. command_name may be null; authors is a started
// list of author names ended by a null pointer, at least one name (an empty
// list aborts after the rest of the banner is written).
void version_banner_va(FILE *stream, const char *command_name, const char *package,
                       const char *version, va_list authors);
// As version_banner_va, with the author names as trailing arguments.
void version_banner(FILE *stream, const char *command_name, const char *package,
                    const char *version, ...);
