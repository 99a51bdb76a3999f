#pragma once

/* Compile-time checks of the port records' layouts, usable from C11 and C++.
 * The records are a byte contract with the host: little-endian, every field
 * at its natural alignment. */

#ifdef __cplusplus
#define VELORIN_RECORD_ASSERT(condition, text) static_assert(condition, text)
#else
#define VELORIN_RECORD_ASSERT(condition, text) _Static_assert(condition, text)
#endif

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
VELORIN_RECORD_ASSERT(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "port records are little-endian");
#endif
