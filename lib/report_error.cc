#include "report_error.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The line being composed, and room for its terminator. A write of at most
// PIPE_BUF bytes to a pipe is never interleaved with another's.
static char line[PIPE_BUF + 1];
static size_t line_length = 0;
constexpr size_t line_room = PIPE_BUF;

// The most arguments a format composed in place may take.
constexpr int max_format_arguments = 9;

// One argument of a format: a text (%s) or an int (%c, %d).
union format_argument {
  const char *text;
  int number;
};

// Writes what is composed with one call. Through standard error, which is
// unbuffered: its error indicator then records a failure for the check at
// exit, as every write of the stream would. (A NUL byte, which no message
// holds, would end the line there.)
static void write_line() {
  line[line_length] = '\0';
  if (line_length != 0)
    fputs_unlocked(line, stderr);
  line_length = 0;
}

// Appends size bytes to the line, writing out every full buffer.
static void put(const char *bytes, size_t size) {
  while (size != 0) {
    if (line_length == line_room)
      write_line();
    const size_t room = line_room - line_length;
    const size_t n = size < room ? size : room;
    memcpy(line + line_length, bytes, n);
    line_length += n;
    bytes += n;
    size -= n;
  }
}

static void put_text(const char *text) {
  put(text, strlen(text));
}

static void put_number(int number) {
  char digits[16];
  size_t at = sizeof digits;
  // Counted in unsigned arithmetic, where the least int has a magnitude too.
  unsigned magnitude = static_cast<unsigned>(number);
  if (number < 0)
    magnitude = 0u - magnitude;
  do
    digits[--at] = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (number < 0)
    digits[--at] = '-';
  put(digits + at, sizeof digits - at);
}

// Reads the conversion that follows a '%' at at: its position (from "N$",
// else next) and its letter. Returns the end, or null for a conversion that
// is not composed in place.
static const char *read_conversion(const char *at, int next, int *position, char *letter) {
  int n = 0;
  const char *digits = at;
  while ('0' <= *at && *at <= '9' && n <= max_format_arguments)
    n = n * 10 + (*at++ - '0');
  if (at != digits && *at++ != '$')
    return nullptr;
  *position = at != digits ? n : next;
  if (*position < 1 || *position > max_format_arguments || *at == '\0' || !strchr("scd", *at))
    return nullptr;
  *letter = *at;
  return at + 1;
}

// The letters of format's arguments by position, and their count; -1 when
// format is not composed in place.
static int argument_letters(const char *format, char letters[max_format_arguments]) {
  int count = 0, next = 0;
  memset(letters, 0, max_format_arguments);
  for (const char *at = strchr(format, '%'); at; at = strchr(at, '%')) {
    if (at[1] == '%') {
      at += 2;
      continue;
    }
    int position = 0;
    char letter = 0;
    at = read_conversion(at + 1, ++next, &position, &letter);
    if (!at || (letters[position - 1] != 0 && letters[position - 1] != letter))
      return -1;
    letters[position - 1] = letter;
    count = position > count ? position : count;
  }
  for (int k = 0; k < count; ++k)
    if (letters[k] == 0)
      return -1;
  return count;
}

// Appends format with the values in place of its conversions.
static void put_composed(const char *format, const format_argument values[]) {
  int next = 0;
  for (const char *at = format; *at != '\0';) {
    const char *percent = strchr(at, '%');
    if (!percent) {
      put_text(at);
      return;
    }
    put(at, static_cast<size_t>(percent - at));
    if (percent[1] == '%') {
      put("%", 1);
      at = percent + 2;
      continue;
    }
    int position = 0;
    char letter = 0;
    at = read_conversion(percent + 1, ++next, &position, &letter);
    const format_argument &value = values[position - 1];
    if (letter == 's')
      put_text(value.text);
    else if (letter == 'c') {
      const char character = static_cast<char>(value.number);
      put(&character, 1);
    } else
      put_number(value.number);
  }
}

// Appends the message formatted from format.
static void put_formatted(const char *format, va_list arguments) {
  char letters[max_format_arguments];
  const int count = argument_letters(format, letters);
  // A conversion that none of vorl's messages has (a width, a precision, a
  // length) is not formatted: the format is shown as it stands.
  if (count < 0) {
    put_text(format);
    return;
  }
  format_argument values[max_format_arguments];
  for (int k = 0; k < count; ++k) {
    if (letters[k] == 's')
      values[k].text = va_arg(arguments, const char *);
    else
      values[k].number = va_arg(arguments, int);
  }
  put_composed(format, values);
}

void report_error(int status, int error_number, const char *format, ...) {
  fflush(stdout);
  put_text(program_invocation_name);
  put(": ", 2);
  va_list arguments;
  va_start(arguments, format);
  put_formatted(format, arguments);
  va_end(arguments);
  if (error_number != 0) {
    put(": ", 2);
    put_text(strerror(error_number));
  }
  put("\n", 1);
  write_line();
  if (status != 0)
    exit(status);
}

void report_line(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  put_formatted(format, arguments);
  va_end(arguments);
  write_line();
}
