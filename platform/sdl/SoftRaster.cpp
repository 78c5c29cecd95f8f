#include "platform/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>

namespace ringsip::sdl {

using eng::Affine2;
using eng::BlendMode;
using eng::Color;
using eng::DrawCmd;
using eng::Vec2;

namespace {

constexpr float kTwoPi = 2 * eng::kPi;
constexpr float kH = 0.5f;           // half of the one-pixel anti-aliased edge
constexpr float kSectorRim = 2;      // px, the rim of a sector
constexpr float kInf = 1e30f;
constexpr uint32_t kOpaque = 0xFF000000u;

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline float Det(const Affine2& m) { return m.a * m.d - m.b * m.c; }
inline float ScaleOf(const Affine2& m) { return std::sqrt(std::fabs(Det(m))); }

inline uint32_t Byte(float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); }
inline uint32_t Rgb(Color c) { return (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b); }
// Alpha as a weight out of 256 (255 becomes 256, so a full alpha replaces exactly).
inline uint32_t Weight(float a) { return static_cast<uint32_t>(Clamp01(a) * 256.0f + 0.5f); }

// src * a + dst * (1 - a), a out of 256, two channels at a time.
inline uint32_t Over(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t ia = 256 - a;
  const uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
  const uint32_t g = (((s & 0xFF00u) * a + (d & 0xFF00u) * ia) >> 8) & 0xFF00u;
  return kOpaque | rb | g;
}

// dst + src * a, each channel saturating at 255.
inline uint32_t Add(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t rb = (d & 0xFF00FFu) + ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu);
  uint32_t g = (d & 0xFF00u) + ((((s & 0xFF00u) * a) >> 8) & 0xFF00u);
  const uint32_t orb = rb & 0x1000100u, og = g & 0x10000u;
  rb = (rb | (orb - (orb >> 8))) & 0xFF00FFu;
  g = (g | (og - (og >> 8))) & 0xFF00u;
  return kOpaque | rb | g;
}

template <bool kAdd>
inline void Put(uint32_t* p, uint32_t s, uint32_t a) {
  if (a == 0) return;
  *p = kAdd ? Add(*p, s, a) : Over(*p, s, a);
}

// One colour over a run of pixels.
template <bool kAdd>
void Run(uint32_t* p, int n, uint32_t s, uint32_t a) {
  if (n <= 0 || a == 0) return;
  if (!kAdd && a >= 256) {
    std::fill_n(p, n, kOpaque | s);
    return;
  }
  if constexpr (kAdd) {
    const uint32_t srb = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu, sg = (((s & 0xFF00u) * a) >> 8) & 0xFF00u;
    for (int i = 0; i < n; ++i) {
      uint32_t rb = (p[i] & 0xFF00FFu) + srb, g = (p[i] & 0xFF00u) + sg;
      const uint32_t orb = rb & 0x1000100u, og = g & 0x10000u;
      rb = (rb | (orb - (orb >> 8))) & 0xFF00FFu;
      g = (g | (og - (og >> 8))) & 0xFF00u;
      p[i] = kOpaque | rb | g;
    }
  } else {
    const uint32_t srb = (s & 0xFF00FFu) * a, sg = (s & 0xFF00u) * a, ia = 256 - a;
    for (int i = 0; i < n; ++i) {
      const uint32_t d = p[i];
      p[i] = kOpaque | (((srb + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu) | (((sg + (d & 0xFF00u) * ia) >> 8) & 0xFF00u);
    }
  }
}

// A colour as drawn: 0x00RRGGBB and its alpha in [0, 1].
struct Paint {
  uint32_t rgb = 0;
  float a = 0;
  explicit Paint(Color c) : rgb(Rgb(c)), a(Clamp01(c.a)) {}
  Paint() = default;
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
// Where k * x + b < m (the closed complement, which is what a subtraction needs).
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

// Pixel columns whose centres lie in [lo, hi], clipped to [0, w).
inline bool Columns(Span s, int w, int& x0, int& x1) {
  const float lo = std::max(s.lo, -2.0f), hi = std::min(s.hi, static_cast<float>(w) + 2);
  if (!(lo <= hi)) return false;
  x0 = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
  x1 = std::min(w - 1, static_cast<int>(std::floor(hi - 0.5f)));
  return x0 <= x1;
}

// Walks one row: `edge(x0, x1)` for the pixels of `cand` outside `solid`, `fill(x0, x1)` for the
// pixels of both (columns inclusive).
template <class EdgeFn, class FillFn>
inline void WalkRow(const SpanSet& cand, const SpanSet& solid, int w, EdgeFn&& edge, FillFn&& fill) {
  int sr[SpanSet::kMax][2];
  int ns = 0;
  for (int i = 0; i < solid.n; ++i)
    if (Columns(solid.v[i], w, sr[ns][0], sr[ns][1])) ++ns;
  for (int i = 0; i < cand.n; ++i) {
    int xa, xb;
    if (!Columns(cand.v[i], w, xa, xb)) continue;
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

}  // namespace

// ---------------- buffer ----------------

SoftRaster::SoftRaster(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)), clipY0_(0), clipY1_(h_) {
  px_.assign(static_cast<size_t>(w_) * h_, kOpaque);
  maskStride_ = w_ + 2;
  mask_.assign(static_cast<size_t>(maskStride_) * h_, 0.0f);
  pts_.reserve(4096);
}

uint32_t SoftRaster::At(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return px_[static_cast<size_t>(y) * w_ + x];
}

void SoftRaster::SetClipRows(int y0, int y1) {
  clipY0_ = std::clamp(y0, 0, h_);
  clipY1_ = std::clamp(y1, clipY0_, h_);
}

bool SoftRaster::ClipBox(float x0, float y0, float x1, float y1, Box& out) {
  // NaN bounds fail every comparison below and are culled with the rest.
  if (!(x1 >= 0 && y1 >= static_cast<float>(clipY0_) && x0 < static_cast<float>(w_) &&
        y0 < static_cast<float>(clipY1_) && x0 <= x1 && y0 <= y1)) {
    ++stats_.culled;
    return false;
  }
  out.x0 = std::max(0, static_cast<int>(std::floor(x0)));
  out.y0 = std::max(clipY0_, static_cast<int>(std::floor(y0)));
  out.x1 = std::min(w_ - 1, static_cast<int>(std::floor(x1)));
  out.y1 = std::min(clipY1_ - 1, static_cast<int>(std::floor(y1)));
  if (out.x0 > out.x1 || out.y0 > out.y1) {
    ++stats_.culled;
    return false;
  }
  ++stats_.shapes;
  return true;
}

void SoftRaster::Clear(Color c) {
  const uint32_t v = kOpaque | Rgb(c);
  std::fill(px_.begin() + static_cast<ptrdiff_t>(clipY0_) * w_, px_.begin() + static_cast<ptrdiff_t>(clipY1_) * w_, v);
}

void SoftRaster::FillVerticalGradient(Color top, Color bottom) {
  for (int y = clipY0_; y < clipY1_; ++y) {
    const Color c = eng::Lerp(top, bottom, (static_cast<float>(y) + 0.5f) / static_cast<float>(h_));
    Run<false>(&px_[static_cast<size_t>(y) * w_], w_, Rgb(c), Weight(c.a));
  }
}

// ---------------- draw list commands ----------------

bool SoftRaster::Draw(const DrawCmd& c, const Affine2& m, const Vec2* points, Color tint) {
  const float s = ScaleOf(m);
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
      const bool flip = Det(m) < 0;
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
      const Vec2 xAxis = place.ApplyVector({1, 0}).Normalized();
      RoundRect(place.Apply({0, 0}), xAxis, {w * 0.5f * s, h * 0.5f * s}, r * s, Mul(c.color, tint),
                Mul(c.color2, tint), c.d > 0 ? c.d * s : 0, c.blend);
      return true;
    }
    case DrawCmd::Kind::Polygon: {
      if (c.count < 3 || !points) return true;
      pts_.clear();
      for (uint32_t i = 0; i < c.count; ++i) pts_.push_back(m.Apply(points[c.first + i]));
      Polygon(pts_.data(), static_cast<int>(pts_.size()), Mul(c.color, tint), c.blend);
      return true;
    }
    case DrawCmd::Kind::Polyline: {
      if (c.count < 2 || !points) return true;
      pts_.clear();
      for (uint32_t i = 0; i < c.count; ++i) pts_.push_back(m.Apply(points[c.first + i]));
      Polyline(pts_.data(), static_cast<int>(pts_.size()), std::fabs(c.width) * s, Mul(c.color, tint), c.blend);
      return true;
    }
    case DrawCmd::Kind::Text:
    case DrawCmd::Kind::Picture: return false;
  }
  return false;
}

// ---------------- rings, sectors and discs ----------------

struct SoftRaster::AnnulusShape {
  Vec2 c;
  float rin, rout;
  bool full, wedge;   // wedge: a span of at most half a turn (inside both cap lines)
  Vec2 n0, n1;        // inward normals of the start and end cap lines
  Paint fill, rim;
  bool hasRim, innerRim, capRim;
  float rw, wc;       // rim widths along the circles and along the caps
};

void SoftRaster::Annulus(Vec2 c, float rin, float rout, float a0, float a1, bool full, Color fill, Color rim,
                         float rimW, bool rimInner, bool rimCaps, BlendMode blend) {
  if (!(rout > 0)) return;
  rin = std::clamp(rin, 0.0f, rout);
  const bool hasRim = rim.a > 0 && rimW > 0;
  if (fill.a <= 0 && !hasRim) return;
  if (!full && !(a1 > a0)) return;
  if (!full && a1 - a0 >= kTwoPi - 1e-4f) full = true;

  AnnulusShape s;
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
  Box box;
  const float pad = kH + 1;
  if (!ClipBox(bx0 - pad, by0 - pad, bx1 + pad, by1 + pad, box)) return;
  if (blend == BlendMode::Additive)
    DrawAnnulus<true>(s, box);
  else
    DrawAnnulus<false>(s, box);
}

template <bool kAdd>
void SoftRaster::DrawAnnulus(const AnnulusShape& s, const Box& box) {
  const float ro = s.rout + kH, ri = s.rin - kH;
  const float mOut = kH + (s.hasRim ? s.rw : 0), mIn = kH + (s.innerRim ? s.rw : 0);
  const float mCap = kH + (s.capRim ? s.wc : 0);
  const float rso = s.rout - mOut, rsi = s.rin > 0 ? s.rin + mIn : 0;
  const bool solidPaint = s.fill.a > 0;
  const uint32_t fillW = Weight(s.fill.a);
  const float cx = s.c.x;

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
    uint32_t* row = &px_[static_cast<size_t>(y) * w_];
    WalkRow(
        cand, solid, w_,
        [&](int x0, int x1) {
          for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float rho = std::sqrt(dx * dx + dy2);
            const float dOut = s.rout - rho;
            float cov = Clamp01(dOut + kH);
            float dIn = kInf;
            if (s.rin > 0) {
              dIn = rho - s.rin;
              cov = std::max(0.0f, cov - Clamp01(kH - dIn));
            }
            float dc = kInf;
            if (!s.full) {
              const float d0 = s.n0.x * dx + s.n0.y * dy, d1 = s.n1.x * dx + s.n1.y * dy;
              dc = s.wedge ? std::min(d0, d1) : std::max(d0, d1);
              cov *= Clamp01(dc + kH);
            }
            if (cov <= 0) continue;
            Paint p = s.fill;
            if (s.hasRim) {
              float wgt = Clamp01(s.rw + kH - std::min(dOut, s.innerRim ? dIn : kInf));
              if (s.capRim) wgt = std::max(wgt, Clamp01(s.wc + kH - dc));
              p = Mix(s.fill, s.rim, wgt);
            }
            Put<kAdd>(row + x, p.rgb, Weight(p.a * cov));
          }
        },
        [&](int x0, int x1) { Run<kAdd>(row + x0, x1 - x0 + 1, s.fill.rgb, fillW); });
  }
}

// ---------------- rounded boxes ----------------

struct SoftRaster::BoxShape {
  Vec2 c, ax, ay;  // centre, local x and y axes (unit)
  float hx, hy, r;
  Paint fill, line;
  bool hasLine;
  float lw;
};

void SoftRaster::RoundRect(Vec2 c, Vec2 xAxis, Vec2 half, float radius, Color fill, Color outline, float outlineW,
                           BlendMode blend) {
  if (!(half.x > 0 && half.y > 0)) return;
  const bool hasLine = outline.a > 0 && outlineW > 0;
  if (fill.a <= 0 && !hasLine) return;
  const float len = xAxis.Length();
  if (!(len > 0)) return;
  BoxShape s;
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
  Box box;
  if (!ClipBox(c.x - ex, c.y - ey, c.x + ex, c.y + ey, box)) return;
  if (blend == BlendMode::Additive)
    DrawBox<true>(s, box);
  else
    DrawBox<false>(s, box);
}

template <bool kAdd>
void SoftRaster::DrawBox(const BoxShape& s, const Box& box) {
  const float m = kH + s.lw, mr = std::max(s.r, m);
  const bool solidPaint = s.fill.a > 0;
  const uint32_t fillW = Weight(s.fill.a);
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
    if (solidPaint) {
      const Span a = Within(s.ax.x, bx, s.hx - m), b = Within(s.ay.x, by, s.hy - mr);
      solid.Unite(std::max(a.lo, b.lo), std::min(a.hi, b.hi));
      const Span c2 = Within(s.ax.x, bx, s.hx - mr), d2 = Within(s.ay.x, by, s.hy - m);
      solid.Unite(std::max(c2.lo, d2.lo), std::min(c2.hi, d2.hi));
    }
    uint32_t* row = &px_[static_cast<size_t>(y) * w_];
    WalkRow(
        cand, solid, w_,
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
        [&](int x0, int x1) { Run<kAdd>(row + x0, x1 - x0 + 1, s.fill.rgb, fillW); });
  }
}

// ---------------- polygons ----------------

// Adds the signed area that the edge p0 -> p1 leaves to its right in each pixel of the box's mask
// (cell by cell, so that a running sum along a row gives the covered fraction). Coordinates are
// relative to the box; x is clipped to [0, width]: what lies left of the box becomes a vertical
// edge on its left side.
void SoftRaster::AccumulateEdge(Vec2 p0, Vec2 p1, const Box& box) {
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
      float* row = &mask_[static_cast<size_t>(y) * maskStride_];
      const float fy = static_cast<float>(y);
      const float dy = std::min(fy + 1, b.y) - std::max(fy, a.y);
      float xnext = x + dxdy * dy;
      // Rounding may carry x a hair past the clip; keep it inside the row's cells.
      xnext = std::clamp(xnext, 0.0f, bw);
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
  // Split at the box's left and right sides; outside parts run along the side.
  auto clampX = [&](Vec2 p) { return Vec2{std::clamp(p.x, 0.0f, bw), p.y}; };
  float ts[4] = {0, 0, 0, 0};
  int nt = 1;
  const float dx = p1.x - p0.x;
  if (dx != 0) {
    for (float side : {0.0f, bw}) {
      const float t = (side - p0.x) / dx;
      if (t > 0 && t < 1) ts[nt++] = t;
    }
  }
  if (nt == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
  ts[nt++] = 1;
  for (int i = 0; i + 1 < nt; ++i) {
    const Vec2 a = p0 + (p1 - p0) * ts[i], b = p0 + (p1 - p0) * ts[i + 1];
    line(clampX(a), clampX(b));
  }
}

void SoftRaster::Polygon(const Vec2* pts, int n, Color fill, BlendMode blend) {
  if (!pts || n < 3 || fill.a <= 0) return;
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, pts[i].x);
    x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y);
    y1 = std::max(y1, pts[i].y);
  }
  Box box;
  if (!ClipBox(x0, y0, x1, y1, box)) return;
  const Vec2 o{static_cast<float>(box.x0), static_cast<float>(box.y0)};
  for (int i = 0; i < n; ++i) AccumulateEdge(pts[i] - o, pts[(i + 1) % n] - o, box);
  // Turn the cell areas into coverage: a running sum along each row.
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = &mask_[static_cast<size_t>(y - box.y0) * maskStride_];
    float acc = 0;
    for (int x = 0; x < bw; ++x) {
      acc += m[x];
      m[x] = std::min(1.0f, std::fabs(acc));
    }
    m[bw] = m[bw + 1] = 0;
  }
  if (blend == BlendMode::Additive)
    BlendMask<true>(box, fill);
  else
    BlendMask<false>(box, fill);
}

// Blends `color` through the box's mask (coverage 0..1) and leaves the mask zero.
template <bool kAdd>
void SoftRaster::BlendMask(const Box& box, Color color) {
  const Paint p(color);
  const uint32_t full = Weight(p.a);
  const int bw = box.x1 - box.x0 + 1;
  for (int y = box.y0; y <= box.y1; ++y) {
    float* m = &mask_[static_cast<size_t>(y - box.y0) * maskStride_];
    uint32_t* row = &px_[static_cast<size_t>(y) * w_ + box.x0];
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

// ---------------- polylines ----------------

void SoftRaster::Polyline(const Vec2* in, int n, float width, Color color, BlendMode blend) {
  if (!in || n < 2 || color.a <= 0) return;
  // Drop repeated points (closer than a hundredth of a pixel), working in `pts_`.
  if (in != pts_.data()) pts_.assign(in, in + n);
  Vec2* out = pts_.data();
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (k > 0 && (out[i] - out[k - 1]).Length() < 1e-2f) continue;
    out[k++] = out[i];
  }
  n = k;
  if (n < 2) return;
  float hw = width * 0.5f;
  if (2 * hw < 2 * kH) {  // thinner than a pixel: a pixel-wide line, fainter
    color.a *= 2 * hw;
    hw = kH;
    if (color.a <= 0) return;
  }
  const float e = hw + kH;
  float x0 = out[0].x, y0 = out[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, out[i].x);
    x1 = std::max(x1, out[i].x);
    y0 = std::min(y0, out[i].y);
    y1 = std::max(y1, out[i].y);
  }
  Box box;
  if (!ClipBox(x0 - e - 1, y0 - e - 1, x1 + e + 1, y1 + e + 1, box)) return;

  for (int i = 0; i + 1 < n; ++i) {
    const Vec2 a = out[i], b = out[i + 1];
    const Vec2 ab = b - a;
    const float len = ab.Length();
    const Vec2 u = ab / len, v{-u.y, u.x};
    const bool flatStart = i == 0, flatEnd = i + 2 == n;
    const int ya = std::max(box.y0, static_cast<int>(std::floor(std::min(a.y, b.y) - e)));
    const int yb = std::min(box.y1, static_cast<int>(std::ceil(std::max(a.y, b.y) + e)));
    for (int y = ya; y <= yb; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      // The row's slice of the capsule round the segment: the hull of the slices of its two
      // end discs and of the band between them.
      SpanSet cand;
      float lo = kInf, hi = -kInf;
      for (const Vec2& p : {a, b}) {
        const float dy = py - p.y;
        if (dy * dy < e * e) {
          const float xs = std::sqrt(e * e - dy * dy);
          lo = std::min(lo, p.x - xs);
          hi = std::max(hi, p.x + xs);
        }
      }
      // Along: t = u.x * px + (u.y * (py - a.y) - u.x * a.x); across: v likewise.
      const float bt = u.y * (py - a.y) - u.x * a.x, bn = v.y * (py - a.y) - v.x * a.x;
      const Span st = AtLeast(u.x, bt, 0), se = AtLeast(-u.x, -bt, -len), sn = Within(v.x, bn, e);
      const float blo = std::max({st.lo, se.lo, sn.lo}), bhi = std::min({st.hi, se.hi, sn.hi});
      if (blo <= bhi) {
        lo = std::min(lo, blo);
        hi = std::max(hi, bhi);
      }
      int xa, xb;
      if (!(lo <= hi) || !Columns({lo, hi}, w_, xa, xb)) continue;
      xa = std::max(xa, box.x0);
      xb = std::min(xb, box.x1);
      float* m = &mask_[static_cast<size_t>(y - box.y0) * maskStride_];
      for (int x = xa; x <= xb; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float t = u.x * px + bt, across = v.x * px + bn;
        float dist, ends = 1;
        if (flatStart) ends *= Clamp01(t + kH);
        if (flatEnd) ends *= Clamp01(len - t + kH);
        if ((flatStart && t < 0) || (flatEnd && t > len)) {
          dist = std::fabs(across);
        } else {
          const float tc = std::clamp(t, 0.0f, len);
          const float ex = px - (a.x + u.x * tc), ey = py - (a.y + u.y * tc);
          dist = std::sqrt(ex * ex + ey * ey);
        }
        const float cov = Clamp01(hw + kH - dist) * ends;
        float& cell = m[x - box.x0];
        if (cov > cell) cell = cov;
      }
    }
  }
  if (blend == BlendMode::Additive)
    BlendMask<true>(box, color);
  else
    BlendMask<false>(box, color);
}

// ---------------- coverage images (text) ----------------

void SoftRaster::Coverage(const uint8_t* alpha, int srcW, int srcH, int pitch, Vec2 origin, Vec2 size,
                          float angleDeg, Vec2 pivot, Color color, BlendMode blend) {
  if (!alpha || srcW <= 0 || srcH <= 0 || color.a <= 0 || !(size.x > 0 && size.y > 0)) return;
  if (blend == BlendMode::Additive)
    BlendCoverage<true>(alpha, srcW, srcH, pitch, origin, size, angleDeg, pivot, color);
  else
    BlendCoverage<false>(alpha, srcW, srcH, pitch, origin, size, angleDeg, pivot, color);
}

template <bool kAdd>
void SoftRaster::BlendCoverage(const uint8_t* alpha, int srcW, int srcH, int pitch, Vec2 origin, Vec2 size,
                               float angleDeg, Vec2 pivot, Color color) {
  const uint32_t rgb = Rgb(color);
  const uint32_t weight = Weight(color.a);
  const bool straight = std::fabs(angleDeg) < 1e-3f && std::fabs(size.x - static_cast<float>(srcW)) < 1e-3f &&
                        std::fabs(size.y - static_cast<float>(srcH)) < 1e-3f;
  if (straight) {
    const int ox = static_cast<int>(std::lround(origin.x)), oy = static_cast<int>(std::lround(origin.y));
    Box box;
    if (!ClipBox(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(ox + srcW - 1),
                 static_cast<float>(oy + srcH - 1), box))
      return;
    for (int y = box.y0; y <= box.y1; ++y) {
      const uint8_t* src = alpha + static_cast<size_t>(y - oy) * pitch - ox;
      uint32_t* row = &px_[static_cast<size_t>(y) * w_];
      for (int x = box.x0; x <= box.x1; ++x) {
        const uint32_t cv = src[x];
        if (cv) Put<kAdd>(row + x, rgb, (cv * weight + 127) / 255);
      }
    }
    return;
  }
  // Turned or stretched: each pixel samples the image through the inverse map, bilinearly.
  const float ang = angleDeg * eng::kDeg2Rad, cs = std::cos(ang), sn = std::sin(ang);
  auto toScreen = [&](Vec2 q) {  // unturned layout -> screen (clockwise on screen, y down)
    const Vec2 d = q - pivot;
    return Vec2{pivot.x + d.x * cs - d.y * sn, pivot.y + d.x * sn + d.y * cs};
  };
  const Vec2 corners[4] = {toScreen(origin), toScreen(origin + Vec2{size.x, 0}), toScreen(origin + size),
                           toScreen(origin + Vec2{0, size.y})};
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Box box;
  if (!ClipBox(x0 - 1, y0 - 1, x1 + 1, y1 + 1, box)) return;
  const float sx = static_cast<float>(srcW) / size.x, sy = static_cast<float>(srcH) / size.y;
  auto texel = [&](int tx, int ty) -> float {
    if (tx < 0 || ty < 0 || tx >= srcW || ty >= srcH) return 0;
    return alpha[static_cast<size_t>(ty) * pitch + tx];
  };
  for (int y = box.y0; y <= box.y1; ++y) {
    uint32_t* row = &px_[static_cast<size_t>(y) * w_];
    const float py = static_cast<float>(y) + 0.5f - pivot.y;
    for (int x = box.x0; x <= box.x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f - pivot.x;
      // Back through the turn, then into image texels (centres at half steps).
      const float qx = pivot.x + px * cs + py * sn - origin.x, qy = pivot.y - px * sn + py * cs - origin.y;
      const float u = qx * sx - 0.5f, v = qy * sy - 0.5f;
      if (u < -1 || v < -1 || u > static_cast<float>(srcW) || v > static_cast<float>(srcH)) continue;
      const float fu = std::floor(u), fv = std::floor(v);
      const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
      const float tu = u - fu, tv = v - fv;
      const float top = texel(iu, iv) + (texel(iu + 1, iv) - texel(iu, iv)) * tu;
      const float bottom = texel(iu, iv + 1) + (texel(iu + 1, iv + 1) - texel(iu, iv + 1)) * tu;
      const float cv = top + (bottom - top) * tv;
      if (cv > 0.5f) Put<kAdd>(row + x, rgb, static_cast<uint32_t>(cv * static_cast<float>(weight) / 255.0f + 0.5f));
    }
  }
}

}  // namespace ringsip::sdl
