#include "platform/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ringsip::sdl {

using eng::Affine2;
using eng::BlendMode;
using eng::Color;
using eng::DrawCmd;
using eng::Vec2;

namespace soft {

constexpr float kTwoPi = 2 * eng::kPi;
constexpr float kH = 0.5f;       // half of the one-pixel anti-aliased edge
constexpr float kSectorRim = 2;  // px, the rim of a sector
constexpr float kInf = 1e30f;
constexpr uint32_t kOpaque = 0xFF000000u;

using eng::Clamp01;
using eng::Mul;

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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

// ---- sets of intervals along a row (pixel-centre x), kept sorted ----

struct Span {
  float lo, hi;
};

struct SpanSet {
  static constexpr int kMax = 8;
  Span v[kMax];
  int n = 0;
  void Set(float lo, float hi) {
    n = 0;
    if (lo <= hi) v[n++] = {lo, hi};
  }
  void Intersect(float lo, float hi) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      const float a = std::max(v[i].lo, lo), b = std::min(v[i].hi, hi);
      if (a <= b) v[k++] = {a, b};
    }
    n = k;
  }
  void Subtract(float lo, float hi) {
    if (!(lo <= hi)) return;
    Span out[kMax];
    int k = 0;
    for (int i = 0; i < n && k < kMax; ++i) {
      const Span s = v[i];
      if (hi < s.lo || lo > s.hi) {
        out[k++] = s;
        continue;
      }
      if (lo > s.lo) out[k++] = {s.lo, lo};
      if (hi < s.hi && k < kMax) out[k++] = {hi, s.hi};
    }
    std::copy(out, out + k, v);
    n = k;
  }
  // Adds [lo, hi], merging with what it overlaps.
  void Unite(float lo, float hi) {
    if (!(lo <= hi)) return;
    Span out[kMax];
    int k = 0;
    bool placed = false;
    for (int i = 0; i < n; ++i) {
      const Span s = v[i];
      if (s.hi < lo) {
        out[k++] = s;
      } else if (s.lo > hi) {
        if (!placed) {
          out[k++] = {lo, hi};
          placed = true;
        }
        if (k < kMax) out[k++] = s;
      } else {
        lo = std::min(lo, s.lo);
        hi = std::max(hi, s.hi);
      }
    }
    if (!placed && k < kMax) out[k++] = {lo, hi};
    std::copy(out, out + k, v);
    n = k;
  }
};

// Where k * x + b >= m along the row.
inline Span AtLeast(float k, float b, float m) {
  if (std::fabs(k) < 1e-12f) return b >= m ? Span{-kInf, kInf} : Span{kInf, -kInf};
  const float t = (m - b) / k;
  return k > 0 ? Span{t, kInf} : Span{-kInf, t};
}
// Where k * x + b < m (taken closed, which is what a subtraction needs).
inline Span Below(float k, float b, float m) {
  if (std::fabs(k) < 1e-12f) return b < m ? Span{-kInf, kInf} : Span{kInf, -kInf};
  const float t = (m - b) / k;
  return k > 0 ? Span{-kInf, t} : Span{t, kInf};
}
// Where |k * x + b| <= m.
inline Span Within(float k, float b, float m) {
  if (m < 0) return {kInf, -kInf};
  if (std::fabs(k) < 1e-12f) return std::fabs(b) <= m ? Span{-kInf, kInf} : Span{kInf, -kInf};
  float t0 = (-m - b) / k, t1 = (m - b) / k;
  if (t0 > t1) std::swap(t0, t1);
  return {t0, t1};
}

// Pixel columns whose centres lie in [lo, hi], clipped to [x0, x1].
inline bool Columns(Span s, int cx0, int cx1, int& x0, int& x1) {
  const float lo = std::max(s.lo, static_cast<float>(cx0) - 2), hi = std::min(s.hi, static_cast<float>(cx1) + 2);
  if (!(lo <= hi)) return false;
  // Both lie within a few pixels of the buffer: floor and ceil through a positive truncation.
  // (A hair's error at a whole number only moves where a pixel of near-zero difference goes.)
  constexpr int kBias = 4096;
  const int ceilLo = kBias - static_cast<int>(static_cast<float>(kBias) - (lo - 0.5f));
  const int floorHi = static_cast<int>(hi - 0.5f + static_cast<float>(kBias)) - kBias;
  x0 = std::max(cx0, ceilLo);
  x1 = std::min(cx1, floorHi);
  return x0 <= x1;
}

// Walks one row: `edge(x0, x1)` for the pixels of `cand` outside `solid`, `fill(x0, x1)` for the
// pixels of both (columns inclusive, within [cx0, cx1]).
template <class EdgeFn, class FillFn>
inline void WalkRow(const SpanSet& cand, const SpanSet& solid, int cx0, int cx1, EdgeFn&& edge, FillFn&& fill) {
  int sr[SpanSet::kMax][2];
  int ns = 0;
  for (int i = 0; i < solid.n; ++i)
    if (Columns(solid.v[i], cx0, cx1, sr[ns][0], sr[ns][1])) ++ns;
  for (int i = 0; i < cand.n; ++i) {
    int xa, xb;
    if (!Columns(cand.v[i], cx0, cx1, xa, xb)) continue;
    int x = xa;
    for (int k = 0; k < ns; ++k) {
      const int s0 = std::max(sr[k][0], x), s1 = std::min(sr[k][1], xb);
      if (s0 > s1) continue;
      if (x < s0) edge(x, s0 - 1);
      fill(s0, s1);
      x = s1 + 1;
    }
    if (x <= xb) edge(x, xb);
  }
}

// Where one band is drawn: the target's rows [y0, y1) and that thread's coverage mask.
struct Target {
  uint32_t* px;  // row pxY0 of the picture
  int pxY0;
  int stride;  // pixels between rows
  int w, h;    // the whole picture
  int y0, y1;
  float* mask;
  int maskStride;
  uint32_t* Row(int y) const { return px + static_cast<ptrdiff_t>(y - pxY0) * stride; }
  float* MaskRow(int r) const { return mask + static_cast<size_t>(r) * maskStride; }
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
};

inline bool ClipBox(float x0, float y0, float x1, float y1, int w, int cy0, int cy1, Box& out) {
  // NaN bounds fail every comparison and are culled with the rest.
  if (!(x1 >= 0 && y1 >= static_cast<float>(cy0) && x0 < static_cast<float>(w) && y0 < static_cast<float>(cy1) &&
        x0 <= x1 && y0 <= y1))
    return false;
  out.x0 = std::max(0, static_cast<int>(std::floor(x0)));
  out.y0 = std::max(cy0, static_cast<int>(std::floor(y0)));
  out.x1 = std::min(w - 1, static_cast<int>(std::floor(x1)));
  out.y1 = std::min(cy1 - 1, static_cast<int>(std::floor(y1)));
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

// ---- rings, sectors and discs ----

struct RingShape {
  Vec2 c;
  float rin, rout;
  bool full, wedge;  // wedge: a span of at most half a turn (inside both cap lines)
  Vec2 n0, n1;       // inward normals of the start and end cap lines
  Paint fill, rim;
  bool hasRim, innerRim, capRim;
  float rw, wc;  // rim widths along the circles and along the caps
  bool operator==(const RingShape&) const = default;
};

// The edge pixels of a ring, four at a time with SSE2: the constants are made once per shape, and
// the formulas (and so the pixels) are the same as the one-at-a-time version below.
template <bool kAdd>
struct RingEdge {
  RingShape s;
  RingEdge() = default;
#if defined(__SSE2__)
  __m128 cx, half, zero, one, inf, rout, rin, rw, wc, n0x, n0y, n1x, n1y, fa, da, k256;
  __m128i fill16, rim16, w256, round, zi, opaque, lane;

  static __m128i Lanes(uint32_t rgb) {  // b, g, r, 0 of two pixels
    const short b = static_cast<short>(rgb & 0xFF), g = static_cast<short>((rgb >> 8) & 0xFF),
                r = static_cast<short>((rgb >> 16) & 0xFF);
    return _mm_setr_epi16(b, g, r, 0, b, g, r, 0);
  }
  explicit RingEdge(const RingShape& shape) { Set(shape); }
  void Set(const RingShape& shape) {
    s = shape;
    cx = _mm_set1_ps(s.c.x);
    half = _mm_set1_ps(kH);
    zero = _mm_setzero_ps();
    one = _mm_set1_ps(1);
    inf = _mm_set1_ps(kInf);
    rout = _mm_set1_ps(s.rout);
    rin = _mm_set1_ps(s.rin);
    rw = _mm_set1_ps(s.rw);
    wc = _mm_set1_ps(s.wc);
    n0x = _mm_set1_ps(s.n0.x);
    n0y = _mm_set1_ps(s.n0.y);
    n1x = _mm_set1_ps(s.n1.x);
    n1y = _mm_set1_ps(s.n1.y);
    fa = _mm_set1_ps(s.fill.a);
    da = _mm_set1_ps(s.rim.a - s.fill.a);
    k256 = _mm_set1_ps(256);
    fill16 = Lanes(s.fill.rgb);
    rim16 = Lanes(s.rim.rgb);
    w256 = _mm_set1_epi16(256);
    round = _mm_set1_epi16(128);
    zi = _mm_setzero_si128();
    opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    lane = _mm_setr_epi32(0, 1, 2, 3);
  }

  __m128 Clamp01(__m128 v) const { return _mm_min_ps(_mm_max_ps(v, zero), one); }
  // Each pixel's weight in the four lanes of its channels: pixels 0-1 and 2-3.
  static void Spread(__m128i w32, __m128i& lo, __m128i& hi) {
    __m128i w16 = _mm_packs_epi32(w32, w32);
    w16 = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(w16, w16);
    hi = _mm_unpackhi_epi32(w16, w16);
  }
  __m128i Mix(__m128i wv) const {  // (fill * (256 - w) + rim * w + 128) >> 8
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(fill16, _mm_sub_epi16(w256, wv)), _mm_mullo_epi16(rim16, wv)),
                      round),
        8);
  }
  __m128i Blend(__m128i src, __m128i av, __m128i dst) const {
    const __m128i sa = _mm_mullo_epi16(src, av);
    if constexpr (kAdd) return _mm_add_epi16(dst, _mm_srli_epi16(_mm_add_epi16(sa, round), 8));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sa, _mm_mullo_epi16(dst, _mm_sub_epi16(w256, av))), round), 8);
  }
  // Pixels x .. x + 3 at p; lanes at or past `end` keep what they had.
  void Four(uint32_t* p, int x, __m128 vdy, __m128 vdy2, int end) const {
    const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lane)), half);
    const __m128 dx = _mm_sub_ps(px, cx);
    const __m128 rho = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vdy2));
    const __m128 dOut = _mm_sub_ps(rout, rho);
    __m128 cov = Clamp01(_mm_add_ps(dOut, half));
    __m128 dIn = inf;
    if (s.rin > 0) {
      dIn = _mm_sub_ps(rho, rin);
      cov = _mm_max_ps(zero, _mm_sub_ps(cov, Clamp01(_mm_sub_ps(half, dIn))));
    }
    __m128 dc = inf;
    if (!s.full) {
      const __m128 d0 = _mm_add_ps(_mm_mul_ps(n0x, dx), _mm_mul_ps(n0y, vdy));
      const __m128 d1 = _mm_add_ps(_mm_mul_ps(n1x, dx), _mm_mul_ps(n1y, vdy));
      dc = s.wedge ? _mm_min_ps(d0, d1) : _mm_max_ps(d0, d1);
      cov = _mm_mul_ps(cov, Clamp01(_mm_add_ps(dc, half)));
    }
    __m128 alpha = fa, w = zero;
    if (s.hasRim) {
      w = Clamp01(_mm_sub_ps(_mm_add_ps(rw, half), _mm_min_ps(dOut, s.innerRim ? dIn : inf)));
      if (s.capRim) w = _mm_max_ps(w, Clamp01(_mm_sub_ps(_mm_add_ps(wc, half), dc)));
      alpha = _mm_add_ps(fa, _mm_mul_ps(da, w));
    }
    const __m128i a32 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(Clamp01(_mm_mul_ps(alpha, cov)), k256), half));
    const __m128i ww32 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(w, k256), half));
    __m128i aLo, aHi, wLo, wHi;
    Spread(a32, aLo, aHi);
    Spread(ww32, wLo, wHi);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = Blend(Mix(wLo), aLo, _mm_unpacklo_epi8(d, zi));
    const __m128i hi = Blend(Mix(wHi), aHi, _mm_unpackhi_epi8(d, zi));
    __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
    if (x + 4 > end) {
      const __m128i keep = _mm_cmpgt_epi32(_mm_add_epi32(_mm_set1_epi32(x), lane), _mm_set1_epi32(end - 1));
      out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  }
  // Pixels x0..x1 of a row `dy` below the centre, in a row `width` pixels wide.
  void operator()(uint32_t* row, int x0, int x1, float dy, int width) const {
    const __m128 vdy = _mm_set1_ps(dy), vdy2 = _mm_set1_ps(dy * dy);
    int x = x0;
    for (; x + 3 <= x1; x += 4) Four(row + x, x, vdy, vdy2, x1 + 1);
    if (x > x1) return;
    if (x + 4 <= width) {  // the last one to three pixels in place, the lanes past them untouched
      Four(row + x, x, vdy, vdy2, x1 + 1);
    } else {  // at the row's very end, through a copy
      const size_t n = static_cast<size_t>(x1 - x + 1);
      uint32_t tail[4] = {0, 0, 0, 0};
      std::memcpy(tail, row + x, sizeof(uint32_t) * n);
      Four(tail, x, vdy, vdy2, x1 + 1);
      std::memcpy(row + x, tail, sizeof(uint32_t) * n);
    }
  }
#else
  explicit RingEdge(const RingShape& shape) { Set(shape); }
  void Set(const RingShape& shape) { s = shape; }
  void operator()(uint32_t* row, int x0, int x1, float dy, int) const {
    const float dy2 = dy * dy;
    for (int x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - s.c.x;
      const float rho = std::sqrt(dx * dx + dy2);
      const float dOut = s.rout - rho;
      float cov = soft::Clamp01(dOut + kH);
      float dIn = kInf;
      if (s.rin > 0) {
        dIn = rho - s.rin;
        cov = std::max(0.0f, cov - soft::Clamp01(kH - dIn));
      }
      float dc = kInf;
      if (!s.full) {
        const float d0 = s.n0.x * dx + s.n0.y * dy, d1 = s.n1.x * dx + s.n1.y * dy;
        dc = s.wedge ? std::min(d0, d1) : std::max(d0, d1);
        cov *= soft::Clamp01(dc + kH);
      }
      float alpha = s.fill.a, w = 0;
      if (s.hasRim) {
        w = soft::Clamp01(s.rw + kH - std::min(dOut, s.innerRim ? dIn : kInf));
        if (s.capRim) w = std::max(w, soft::Clamp01(s.wc + kH - dc));
        alpha = s.fill.a + (s.rim.a - s.fill.a) * w;
      }
      const uint32_t a = Weight(alpha * cov);
      const uint32_t rgb = Over(s.fill.rgb, s.rim.rgb, static_cast<uint32_t>(w * 256.0f + 0.5f)) & 0xFFFFFFu;
      row[x] = kAdd ? AddSat(row[x], Scaled(rgb, a)) : Over(row[x], rgb, a);
    }
  }
#endif
};

template <bool kAdd>
void DrawRing(const Target& t, const RingShape& s, const Box& box) {
  const float ro = s.rout + kH, ri = s.rin - kH;
  const float mOut = kH + (s.hasRim ? s.rw : 0), mIn = kH + (s.innerRim ? s.rw : 0);
  const float mCap = kH + (s.capRim ? s.wc : 0);
  const float rso = s.rout - mOut, rsi = s.rin > 0 ? s.rin + mIn : 0;
  const bool solidPaint = s.fill.a > 0;
  const uint32_t fillW = Weight(s.fill.a);
  const float cx = s.c.x;
  const RingEdge<kAdd> edge(s);

  // The cap lines cut the row where their distance passes `m`.
  auto caps = [&](SpanSet& set, float dy, float m) {
    const Span h0 = AtLeast(s.n0.x, s.n0.y * dy - s.n0.x * cx, m);
    const Span h1 = AtLeast(s.n1.x, s.n1.y * dy - s.n1.x * cx, m);
    if (s.wedge) {
      set.Intersect(h0.lo, h0.hi);
      set.Intersect(h1.lo, h1.hi);
    } else {
      const Span b0 = Below(s.n0.x, s.n0.y * dy - s.n0.x * cx, m);
      const Span b1 = Below(s.n1.x, s.n1.y * dy - s.n1.x * cx, m);
      set.Subtract(std::max(b0.lo, b1.lo), std::min(b0.hi, b1.hi));
    }
  };

  for (int y = box.y0; y <= box.y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - s.c.y, dy2 = dy * dy;
    if (dy2 >= ro * ro) continue;
    SpanSet cand, solid;
    const float xo = std::sqrt(ro * ro - dy2);
    cand.Set(cx - xo, cx + xo);
    if (ri > 0 && dy2 < ri * ri) {
      const float xi = std::sqrt(ri * ri - dy2);
      cand.Subtract(cx - xi, cx + xi);
    }
    if (!s.full) caps(cand, dy, -kH);
    if (solidPaint && rso > 0 && dy2 < rso * rso) {
      const float xs = std::sqrt(rso * rso - dy2);
      solid.Set(cx - xs, cx + xs);
      if (rsi > 0 && dy2 < rsi * rsi) {
        const float xi = std::sqrt(rsi * rsi - dy2);
        solid.Subtract(cx - xi, cx + xi);
      }
      if (!s.full) caps(solid, dy, mCap);
    }
    uint32_t* row = t.Row(y);
    WalkRow(
        cand, solid, box.x0, box.x1, [&](int x0, int x1) { edge(row, x0, x1, dy, t.w); },
        [&](int x0, int x1) { Run<kAdd>(row + x0, x1 - x0 + 1, s.fill.rgb, fillW); });
  }
}

// ---- stacked glows ----

// Additive discs of one colour round one centre, drawn one after another (a soft glow in steps),
// drawn in one pass: adding amounts that are never negative, saturating each time, gives the same
// as adding their sum once, so every pixel comes out exactly as if the discs were drawn in turn.
// `radii` are sorted from the largest down; at most kMaxStack of them.
constexpr int kMaxStack = 32;

void DrawStack(const Target& t, Vec2 c, const float* radii, int n, const Paint& paint, const Box& box) {
  const uint32_t full = Scaled(paint.rgb, Weight(paint.a));  // what a disc adds where it covers
  const int fr = static_cast<int>((full >> 16) & 0xFF), fg = static_cast<int>((full >> 8) & 0xFF),
            fb = static_cast<int>(full & 0xFF);
  // What k covering discs add together, and each disc as a ring for its own anti-aliased edge.
  uint32_t sum[kMaxStack + 1];
  for (int k = 0; k <= n; ++k)
    sum[k] = (static_cast<uint32_t>(std::min(255, k * fr)) << 16) |
             (static_cast<uint32_t>(std::min(255, k * fg)) << 8) | static_cast<uint32_t>(std::min(255, k * fb));
  RingEdge<true> discs[kMaxStack];
  for (int i = 0; i < n; ++i) {
    RingShape d{};
    d.c = c;
    d.rout = radii[i];
    d.full = true;
    d.wedge = true;
    d.fill = paint;
    discs[i].Set(d);
  }
  struct Event {
    int x;
    int kind;  // 0 edge starts, 1 edge ends and solid starts, 2 solid ends and edge starts, 3 edge ends
    int disc;
  };
  Event left[2 * kMaxStack], right[2 * kMaxStack], events[4 * kMaxStack];
  for (int y = box.y0; y <= box.y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - c.y, dy2 = dy * dy;
    // Columns of each disc on this row: edge, solid, edge. Left ends rise and right ends fall as
    // the discs get smaller, so each side's events come out in order and merge in one pass.
    int nl = 0, nr = 0;
    Event lo[kMaxStack], ls[kMaxStack], rs[kMaxStack], ro[kMaxStack];
    int nlo = 0, nls = 0;
    for (int i = 0; i < n; ++i) {
      const float out = radii[i] + kH;
      if (dy2 >= out * out) break;  // the rest are smaller still
      const float xo = std::sqrt(out * out - dy2);
      int a0, a1;
      if (!Columns({c.x - xo, c.x + xo}, box.x0, box.x1, a0, a1)) continue;
      const float in = radii[i] - kH;
      int s0 = 0, s1 = -1;
      bool solid = false;
      if (in > 0 && dy2 < in * in) {
        const float xs = std::sqrt(in * in - dy2);
        solid = Columns({c.x - xs, c.x + xs}, box.x0, box.x1, s0, s1);
      }
      lo[nlo++] = {a0, 0, i};
      ro[nlo - 1] = {a1 + 1, 3, i};
      if (solid) {
        ls[nls] = {s0, 1, i};
        rs[nls++] = {s1 + 1, 2, i};
      }
    }
    if (nlo == 0) continue;
    auto merge = [](const Event* a, int na, const Event* b, int nb, Event* out, bool descending) {
      int i = 0, j = 0, k = 0;
      // `descending` lists are read from their ends, so that both come in rising order.
      auto at = [&](const Event* l, int nl2, int idx) -> const Event& { return descending ? l[nl2 - 1 - idx] : l[idx]; };
      while (i < na || j < nb) {
        if (j >= nb || (i < na && at(a, na, i).x <= at(b, nb, j).x))
          out[k++] = at(a, na, i++);
        else
          out[k++] = at(b, nb, j++);
      }
      return k;
    };
    nl = merge(lo, nlo, ls, nls, left, false);
    nr = merge(rs, nls, ro, nlo, right, true);
    const int ne = merge(left, nl, right, nr, events, false);

    uint32_t* row = t.Row(y);
    uint32_t edges = 0;  // discs whose anti-aliased edge covers the current columns
    int solidCount = 0;
    int x = events[0].x;
    for (int e = 0; e < ne;) {
      const int at = events[e].x;
      if (at > x) {
        // Columns x .. at - 1 see the same discs.
        // The covering discs at once, then the edges crossing these columns one by one.
        AddRun(row + x, at - x, sum[solidCount]);
        for (uint32_t m = edges; m; m &= m - 1) discs[__builtin_ctz(m)](row, x, at - 1, dy, t.w);
        x = at;
      }
      for (; e < ne && events[e].x == at; ++e) {
        const Event& ev = events[e];
        const uint32_t bit = 1u << ev.disc;
        switch (ev.kind) {
          case 0: edges |= bit; break;
          case 1: edges &= ~bit; ++solidCount; break;
          case 2: --solidCount; edges |= bit; break;
          default: edges &= ~bit; break;
        }
      }
    }
  }
}

// ---- rounded boxes ----

struct BoxShape {
  Vec2 c, ax, ay;  // centre, local x and y axes (unit)
  float hx, hy, r;
  Paint fill, line;
  bool hasLine;
  float lw;
  bool operator==(const BoxShape&) const = default;
};

template <bool kAdd>
void DrawBox(const Target& t, const BoxShape& s, const Box& box) {
  const float m = kH + s.lw, mr = std::max(s.r, m);
  const bool solidPaint = s.fill.a > 0;
  const uint32_t fillW = Weight(s.fill.a);
  // Square to the rows, a row near the top or bottom edge has one colour all along its middle
  // (between the corners): it is drawn as a run too.
  const bool square = std::fabs(s.ax.y) < 1e-6f;
  // Too thin to cover a whole pixel anywhere: fainter rather than a pixel of full colour.
  const float thin = std::min(1.0f, 2 * s.hx) * std::min(1.0f, 2 * s.hy);
  for (int y = box.y0; y <= box.y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - s.c.y;
    // Local coordinates along the row: lx = ax.x * px + bx, ly = ay.x * px + by.
    const float bx = s.ax.y * dy - s.ax.x * s.c.x, by = s.ay.y * dy - s.ay.x * s.c.x;
    SpanSet cand, solid;
    const Span cx = Within(s.ax.x, bx, s.hx + kH), cy = Within(s.ay.x, by, s.hy + kH);
    cand.Set(std::max(cx.lo, cy.lo), std::min(cx.hi, cy.hi));
    if (cand.n == 0) continue;
    Paint runPaint = s.fill;
    uint32_t runW = fillW;
    const float edgeRow = s.hy - std::fabs(by);  // square boxes: the row's distance inside the top or bottom
    if (square && edgeRow < m) {
      const float cov = std::min(Clamp01(edgeRow + kH), thin);
      runPaint = s.hasLine ? Mix(s.fill, s.line, Clamp01(s.lw + kH - edgeRow)) : s.fill;
      runW = Weight(runPaint.a * cov);
      const Span mid = Within(s.ax.x, bx, s.hx - mr);
      solid.Set(mid.lo, mid.hi);
    } else if (solidPaint) {
      const Span a = Within(s.ax.x, bx, s.hx - m), b = Within(s.ay.x, by, s.hy - mr);
      solid.Unite(std::max(a.lo, b.lo), std::min(a.hi, b.hi));
      const Span c2 = Within(s.ax.x, bx, s.hx - mr), d2 = Within(s.ay.x, by, s.hy - m);
      solid.Unite(std::max(c2.lo, d2.lo), std::min(c2.hi, d2.hi));
    }
    uint32_t* row = t.Row(y);
    WalkRow(
        cand, solid, box.x0, box.x1,
        [&](int x0, int x1) {
          for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float lx = s.ax.x * px + bx, ly = s.ay.x * px + by;
            const float qx = std::fabs(lx) - (s.hx - s.r), qy = std::fabs(ly) - (s.hy - s.r);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float dIn = s.r - std::sqrt(ox * ox + oy * oy) - std::min(std::max(qx, qy), 0.0f);
            const float cov = std::min(Clamp01(dIn + kH), thin);
            if (cov <= 0) continue;
            const Paint p = s.hasLine ? Mix(s.fill, s.line, Clamp01(s.lw + kH - dIn)) : s.fill;
            Put<kAdd>(row + x, p.rgb, Weight(p.a * cov));
          }
        },
        [&](int x0, int x1) { Run<kAdd>(row + x0, x1 - x0 + 1, runPaint.rgb, runW); });
  }
}

// ---- coverage masks (polygons, polylines) ----

// Blends `p` through the box's mask rows (coverage 0..1) and leaves them zero.
template <bool kAdd>
void BlendMask(const Target& t, const Box& box, const Paint& p) {
  const uint32_t full = Weight(p.a);
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = t.MaskRow(y - box.y0);
    uint32_t* row = t.Row(y) + box.x0;
    int x = 0;
    while (x < bw) {
      const float cov = m[x];
      if (cov <= 0) {
        ++x;
        continue;
      }
      if (cov >= 0.999f) {  // a run of full coverage goes as one
        int e = x + 1;
        while (e < bw && m[e] >= 0.999f) ++e;
        Run<kAdd>(row + x, e - x, p.rgb, full);
        std::fill(m + x, m + e, 0.0f);
        x = e;
        continue;
      }
      Put<kAdd>(row + x, p.rgb, Weight(p.a * cov));
      m[x] = 0;
      ++x;
    }
  }
}

// Adds the signed area that the edge p0 -> p1 leaves in each cell of the box's mask (so that a
// running sum along a row gives the covered fraction). Coordinates are relative to the box; x is
// clipped to [0, width]: what lies beside the box becomes a vertical edge on that side.
void AccumulateEdge(const Target& t, Vec2 p0, Vec2 p1, const Box& box) {
  const float bw = static_cast<float>(box.x1 - box.x0 + 1);
  const int bh = box.y1 - box.y0 + 1;
  auto line = [&](Vec2 a, Vec2 b) {
    if (a.y == b.y) return;
    float dir = 1;
    if (a.y > b.y) {
      std::swap(a, b);
      dir = -1;
    }
    const float dxdy = (b.x - a.x) / (b.y - a.y);
    float x = a.x;
    if (a.y < 0) x -= a.y * dxdy;
    const int yStart = std::max(0, static_cast<int>(std::floor(a.y)));
    const int yEnd = std::min(bh, static_cast<int>(std::ceil(b.y)));
    for (int y = yStart; y < yEnd; ++y) {
      float* row = t.MaskRow(y);
      const float fy = static_cast<float>(y);
      const float dy = std::min(fy + 1, b.y) - std::max(fy, a.y);
      // Rounding may carry x a hair past the sides; keep it inside the row's cells.
      const float xnext = std::clamp(x + dxdy * dy, 0.0f, bw);
      x = std::clamp(x, 0.0f, bw);
      const float d = dy * dir;
      const float x0 = std::min(x, xnext), x1 = std::max(x, xnext);
      const float x0floor = std::floor(x0);
      const int x0i = static_cast<int>(x0floor);
      const float x1ceil = std::ceil(x1);
      const int x1i = static_cast<int>(x1ceil);
      if (x1i <= x0i + 1) {
        const float xmf = 0.5f * (x + xnext) - x0floor;
        row[x0i] += d - d * xmf;
        row[x0i + 1] += d * xmf;
      } else {
        const float sInv = 1.0f / (x1 - x0);
        const float x0f = x0 - x0floor;
        const float a0 = 0.5f * sInv * (1 - x0f) * (1 - x0f);
        const float x1f = x1 - x1ceil + 1;
        const float am = 0.5f * sInv * x1f * x1f;
        row[x0i] += d * a0;
        if (x1i == x0i + 2) {
          row[x0i + 1] += d * (1 - a0 - am);
        } else {
          const float a1 = sInv * (1.5f - x0f);
          row[x0i + 1] += d * (a1 - a0);
          for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * sInv;
          const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * sInv;
          row[x1i - 1] += d * (1 - a2 - am);
        }
        row[x1i] += d * am;
      }
      x = xnext;
    }
  };
  // Split where the edge crosses the box's sides; the parts beside it run along the side.
  auto clampX = [&](Vec2 p) { return Vec2{std::clamp(p.x, 0.0f, bw), p.y}; };
  float ts[4] = {0, 0, 0, 0};
  int nt = 1;
  const float dx = p1.x - p0.x;
  if (dx != 0) {
    for (float side : {0.0f, bw}) {
      const float tt = (side - p0.x) / dx;
      if (tt > 0 && tt < 1) ts[nt++] = tt;
    }
  }
  if (nt == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
  ts[nt++] = 1;
  for (int i = 0; i + 1 < nt; ++i) line(clampX(p0 + (p1 - p0) * ts[i]), clampX(p0 + (p1 - p0) * ts[i + 1]));
}

template <bool kAdd>
void DrawPolygon(const Target& t, const Vec2* pts, int n, const Paint& p, const Box& box) {
  const Vec2 o{static_cast<float>(box.x0), static_cast<float>(box.y0)};
  for (int i = 0; i < n; ++i) AccumulateEdge(t, pts[i] - o, pts[(i + 1) % n] - o, box);
  // Cell areas into coverage: a running sum along each row.
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = t.MaskRow(y - box.y0);
    float acc = 0;
    for (int x = 0; x < bw; ++x) {
      acc += m[x];
      m[x] = std::min(1.0f, std::fabs(acc));
    }
    m[bw] = m[bw + 1] = 0;
  }
  BlendMask<kAdd>(t, box, p);
}

// `pts` has no repeated points and at least two; `hw` is at least half a pixel.
template <bool kAdd>
void DrawPolyline(const Target& t, const Vec2* pts, int n, float hw, const Paint& p, const Box& box) {
  const float e = hw + kH;
  for (int i = 0; i + 1 < n; ++i) {
    const Vec2 a = pts[i], b = pts[i + 1];
    const Vec2 ab = b - a;
    const float len = ab.Length();
    const Vec2 u = ab / len, v{-u.y, u.x};
    const bool flatStart = i == 0, flatEnd = i + 2 == n;
    const int ya = std::max(box.y0, static_cast<int>(std::floor(std::min(a.y, b.y) - e)));
    const int yb = std::min(box.y1, static_cast<int>(std::ceil(std::max(a.y, b.y) + e)));
    for (int y = ya; y <= yb; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      // The row's slice of the capsule round the segment: the hull of the slices of its two end
      // discs and of the band between them.
      float lo = kInf, hi = -kInf;
      for (const Vec2& q : {a, b}) {
        const float dy = py - q.y;
        if (dy * dy < e * e) {
          const float xs = std::sqrt(e * e - dy * dy);
          lo = std::min(lo, q.x - xs);
          hi = std::max(hi, q.x + xs);
        }
      }
      // Along: t = u.x * px + bt; across: v.x * px + bn.
      const float bt = u.y * (py - a.y) - u.x * a.x, bn = v.y * (py - a.y) - v.x * a.x;
      const Span st = AtLeast(u.x, bt, 0), se = AtLeast(-u.x, -bt, -len), sn = Within(v.x, bn, e);
      const float blo = std::max({st.lo, se.lo, sn.lo}), bhi = std::min({st.hi, se.hi, sn.hi});
      if (blo <= bhi) {
        lo = std::min(lo, blo);
        hi = std::max(hi, bhi);
      }
      int xa, xb;
      if (!(lo <= hi) || !Columns({lo, hi}, box.x0, box.x1, xa, xb)) continue;
      float* m = t.MaskRow(y - box.y0);
      for (int x = xa; x <= xb; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float along = u.x * px + bt, across = v.x * px + bn;
        float dist, ends = 1;
        if (flatStart) ends *= Clamp01(along + kH);
        if (flatEnd) ends *= Clamp01(len - along + kH);
        if ((flatStart && along < 0) || (flatEnd && along > len)) {
          dist = std::fabs(across);
        } else {
          const float tc = std::clamp(along, 0.0f, len);
          const float ex = px - (a.x + u.x * tc), ey = py - (a.y + u.y * tc);
          dist = std::sqrt(ex * ex + ey * ey);
        }
        const float cov = Clamp01(hw + kH - dist) * ends;
        float& cell = m[x - box.x0];
        if (cov > cell) cell = cov;
      }
    }
  }
  BlendMask<kAdd>(t, box, p);
}

// ---- coverage images (text) ----

struct ImageShape {
  int w, h;  // bytes are packed, w per row
  Vec2 origin, size, pivot;
  float angle;  // degrees, clockwise on screen
  bool straight;
  int ox, oy;  // straight: whole-pixel origin
  bool operator==(const ImageShape&) const = default;
};

template <bool kAdd>
void DrawImage(const Target& t, const uint8_t* alpha, const ImageShape& s, const Paint& p, const Box& box) {
  const uint32_t weight = Weight(p.a);
  if (s.straight) {
    for (int y = box.y0; y <= box.y1; ++y) {
      const uint8_t* src = alpha + static_cast<size_t>(y - s.oy) * s.w;
      uint32_t* row = t.Row(y);
      for (int x = box.x0; x <= box.x1; ++x) {
        const uint32_t cv = src[x - s.ox];
        if (cv) Put<kAdd>(row + x, p.rgb, (cv * weight + 127) / 255);
      }
    }
    return;
  }
  // Turned or stretched: each pixel samples the image through the inverse map, bilinearly.
  const float ang = s.angle * eng::kDeg2Rad, cs = std::cos(ang), sn = std::sin(ang);
  const float sx = static_cast<float>(s.w) / s.size.x, sy = static_cast<float>(s.h) / s.size.y;
  auto texel = [&](int tx, int ty) -> float {
    if (tx < 0 || ty < 0 || tx >= s.w || ty >= s.h) return 0;
    return alpha[static_cast<size_t>(ty) * s.w + tx];
  };
  for (int y = box.y0; y <= box.y1; ++y) {
    uint32_t* row = t.Row(y);
    const float py = static_cast<float>(y) + 0.5f - s.pivot.y;
    for (int x = box.x0; x <= box.x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f - s.pivot.x;
      // Back through the turn, then into texels (their centres at half steps).
      const float qx = s.pivot.x + px * cs + py * sn - s.origin.x, qy = s.pivot.y - px * sn + py * cs - s.origin.y;
      const float u = qx * sx - 0.5f, v = qy * sy - 0.5f;
      if (u < -1 || v < -1 || u > static_cast<float>(s.w) || v > static_cast<float>(s.h)) continue;
      const float fu = std::floor(u), fv = std::floor(v);
      const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
      const float tu = u - fu, tv = v - fv;
      const float top = texel(iu, iv) + (texel(iu + 1, iv) - texel(iu, iv)) * tu;
      const float bottom = texel(iu, iv + 1) + (texel(iu + 1, iv + 1) - texel(iu, iv + 1)) * tu;
      const float cv = top + (bottom - top) * tv;
      if (cv > 0.5f) Put<kAdd>(row + x, p.rgb, static_cast<uint32_t>(cv * static_cast<float>(weight) / 255.0f + 0.5f));
    }
  }
}

}  // namespace soft

using namespace soft;

// A recorded shape: its kind, bounds and what its drawing needs.
struct SoftRaster::Op {
  enum class Kind : uint8_t { Fill, Gradient, Ring, Stack, Box, Polygon, Polyline, Image };
  Kind kind = Kind::Fill;
  bool add = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in pixels
  RingShape ring{};
  BoxShape box{};
  ImageShape image{};
  Paint paint;                     // Fill, Polygon, Polyline, Image
  Color top, bottom;               // Gradient
  uint32_t first = 0, count = 0;   // points of a Polygon, Polyline or Stack, bytes of an Image
  float hw = 0;                    // Polyline: half width
  bool operator==(const Op&) const = default;
  bool HasPoints() const { return kind == Kind::Polygon || kind == Kind::Polyline || kind == Kind::Stack; }
};

// ---------------- frames ----------------

SoftRaster::SoftRaster(int width, int height, int workers)
    : w_(std::max(1, width)), h_(std::max(1, height)), own_(static_cast<size_t>(w_) * h_, kOpaque),
      target_(own_.data()), stride_(w_) {
  opLimit_ = 8192;
  pointLimit_ = 1 << 16;
  byteLimit_ = 4u << 20;
  ops_.reserve(opLimit_);
  points_.reserve(pointLimit_);
  bytes_.reserve(byteLimit_);
  for (Snapshot* snap : {&keptOps_, &last_}) {
    snap->ops.reserve(opLimit_);
    snap->points.reserve(pointLimit_);
    snap->bytes.reserve(byteLimit_);
  }
  kept_.assign(static_cast<size_t>(w_ + 2) * h_, 0);
  mapped_.reserve(4096);
  bands_ = (h_ + kBandRows - 1) / kBandRows;
  workers = std::clamp(workers, 0, 16);
  scratch_.resize(static_cast<size_t>(workers) + 1);
  for (Scratch& sc : scratch_) {
    sc.mask.assign(static_cast<size_t>(w_ + 2) * kBandRows, 0.0f);
    sc.band.assign(static_cast<size_t>(w_) * kBandRows, kOpaque);
  }
  threads_.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { WorkerLoop(i + 1); });
}

SoftRaster::~SoftRaster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

uint32_t SoftRaster::At(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return own_[static_cast<size_t>(y) * w_ + x];
}

void SoftRaster::BeginFrame(uint32_t* target, int pitchBytes) {
  if (recording_) Flush();
  target_ = target ? target : own_.data();
  stride_ = target ? std::max(w_, pitchBytes / 4) : w_;
  recording_ = true;
  firstFlush_ = true;
}

void SoftRaster::EndFrame() {
  Flush();
  recording_ = false;
}

void SoftRaster::Submit(const Op& op) {
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return;
  }
  ++stats_.shapes;
  // An opaque fill of the whole buffer hides everything recorded before it.
  const bool covers = (op.kind == Op::Kind::Fill || (op.kind == Op::Kind::Gradient && op.top.a >= 1 &&
                                                     op.bottom.a >= 1)) &&
                      op.x0 <= 0 && op.y0 <= 0 && op.x1 >= static_cast<float>(w_) && op.y1 >= static_cast<float>(h_);
  if (covers && recording_) ops_.clear();
  // Its points or bytes were appended just before; the op follows them.
  ops_.push_back(op);
  if (!recording_ || ops_.size() >= opLimit_) Flush();
}

bool SoftRaster::CoversAll(const Op& op) const {
  return (op.kind == Op::Kind::Fill || (op.kind == Op::Kind::Gradient && op.top.a >= 1 && op.bottom.a >= 1)) &&
         op.x0 <= 0 && op.y0 <= 0 && op.x1 >= static_cast<float>(w_) && op.y1 >= static_cast<float>(h_);
}

size_t SoftRaster::SamePrefix(const Snapshot& snap, size_t limit) const {
  limit = std::min({limit, ops_.size(), snap.ops.size()});
  for (size_t i = 0; i < limit; ++i) {
    const Op& a = ops_[i];
    if (!(a == snap.ops[i])) return i;
    // Equal ops of equal prefixes also have their points and bytes at the same places.
    if (a.HasPoints() &&
        (a.first + a.count > snap.points.size() ||
         !std::equal(points_.begin() + a.first, points_.begin() + a.first + a.count, snap.points.begin() + a.first)))
      return i;
    if (a.kind == Op::Kind::Image &&
        (a.first + a.count > snap.bytes.size() ||
         !std::equal(bytes_.begin() + a.first, bytes_.begin() + a.first + a.count, snap.bytes.begin() + a.first)))
      return i;
  }
  return limit;
}

void SoftRaster::Save(Snapshot& snap, size_t count) const {
  snap.ops.assign(ops_.begin(), ops_.begin() + static_cast<ptrdiff_t>(count));
  size_t points = 0, bytes = 0;
  for (const Op& op : snap.ops) {
    if (op.HasPoints()) points = std::max<size_t>(points, op.first + op.count);
    if (op.kind == Op::Kind::Image) bytes = std::max<size_t>(bytes, op.first + op.count);
  }
  snap.points.assign(points_.begin(), points_.begin() + static_cast<ptrdiff_t>(points));
  snap.bytes.assign(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(bytes));
}

void SoftRaster::Flush() {
  if (ops_.empty()) {
    points_.clear();
    bytes_.clear();
    return;
  }
  prefix_ = Prefix::None;
  if (recording_ && firstFlush_ && CoversAll(ops_[0])) {
    const size_t keptCount = keptOps_.ops.size();
    if (keptValid_ && ops_.size() >= keptCount && SamePrefix(keptOps_, keptCount) == keptCount) {
      prefix_ = Prefix::Use;
      prefixCount_ = keptCount;
      ++stats_.reused;
    } else {
      // The shapes this frame begins with as the one before did are likely to stay: when they
      // cost a few fills of the whole buffer, their picture is kept.
      const size_t same = SamePrefix(last_, ops_.size());
      double area = 0;
      for (size_t i = 0; i < same; ++i) {
        const Op& op = ops_[i];
        area += std::max(0.0f, std::min(op.x1, static_cast<float>(w_)) - std::max(op.x0, 0.0f)) *
                std::max(0.0f, std::min(op.y1, static_cast<float>(h_)) - std::max(op.y0, 0.0f));
      }
      if (same > 0 && area >= 2.0 * w_ * h_) {
        prefix_ = Prefix::Keep;
        prefixCount_ = same;
        Save(keptOps_, same);
        keptValid_ = true;
        ++stats_.kept;
      }
    }
    Save(last_, ops_.size());
  }
  firstFlush_ = false;

  if (threads_.empty()) {
    for (int b = 0; b < bands_; ++b) DrawBand(b, scratch_[0]);
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      nextBand_.store(0, std::memory_order_relaxed);
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, scratch_[0]);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }
  ops_.clear();
  points_.clear();
  bytes_.clear();
  ++stats_.flushes;
}

void SoftRaster::WorkerLoop(int index) {
  uint64_t seen = 0;
  Scratch& sc = scratch_[static_cast<size_t>(index)];
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
    }
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, sc);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

namespace {
// The kept picture, a row in w + 2 words: the number of runs, then (length, pixel) pairs; or 0
// and the row's pixels as they are, where runs would not be shorter.
void KeepRow(uint32_t* out, const uint32_t* row, int w) {
  int runs = 1;
  for (int x = 1; x < w; ++x) runs += row[x] != row[x - 1];
  if (2 * runs > w) {
    out[0] = 0;
    std::memcpy(out + 1, row, sizeof(uint32_t) * static_cast<size_t>(w));
    return;
  }
  out[0] = static_cast<uint32_t>(runs);
  uint32_t* pair = out + 1;
  int start = 0;
  for (int x = 1; x <= w; ++x) {
    if (x < w && row[x] == row[start]) continue;
    pair[0] = static_cast<uint32_t>(x - start);
    pair[1] = row[start];
    pair += 2;
    start = x;
  }
}

void RestoreRow(uint32_t* row, const uint32_t* in, int w) {
  const uint32_t runs = in[0];
  if (runs == 0) {
    std::memcpy(row, in + 1, sizeof(uint32_t) * static_cast<size_t>(w));
    return;
  }
  const uint32_t* pair = in + 1;
  for (uint32_t i = 0; i < runs; ++i, pair += 2) {
    Fill(row, static_cast<int>(pair[0]), pair[1]);
    row += pair[0];
  }
}

// Copies rows of pixels; into the target with streaming stores, which do not read it first.
void CopyRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int w, int rows, bool stream) {
  for (int r = 0; r < rows; ++r) {
    uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    const uint32_t* s = src + static_cast<ptrdiff_t>(r) * srcStride;
#if defined(__SSE2__)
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
}  // namespace

void SoftRaster::DrawBand(int band, Scratch& sc) {
  const int y0 = band * kBandRows, y1 = std::min(h_, (band + 1) * kBandRows), rows = y1 - y0;
  float* mask = sc.mask.data();
  if (!recording_) {  // one shape at once, straight into the target
    DrawOps(0, ops_.size(), band, mask, target_ + static_cast<ptrdiff_t>(y0) * stride_, y0, stride_);
    return;
  }
  uint32_t* buf = sc.band.data();
  uint32_t* dst = target_ + static_cast<ptrdiff_t>(y0) * stride_;
  size_t start = 0;
  const size_t keptStride = static_cast<size_t>(w_) + 2;
  if (prefix_ == Prefix::Use) {
    for (int r = 0; r < rows; ++r)
      RestoreRow(buf + static_cast<ptrdiff_t>(r) * w_, kept_.data() + (static_cast<size_t>(y0) + r) * keptStride, w_);
    start = prefixCount_;
  } else {
    if (!CoversAll(ops_[0])) CopyRows(buf, w_, dst, stride_, w_, rows, false);
    if (prefix_ == Prefix::Keep) {
      DrawOps(0, prefixCount_, band, mask, buf, y0, w_);
      for (int r = 0; r < rows; ++r)
        KeepRow(kept_.data() + (static_cast<size_t>(y0) + r) * keptStride, buf + static_cast<ptrdiff_t>(r) * w_, w_);
      start = prefixCount_;
    }
  }
  DrawOps(start, ops_.size(), band, mask, buf, y0, w_);
  CopyRows(dst, stride_, buf, w_, w_, rows, true);
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

void SoftRaster::DrawOps(size_t from, size_t to, int band, float* mask, uint32_t* px, int pxY0, int stride) {
  Target t{px, pxY0, stride, w_, h_, band * kBandRows, std::min(h_, (band + 1) * kBandRows), mask, w_ + 2};
  const float fy0 = static_cast<float>(t.y0), fy1 = static_cast<float>(t.y1);
  for (size_t i = from; i < to; ++i) {
    const Op& op = ops_[i];
    if (op.y1 < fy0 || op.y0 >= fy1) continue;
    Box box;
    if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, t.y0, t.y1, box)) continue;
    const bool add = op.add;
    switch (op.kind) {
      case Op::Kind::Fill:
        for (int y = box.y0; y <= box.y1; ++y) Fill(t.Row(y) + box.x0, box.x1 - box.x0 + 1, kOpaque | op.paint.rgb);
        break;
      case Op::Kind::Gradient:
        for (int y = box.y0; y <= box.y1; ++y) {
          // Over the op's rows: y0 to the row holding y1 (the whole buffer: 0 to h).
          const Color c =
              eng::Lerp(op.top, op.bottom, (static_cast<float>(y) + 0.5f - op.y0) / (std::ceil(op.y1) - op.y0));
          Run<false>(t.Row(y) + box.x0, box.x1 - box.x0 + 1, Rgb(c), Weight(c.a));
        }
        break;
      case Op::Kind::Ring:
        add ? DrawRing<true>(t, op.ring, box) : DrawRing<false>(t, op.ring, box);
        break;
      case Op::Kind::Stack: {
        const Vec2* radii = points_.data() + op.first;
        float r[kMaxStack];
        for (uint32_t k = 0; k < op.count; ++k) r[k] = radii[k].x;
        DrawStack(t, op.ring.c, r, static_cast<int>(op.count), op.ring.fill, box);
        break;
      }
      case Op::Kind::Box:
        add ? DrawBox<true>(t, op.box, box) : DrawBox<false>(t, op.box, box);
        break;
      case Op::Kind::Polygon: {
        const Vec2* pts = points_.data() + op.first;
        const int n = static_cast<int>(op.count);
        add ? DrawPolygon<true>(t, pts, n, op.paint, box) : DrawPolygon<false>(t, pts, n, op.paint, box);
        break;
      }
      case Op::Kind::Polyline: {
        const Vec2* pts = points_.data() + op.first;
        const int n = static_cast<int>(op.count);
        add ? DrawPolyline<true>(t, pts, n, op.hw, op.paint, box)
            : DrawPolyline<false>(t, pts, n, op.hw, op.paint, box);
        break;
      }
      case Op::Kind::Image: {
        const uint8_t* alpha = bytes_.data() + op.first;
        add ? DrawImage<true>(t, alpha, op.image, op.paint, box) : DrawImage<false>(t, alpha, op.image, op.paint, box);
        break;
      }
    }
  }
}

// ---------------- whole-buffer fills ----------------

void SoftRaster::Clear(Color c) {
  Op op;
  op.kind = Op::Kind::Fill;
  op.paint = Paint(c);
  op.x0 = op.y0 = 0;
  op.x1 = static_cast<float>(w_);
  op.y1 = static_cast<float>(h_);
  Submit(op);
}

// The rectangle versions keep their far edges half a pixel inside, so that a box ending at x1
// covers the pixels up to x1 - 1 only; over the whole buffer they are the plain versions (which
// the kept backdrop and the covering test recognise).
void SoftRaster::FillRect(Color c, int x0, int y0, int x1, int y1) {
  if (x0 <= 0 && y0 <= 0 && x1 >= w_ && y1 >= h_) return Clear(c);
  if (x1 <= x0 || y1 <= y0) return;
  Op op;
  op.kind = Op::Kind::Fill;
  op.paint = Paint(c);
  op.x0 = static_cast<float>(x0);
  op.y0 = static_cast<float>(y0);
  op.x1 = static_cast<float>(x1) - 0.5f;
  op.y1 = static_cast<float>(y1) - 0.5f;
  Submit(op);
}

void SoftRaster::FillVerticalGradient(Color top, Color bottom) {
  Op op;
  op.kind = Op::Kind::Gradient;
  op.top = top;
  op.bottom = bottom;
  op.x0 = op.y0 = 0;
  op.x1 = static_cast<float>(w_);
  op.y1 = static_cast<float>(h_);
  Submit(op);
}

void SoftRaster::FillVerticalGradient(Color top, Color bottom, int x0, int y0, int x1, int y1) {
  if (x0 <= 0 && y0 <= 0 && x1 >= w_ && y1 >= h_) return FillVerticalGradient(top, bottom);
  if (x1 <= x0 || y1 <= y0) return;
  Op op;
  op.kind = Op::Kind::Gradient;
  op.top = top;
  op.bottom = bottom;
  op.x0 = static_cast<float>(x0);
  op.y0 = static_cast<float>(y0);
  op.x1 = static_cast<float>(x1) - 0.5f;
  op.y1 = static_cast<float>(y1) - 0.5f;
  Submit(op);
}

// ---------------- draw list commands ----------------

bool SoftRaster::Draw(const DrawCmd& c, const Affine2& m, const Vec2* points, Color tint) {
  const float s = m.UniformScale();
  switch (c.kind) {
    case DrawCmd::Kind::Sector: {
      if (s <= 0) return true;
      const float rin = std::max(0.0f, std::min(c.a, c.b)) * s, rout = std::max(c.a, c.b) * s;
      float start = c.c, span = c.d;
      if (span < 0) {
        start += span;
        span = -span;
      }
      if (rout <= 0 || span <= 0) return true;
      const bool full = span >= 360.0f - 1e-3f;
      // Screen angle of a space direction: the x axis' screen angle, plus or minus (mirrored).
      const bool flip = m.Det() < 0;
      const float ax = std::atan2(m.b, m.a);
      const float t0 = start * eng::kDeg2Rad, t1 = (start + span) * eng::kDeg2Rad;
      const float p0 = flip ? ax - t1 : ax + t0;
      const float p1 = flip ? ax - t0 : ax + t1;
      Annulus(m.Apply(c.center), rin, rout, p0, full ? p0 + kTwoPi : p1, full, Mul(c.color, tint),
              Mul(c.color2, tint), kSectorRim, true, true, c.blend);
      return true;
    }
    case DrawCmd::Kind::Circle: {
      const float r = c.a * s;
      if (r <= 0) return true;
      const float ow = c.b > 0 ? std::min(c.b * s, r) : 0;
      Annulus(m.Apply(c.center), 0, r, 0, kTwoPi, true, Mul(c.color, tint), Mul(c.color2, tint), ow, false, false,
              c.blend);
      return true;
    }
    case DrawCmd::Kind::RoundRect: {
      const float w = std::fabs(c.a), h = std::fabs(c.b);
      if (w <= 0 || h <= 0 || s <= 0) return true;
      const float r = std::clamp(c.c, 0.0f, std::min(w, h) * 0.5f);
      const Affine2 place = m * Affine2::TRS(c.center, c.rotation, {1, 1});
      RoundRect(place.Apply({0, 0}), place.ApplyVector({1, 0}), {w * 0.5f * s, h * 0.5f * s}, r * s,
                Mul(c.color, tint), Mul(c.color2, tint), c.d > 0 ? c.d * s : 0, c.blend);
      return true;
    }
    case DrawCmd::Kind::Polygon:
    case DrawCmd::Kind::Polyline: {
      const bool line = c.kind == DrawCmd::Kind::Polyline;
      if (c.count < (line ? 2u : 3u) || !points) return true;
      mapped_.clear();
      for (uint32_t i = 0; i < c.count; ++i) mapped_.push_back(m.Apply(points[c.first + i]));
      const int n = static_cast<int>(mapped_.size());
      if (line)
        Polyline(mapped_.data(), n, std::fabs(c.width) * s, Mul(c.color, tint), c.blend);
      else
        Polygon(mapped_.data(), n, Mul(c.color, tint), c.blend);
      return true;
    }
    case DrawCmd::Kind::Text:
    case DrawCmd::Kind::Picture: return false;
  }
  return false;
}

// ---------------- shapes ----------------

void SoftRaster::Annulus(Vec2 c, float rin, float rout, float a0, float a1, bool full, Color fill, Color rim,
                         float rimW, bool rimInner, bool rimCaps, BlendMode blend) {
  if (!(rout > 0)) return;
  rin = std::clamp(rin, 0.0f, rout);
  const bool hasRim = rim.a > 0 && rimW > 0;
  if (fill.a <= 0 && !hasRim) return;
  if (!full && !(a1 > a0)) return;
  if (!full && a1 - a0 >= kTwoPi - 1e-4f) full = true;

  Op op;
  op.kind = Op::Kind::Ring;
  op.add = blend == BlendMode::Additive;
  RingShape& s = op.ring;
  s.c = c;
  s.rin = rin;
  s.rout = rout;
  s.full = full;
  s.fill = Paint(fill);
  s.rim = Paint(rim);
  s.hasRim = hasRim;
  s.innerRim = hasRim && rimInner && rin > 0;
  s.capRim = hasRim && rimCaps && !full;
  const float thick = rout - rin;
  s.rw = hasRim ? std::max(2 * kH, std::min(rimW, thick / (s.innerRim ? 2.0f : 1.0f))) : 0;
  s.wc = 0;
  s.wedge = true;

  float bx0 = c.x - rout, by0 = c.y - rout, bx1 = c.x + rout, by1 = c.y + rout;
  if (!full) {
    s.wedge = a1 - a0 <= eng::kPi;
    s.n0 = {-std::sin(a0), std::cos(a0)};
    s.n1 = {std::sin(a1), -std::cos(a1)};
    const float arcLen = (a1 - a0) * std::max(rin, rout * 0.5f);
    if (s.capRim) s.wc = std::max(2 * kH, std::min(s.rw, arcLen / 3));
    // The arc's own bounds: its ends on both circles and the axis points it passes.
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    bx0 = bx1 = c.x + d0.x * rin;
    by0 = by1 = c.y + d0.y * rin;
    auto grow = [&](Vec2 p) {
      bx0 = std::min(bx0, p.x);
      bx1 = std::max(bx1, p.x);
      by0 = std::min(by0, p.y);
      by1 = std::max(by1, p.y);
    };
    grow(c + d0 * rout);
    grow(c + d1 * rin);
    grow(c + d1 * rout);
    const float first = std::ceil(a0 / (eng::kPi * 0.5f));
    for (float k = first; k * eng::kPi * 0.5f < a1 && k < first + 5; k += 1) {
      const float a = k * eng::kPi * 0.5f;
      grow(c + Vec2{std::cos(a), std::sin(a)} * rout);
    }
  }
  const float pad = kH + 1;
  op.x0 = bx0 - pad;
  op.y0 = by0 - pad;
  op.x1 = bx1 + pad;
  op.y1 = by1 + pad;
  if (recording_ && StackOnto(op)) return;
  Submit(op);
}

// A plain additive disc right after another of the same colour and centre joins it in one stack.
bool SoftRaster::StackOnto(const Op& op) {
  const RingShape& s = op.ring;
  auto plainDisc = [](const RingShape& r) { return r.full && r.rin == 0 && !r.hasRim; };
  if (!op.add || !plainDisc(s) || ops_.empty()) return false;
  Op& last = ops_.back();
  if (!last.add || (last.kind != Op::Kind::Ring && last.kind != Op::Kind::Stack) || !plainDisc(last.ring) ||
      !(last.ring.c == s.c) || last.ring.fill.rgb != s.fill.rgb || last.ring.fill.a != s.fill.a)
    return false;
  if (last.kind == Op::Kind::Stack && last.count >= static_cast<uint32_t>(kMaxStack)) return false;
  if (points_.size() + 2 > pointLimit_) return false;
  if (last.kind == Op::Kind::Ring) {
    last.kind = Op::Kind::Stack;
    last.first = static_cast<uint32_t>(points_.size());
    last.count = 1;
    points_.push_back({last.ring.rout, 0});
  }
  // Its radii are the last points recorded; kept from the largest down.
  points_.push_back({s.rout, 0});
  for (size_t i = points_.size() - 1; i > last.first && points_[i].x > points_[i - 1].x; --i)
    std::swap(points_[i], points_[i - 1]);
  ++last.count;
  last.x0 = std::min(last.x0, op.x0);
  last.y0 = std::min(last.y0, op.y0);
  last.x1 = std::max(last.x1, op.x1);
  last.y1 = std::max(last.y1, op.y1);
  ++stats_.shapes;
  return true;
}

void SoftRaster::RoundRect(Vec2 c, Vec2 xAxis, Vec2 half, float radius, Color fill, Color outline, float outlineW,
                           BlendMode blend) {
  if (!(half.x > 0 && half.y > 0)) return;
  const bool hasLine = outline.a > 0 && outlineW > 0;
  if (fill.a <= 0 && !hasLine) return;
  const float len = xAxis.Length();
  if (!(len > 0)) return;
  Op op;
  op.kind = Op::Kind::Box;
  op.add = blend == BlendMode::Additive;
  BoxShape& s = op.box;
  s.c = c;
  s.ax = xAxis / len;
  s.ay = {-s.ax.y, s.ax.x};
  s.hx = half.x;
  s.hy = half.y;
  s.r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  s.fill = Paint(fill);
  s.line = Paint(outline);
  s.hasLine = hasLine;
  s.lw = hasLine ? std::max(outlineW, 2 * kH) : 0;
  const float ex = std::fabs(s.ax.x) * s.hx + std::fabs(s.ay.x) * s.hy + kH + 1;
  const float ey = std::fabs(s.ax.y) * s.hx + std::fabs(s.ay.y) * s.hy + kH + 1;
  op.x0 = c.x - ex;
  op.y0 = c.y - ey;
  op.x1 = c.x + ex;
  op.y1 = c.y + ey;
  Submit(op);
}

// The bounds of `pts` grown by `grow` become the op's; false (the shape culled) when they miss
// the buffer. Otherwise room is made for n more points in the recording.
bool SoftRaster::RecordablePoints(Op& op, const Vec2* pts, int n, float grow) {
  op.x0 = op.x1 = pts[0].x;
  op.y0 = op.y1 = pts[0].y;
  for (int i = 1; i < n; ++i) {
    op.x0 = std::min(op.x0, pts[i].x);
    op.x1 = std::max(op.x1, pts[i].x);
    op.y0 = std::min(op.y0, pts[i].y);
    op.y1 = std::max(op.y1, pts[i].y);
  }
  op.x0 -= grow;
  op.y0 -= grow;
  op.x1 += grow;
  op.y1 += grow;
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return false;
  }
  const size_t need = static_cast<size_t>(n);
  if (points_.size() + need > pointLimit_) Flush();
  if (need > pointLimit_) {  // a shape larger than the whole recording: room is made for it
    pointLimit_ = need;
    points_.reserve(pointLimit_);
  }
  return true;
}

void SoftRaster::Polygon(const Vec2* pts, int n, Color fill, BlendMode blend) {
  if (!pts || n < 3 || fill.a <= 0) return;
  Op op;
  op.kind = Op::Kind::Polygon;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(fill);
  if (!RecordablePoints(op, pts, n, 0)) return;
  op.first = static_cast<uint32_t>(points_.size());
  op.count = static_cast<uint32_t>(n);
  points_.insert(points_.end(), pts, pts + n);
  Submit(op);
}

void SoftRaster::Polyline(const Vec2* pts, int n, float width, Color color, BlendMode blend) {
  if (!pts || n < 2 || color.a <= 0) return;
  float hw = width * 0.5f;
  if (hw < kH) {  // thinner than a pixel: a pixel-wide line, fainter
    color.a *= 2 * std::max(0.0f, hw);
    hw = kH;
    if (color.a <= 0) return;
  }
  Op op;
  op.kind = Op::Kind::Polyline;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(color);
  op.hw = hw;
  if (!RecordablePoints(op, pts, n, hw + kH + 1)) return;
  // Repeated points (closer than a hundredth of a pixel) are dropped on the way in.
  op.first = static_cast<uint32_t>(points_.size());
  for (int i = 0; i < n; ++i) {
    if (points_.size() > op.first && (pts[i] - points_.back()).Length() < 1e-2f) continue;
    points_.push_back(pts[i]);
  }
  op.count = static_cast<uint32_t>(points_.size() - op.first);
  if (op.count < 2) {
    points_.resize(op.first);
    return;
  }
  Submit(op);
}

void SoftRaster::Coverage(const uint8_t* alpha, int srcW, int srcH, int pitch, Vec2 origin, Vec2 size,
                          float angleDeg, Vec2 pivot, Color color, BlendMode blend) {
  if (!alpha || srcW <= 0 || srcH <= 0 || pitch < srcW || color.a <= 0 || !(size.x > 0 && size.y > 0)) return;
  Op op;
  op.kind = Op::Kind::Image;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(color);
  ImageShape& s = op.image;
  s.w = srcW;
  s.h = srcH;
  s.origin = origin;
  s.size = size;
  s.pivot = pivot;
  s.angle = angleDeg;
  s.straight = std::fabs(angleDeg) < 1e-3f && std::fabs(size.x - static_cast<float>(srcW)) < 1e-3f &&
               std::fabs(size.y - static_cast<float>(srcH)) < 1e-3f;
  if (s.straight) {
    s.ox = static_cast<int>(std::lround(origin.x));
    s.oy = static_cast<int>(std::lround(origin.y));
    op.x0 = static_cast<float>(s.ox);
    op.y0 = static_cast<float>(s.oy);
    op.x1 = static_cast<float>(s.ox + srcW - 1);
    op.y1 = static_cast<float>(s.oy + srcH - 1);
  } else {
    const float ang = angleDeg * eng::kDeg2Rad, cs = std::cos(ang), sn = std::sin(ang);
    auto toScreen = [&](Vec2 q) {  // unturned layout -> screen (clockwise on screen, y down)
      const Vec2 d = q - pivot;
      return Vec2{pivot.x + d.x * cs - d.y * sn, pivot.y + d.x * sn + d.y * cs};
    };
    const Vec2 corners[4] = {toScreen(origin), toScreen(origin + Vec2{size.x, 0}), toScreen(origin + size),
                             toScreen(origin + Vec2{0, size.y})};
    op.x0 = op.x1 = corners[0].x;
    op.y0 = op.y1 = corners[0].y;
    for (const Vec2& p : corners) {
      op.x0 = std::min(op.x0, p.x - 1);
      op.x1 = std::max(op.x1, p.x + 1);
      op.y0 = std::min(op.y0, p.y - 1);
      op.y1 = std::max(op.y1, p.y + 1);
    }
  }
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return;
  }
  const size_t need = static_cast<size_t>(srcW) * static_cast<size_t>(srcH);
  if (bytes_.size() + need > byteLimit_) Flush();
  if (need > byteLimit_) {
    byteLimit_ = need;
    bytes_.reserve(byteLimit_);
  }
  op.first = static_cast<uint32_t>(bytes_.size());
  op.count = static_cast<uint32_t>(need);
  for (int y = 0; y < srcH; ++y) {
    const uint8_t* row = alpha + static_cast<size_t>(y) * pitch;
    bytes_.insert(bytes_.end(), row, row + srcW);
  }
  Submit(op);
}

}  // namespace ringsip::sdl
