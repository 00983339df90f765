/* Counts the calls of the allocation functions. Compiled into a benchmark,
   which reads the counters around the code it checks, and, with
   malloc_count_report.c, into a library to preload into a program. The
   counters are plain integers, so that counting never allocates. */

#include "malloc_count.h"

#include <stddef.h>

/* glibc's own entry points, which make interposing possible without dlsym
   (which may itself allocate). */
extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *pointer, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void *pointer);

unsigned long malloc_count_allocations;
unsigned long malloc_count_bytes;
unsigned long malloc_count_frees;

void *malloc(size_t size) {
  ++malloc_count_allocations;
  malloc_count_bytes += size;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  ++malloc_count_allocations;
  malloc_count_bytes += count * size;
  return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size) {
  ++malloc_count_allocations;
  malloc_count_bytes += size;
  return __libc_realloc(pointer, size);
}

void *memalign(size_t alignment, size_t size) {
  ++malloc_count_allocations;
  malloc_count_bytes += size;
  return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) {
  void *pointer = memalign(alignment, size);
  if (!pointer)
    return 12; /* ENOMEM */
  *out = pointer;
  return 0;
}

void free(void *pointer) {
  if (pointer)
    ++malloc_count_frees;
  __libc_free(pointer);
}
