// Whether the test program was built with AddressSanitizer. Some faults
// cannot be produced under it: its shadow memory takes terabytes of address
// space, so no limit on the address space (RLIMIT_AS) or on the data
// segment (RLIMIT_DATA) leaves it room to start, and its allocator announces
// a refused huge request on standard error itself.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool built_with_asan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool built_with_asan = true;
#else
inline constexpr bool built_with_asan = false;
#endif
#else
inline constexpr bool built_with_asan = false;
#endif
