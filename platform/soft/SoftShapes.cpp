#include "platform/soft/SoftShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/soft/SoftSpans.h"

namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail {

// ---- rings, sectors and discs ----

namespace {

// The edge pixels of a ring, four at a time with SSE2: the constants are made once per shape, and
// the formulas (and so the pixels) are the same as the one-at-a-time version below.
template <bool kAdd>
struct RingEdge {
  RingShape s;
  RingEdge() = default;
#if RINGSIP_SOFT_SSE2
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
      float cov = detail::Clamp01(dOut + kH);
      float dIn = kInf;
      if (s.rin > 0) {
        dIn = rho - s.rin;
        cov = std::max(0.0f, cov - detail::Clamp01(kH - dIn));
      }
      float dc = kInf;
      if (!s.full) {
        const float d0 = s.n0.x * dx + s.n0.y * dy, d1 = s.n1.x * dx + s.n1.y * dy;
        dc = s.wedge ? std::min(d0, d1) : std::max(d0, d1);
        cov *= detail::Clamp01(dc + kH);
      }
      float alpha = s.fill.a, w = 0;
      if (s.hasRim) {
        w = detail::Clamp01(s.rw + kH - std::min(dOut, s.innerRim ? dIn : kInf));
        if (s.capRim) w = std::max(w, detail::Clamp01(s.wc + kH - dc));
        alpha = s.fill.a + (s.rim.a - s.fill.a) * w;
      }
      const uint32_t a = Weight(alpha * cov);
      const uint32_t rgb = Over(s.fill.rgb, s.rim.rgb, static_cast<uint32_t>(w * 256.0f + 0.5f)) & 0xFFFFFFu;
      row[x] = kAdd ? AddSat(row[x], Scaled(rgb, a)) : Over(row[x], rgb, a);
    }
  }
#endif
};

}  // namespace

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

namespace {

// Blends `p` through the mask over the pixels of `box` (coverage 0..1, the mask's first cell at
// the pixel `origin`) and leaves those cells zero.
template <bool kAdd>
void BlendMask(const Target& t, const Box& box, const Paint& p, int originX, int originY) {
  const uint32_t full = Weight(p.a);
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = t.MaskRow(y - originY) + (box.x0 - originX);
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

}  // namespace

template <bool kAdd>
void DrawPolygon(const Target& t, const Vec2* pts, int n, const Paint& p, const Box& box, const Box& blend) {
  const Vec2 o{static_cast<float>(box.x0), static_cast<float>(box.y0)};
  for (int i = 0; i < n; ++i) AccumulateEdge(t, pts[i] - o, pts[(i + 1) % n] - o, box);
  // Cell areas into coverage: a running sum along each row, as far as the pixels blended; the
  // other cells are cleared.
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = t.MaskRow(y - box.y0);
    if (y < blend.y0 || y > blend.y1) {
      std::fill(m, m + bw + 2, 0.0f);
      continue;
    }
    const int first = blend.x0 - box.x0, last = blend.x1 - box.x0;
    float acc = 0;
    for (int x = 0; x < first; ++x) {
      acc += m[x];
      m[x] = 0;
    }
    for (int x = first; x <= last; ++x) {
      acc += m[x];
      m[x] = std::min(1.0f, std::fabs(acc));
    }
    std::fill(m + last + 1, m + bw + 2, 0.0f);
  }
  BlendMask<kAdd>(t, blend, p, box.x0, box.y0);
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
  BlendMask<kAdd>(t, box, p, box.x0, box.y0);
}

// ---- coverage images (text) ----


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

// Both blends of every shape.
template void DrawRing<false>(const Target&, const RingShape&, const Box&);
template void DrawBox<false>(const Target&, const BoxShape&, const Box&);
template void DrawPolygon<false>(const Target&, const Vec2*, int, const Paint&, const Box&, const Box&);
template void DrawPolyline<false>(const Target&, const Vec2*, int, float, const Paint&, const Box&);
template void DrawImage<false>(const Target&, const uint8_t*, const ImageShape&, const Paint&, const Box&);
template void DrawRing<true>(const Target&, const RingShape&, const Box&);
template void DrawBox<true>(const Target&, const BoxShape&, const Box&);
template void DrawPolygon<true>(const Target&, const Vec2*, int, const Paint&, const Box&, const Box&);
template void DrawPolyline<true>(const Target&, const Vec2*, int, float, const Paint&, const Box&);
template void DrawImage<true>(const Target&, const uint8_t*, const ImageShape&, const Paint&, const Box&);

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail
