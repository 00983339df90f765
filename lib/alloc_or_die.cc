#include "alloc_or_die.h"
#include "report_error.h"

#include "failure_status.h"
#include "translate.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

void memory_exhausted() {
  report_error(failure_status, 0, "%s", translate("memory exhausted"));
  // report_error returns only when failure_status is 0; this must still not return.
  abort();
}

void *alloc_or_die(size_t size) {
  void *block = malloc(size);
  if (!block && size != 0)
    memory_exhausted();
  return block;
}

void *realloc_or_die(void *block, size_t size) {
  void *resized = realloc(block, size);
  if (!resized && size != 0)
    memory_exhausted();
  return resized;
}

void *grow_or_die(void *block, size_t *size) {
  size_t n = *size;
  if (!block) {
    if (n == 0)
      n = 64;
  } else {
    // Past this size, growing by half would no longer fit in size_t.
    if (n >= SIZE_MAX / 3 * 2)
      memory_exhausted();
    n += (n + 1) / 2;
  }
  *size = n;
  return realloc_or_die(block, n);
}

void *zalloc_or_die(size_t size) {
  void *block = alloc_or_die(size);
  // A zero-size request may come back null, which memset must not see.
  if (size != 0)
    memset(block, 0, size);
  return block;
}

void *calloc_or_die(size_t count, size_t element_size) {
  void *block = calloc(count, element_size);
  if (!block)
    memory_exhausted();
  return block;
}

void *memdup_or_die(const void *source, size_t size) {
  void *block = alloc_or_die(size);
  if (size != 0)
    memcpy(block, source, size);
  return block;
}

char *strdup_or_die(const char *string) {
  return static_cast<char *>(memdup_or_die(string, strlen(string) + 1));
}
