#pragma once
// QZ_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer (the test preset's), else 0.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#define QZ_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define QZ_ADDRESS_SANITIZER 0
#endif
