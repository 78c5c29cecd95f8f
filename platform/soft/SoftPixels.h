#pragma once
// Pixels of the CPU drawing path: 0xAARRGGBB words, alpha always 255. One colour blended over a
// pixel or a run of pixels the way SDL's blend modes do on 8-bit channels (Alpha: src * a +
// dst * (1 - a); Additive: dst + src * a, saturating), with weights out of 256; runs are filled,
// added to or copied four pixels at a time where SSE2 is built in.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/soft/SoftLanes.h"

#if RINGSIP_SOFT_SSE2
#include <emmintrin.h>
#endif

namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail {

constexpr uint32_t kOpaque = 0xFF000000u;

using eng::Clamp01;
using eng::Color;

inline uint32_t Byte(float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); }
inline uint32_t Rgb(Color c) { return (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b); }
// Alpha as a weight out of 256 (255 becomes 256, so a full alpha replaces exactly).
inline uint32_t Weight(float a) { return static_cast<uint32_t>(Clamp01(a) * 256.0f + 0.5f); }

// src * a + dst * (1 - a), a out of 256, rounded, two channels at a time.
inline uint32_t Over(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t ia = 256 - a;
  const uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((s & 0xFF00u) * a + (d & 0xFF00u) * ia + 0x8000u) >> 8) & 0xFF00u;
  return kOpaque | rb | g;
}

// src * a per channel (a out of 256, rounded): what an additive pixel adds.
inline uint32_t Scaled(uint32_t s, uint32_t a) {
  return ((((s & 0xFF00FFu) * a + 0x800080u) >> 8) & 0xFF00FFu) | ((((s & 0xFF00u) * a + 0x8000u) >> 8) & 0xFF00u);
}

// dst + add, each channel saturating at 255.
inline uint32_t AddSat(uint32_t d, uint32_t add) {
  uint32_t rb = (d & 0xFF00FFu) + (add & 0xFF00FFu);
  uint32_t g = (d & 0xFF00u) + (add & 0xFF00u);
  const uint32_t orb = rb & 0x1000100u, og = g & 0x10000u;
  rb = (rb | (orb - (orb >> 8))) & 0xFF00FFu;
  g = (g | (og - (og >> 8))) & 0xFF00u;
  return kOpaque | rb | g;
}

template <bool kAdd>
inline void Put(uint32_t* p, uint32_t s, uint32_t a) {
  if (a == 0) return;
  *p = kAdd ? AddSat(*p, Scaled(s, a)) : Over(*p, s, a);
}

// Sets a run of pixels to `v`.
inline void Fill(uint32_t* p, int n, uint32_t v) {
  int i = 0;
#if RINGSIP_SOFT_SSE2
  const __m128i q = _mm_set1_epi32(static_cast<int>(v));
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), q);
  }
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), q);
#endif
  for (; i < n; ++i) p[i] = v;
}

// Adds `add` (0x00RRGGBB) to a run of pixels, each channel saturating.
inline void AddRun(uint32_t* p, int n, uint32_t add) {
  if (add == 0) return;
  int i = 0;
#if RINGSIP_SOFT_SSE2
  const __m128i v = _mm_set1_epi32(static_cast<int>(add));
  for (; i + 4 <= n; i += 4) {
    __m128i* q = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(q, _mm_adds_epu8(_mm_loadu_si128(q), v));
  }
#endif
  for (; i < n; ++i) p[i] = AddSat(p[i], add);
}

// One colour over a run of pixels; the same result with or without SSE2.
template <bool kAdd>
void Run(uint32_t* p, int n, uint32_t s, uint32_t a) {
  if (n <= 0 || a == 0) return;
  if (!kAdd && a >= 256) {
    Fill(p, n, kOpaque | s);
    return;
  }
  int i = 0;
  if constexpr (kAdd) {
    AddRun(p, n, Scaled(s, a));
  } else {
#if RINGSIP_SOFT_SSE2
    const int sb = static_cast<int>(s & 0xFF), sg = static_cast<int>((s >> 8) & 0xFF),
              sr = static_cast<int>((s >> 16) & 0xFF), ai = static_cast<int>(a);
    // Lanes b, g, r, a of two pixels: src * a + 1/2, and the weight of what is under.
    const __m128i sa = _mm_setr_epi16(static_cast<short>(sb * ai + 128), static_cast<short>(sg * ai + 128),
                                      static_cast<short>(sr * ai + 128), 0, static_cast<short>(sb * ai + 128),
                                      static_cast<short>(sg * ai + 128), static_cast<short>(sr * ai + 128), 0);
    const __m128i ia = _mm_set1_epi16(static_cast<short>(256 - ai));
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i + 4 <= n; i += 4) {
      __m128i* q = reinterpret_cast<__m128i*>(p + i);
      const __m128i d = _mm_loadu_si128(q);
      const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), sa), 8);
      const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), sa), 8);
      _mm_storeu_si128(q, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i) p[i] = Over(p[i], s, a);
  }
}

// A colour as drawn: 0x00RRGGBB and its alpha in [0, 1].
struct Paint {
  uint32_t rgb = 0;
  float a = 0;
  Paint() = default;
  explicit Paint(Color c) : rgb(Rgb(c)), a(Clamp01(c.a)) {}
  bool operator==(const Paint&) const = default;
};

// The colour `w` of the way from `f` to `r` (w in [0, 1]).
inline Paint Mix(const Paint& f, const Paint& r, float w) {
  if (w <= 0) return f;
  if (w >= 1) return r;
  Paint out;
  out.rgb = Over(f.rgb, r.rgb, static_cast<uint32_t>(w * 256.0f + 0.5f)) & 0xFFFFFFu;
  out.a = f.a + (r.a - f.a) * w;
  return out;
}

// Copies rows of pixels; into the target with streaming stores, which do not read it first
// (StreamFence then makes them visible before the target is handed on).
inline void CopyRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int w, int rows, bool stream) {
  for (int r = 0; r < rows; ++r) {
    uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    const uint32_t* s = src + static_cast<ptrdiff_t>(r) * srcStride;
#if RINGSIP_SOFT_SSE2
    if (stream && (reinterpret_cast<uintptr_t>(d) & 15) == 0) {
      int x = 0;
      for (; x + 4 <= w; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
      for (; x < w; ++x) d[x] = s[x];
      continue;
    }
#endif
    (void)stream;
    std::memcpy(d, s, sizeof(uint32_t) * static_cast<size_t>(w));
  }
}

inline void StreamFence() {
#if RINGSIP_SOFT_SSE2
  _mm_sfence();
#endif
}

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail
