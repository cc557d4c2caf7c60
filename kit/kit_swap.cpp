// Red-blue swap: SSSE3 byte shuffles, five pixels per 16-byte step, with a
// plain loop for the tail and for CPUs without SSSE3.
#include "kit_swap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIT_SWAP_SSSE3 1
#endif

namespace {

void SwapScalar(uint8_t* dst, const uint8_t* src, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
        const uint8_t a = src[0], b = src[1], c = src[2];
        dst[0] = c;
        dst[1] = b;
        dst[2] = a;
    }
}

#ifdef KIT_SWAP_SSSE3
__attribute__((target("ssse3"))) void SwapSsse3(uint8_t* dst, const uint8_t* src, size_t pixels) {
    // Bytes 0..14 hold five pixels; byte 15 (the next pixel's first byte) is
    // stored unchanged and rewritten by the next step. Each step's data is
    // loaded before the previous step's store, so in-place work never waits on
    // a store that overlaps the load.
    const __m128i shuffle = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    size_t i = 0;
    if (pixels >= 11) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        for (; i + 11 <= pixels; i += 5) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * (i + 5)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, shuffle));
            v = next;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, shuffle));
        i += 5;
    }
    SwapScalar(dst + 3 * i, src + 3 * i, pixels - i);
}
#endif

}  // namespace

void KitSwapRedBlue(uint8_t* dst, const uint8_t* src, size_t pixels) {
#ifdef KIT_SWAP_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        SwapSsse3(dst, src, pixels);
        return;
    }
#endif
    SwapScalar(dst, src, pixels);
}
