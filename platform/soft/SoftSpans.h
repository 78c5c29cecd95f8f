#pragma once
// Spans of the CPU drawing path: sets of intervals along a row (pixel-centre x, kept sorted), where
// a linear distance passes a margin, and the walk of a row that hands the pixels near a shape's
// edges to one function and the solid run inside it to another.
#include <algorithm>
#include <cmath>

#include "platform/soft/SoftLanes.h"

namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail {

constexpr float kInf = 1e30f;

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

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail
