// Checked allocation: functions that never hand a failure back. When the
// system cannot supply memory they report "memory exhausted" and end the
// process with failure_status. Blocks belong to the caller, released with free.
#pragma once

#include <stddef.h>

// Reports "memory exhausted" and exits with failure_status.
[[noreturn]] void memory_exhausted();

// malloc(size); a null result for size 0 is returned, not fatal.
void *alloc_or_die(size_t size);
// realloc(block, size); a null result for size 0 is returned, not fatal.
void *realloc_or_die(void *block, size_t size);
// Allocates (null block: *size, or 64 when *size is 0) or grows the block by
// half its size, rounded up; stores the new size through size. A block of
// (SIZE_MAX / 3) * 2 bytes or more is not grown: that is exhaustion.
void *grow_or_die(void *block, size_t *size);
// A block of size bytes, all zero.
void *zalloc_or_die(size_t size);
// calloc(count, element_size); any null result is fatal.
void *calloc_or_die(size_t count, size_t element_size);
// A new block holding a copy of size bytes from source.
void *memdup_or_die(const void *source, size_t size);
// A new copy of string with its terminating NUL.
char *strdup_or_die(const char *string);
