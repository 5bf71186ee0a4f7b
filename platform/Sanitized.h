#pragma once
// ZKL_SANITIZED is defined in a build with the address sanitizer
// (-DZKL_SANITIZE=ON), whichever compiler made it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZKL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZKL_SANITIZED)
#define ZKL_SANITIZED 1
#endif
