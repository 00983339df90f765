/* Allocation counters kept by malloc_count.c: every call of malloc, calloc,
   realloc and the aligned forms adds one allocation and its size; every free
   of a non-null pointer adds one free. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern unsigned long malloc_count_allocations;
extern unsigned long malloc_count_bytes;
extern unsigned long malloc_count_frees;

#ifdef __cplusplus
}
#endif
