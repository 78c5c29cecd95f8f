/*
 * Finds the text and digit fonts, renders lines of text through SDL_ttf and keeps each result, so
 * that a line asked for again costs a hash lookup. Draw and Cover both go through Line, which
 * finds a line in its slot or renders it with a font from FontFor. A slot holds either a texture
 * or 8-bit coverage, as SetKeepCoverage chooses, and Draw can build a texture from coverage when
 * it needs one. The slots, the hash index and the order of use name lines by slot number, so a
 * change to one has to be carried to the others.
 */
#include "platform/sdl/TextCache.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>

#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "platform/common/TextFaces.h"

namespace ringsip::sdl {

namespace {

// FNV-1a over the bytes, then the size and face are mixed in, so the same words at another size or
// in the other face get a slot of their own. Different lines can still share a hash, which is why
// Line compares the text as well.
uint64_t Hash(std::string_view s, int px, int face) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : s) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  h ^= static_cast<uint64_t>(px) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(face + 1) << 56;
  return h;
}

}  // namespace

namespace {
// Fontconfig answers with the nearest font it has, even for a family that is not installed. So
// `exact` is worked out here by comparing names, and callers use it to tell a real match from a
// substitute.
FontMatch LookUpFont(const char* family) {
  FontMatch out;
  if (!FcInit()) return out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return out;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    out.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  FcChar8* fam = nullptr;
  // A font can carry several family names, for example in different languages. The first is the
  // one reported, but a match with any of them, ignoring case, counts as exact. The strings belong
  // to `match`, so they are copied before it is destroyed.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    if (i == 0) out.family = reinterpret_cast<const char*>(fam);
    if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) out.exact = true;
  }
  FcPatternDestroy(match);
  return out;
}

// The answers of PrefetchFonts, kept for the program's life (installed fonts do not move).
struct Prefetched {
  FontMatch text, digits;
};
// Guards both the future and the stored answers.
std::mutex g_prefetchLock;
std::future<Prefetched> g_prefetch;
std::optional<Prefetched> g_prefetched;
}  // namespace

// Starts both lookups on another thread so that start-up can go on meanwhile. A second call does
// nothing, whether the first lookups are still running or already collected.
void PrefetchFonts() {
  std::lock_guard<std::mutex> hold(g_prefetchLock);
  if (g_prefetch.valid() || g_prefetched) return;
  g_prefetch = std::async(std::launch::async, [] { return Prefetched{LookUpFont(kTextFamily), LookUpFont(kDigitFamily)}; });
}

// Waits for a prefetch still running, then answers from it. A family that was not prefetched, or a
// call with no prefetch before it, is looked up on the spot.
FontMatch FindFont(const char* family) {
  {
    std::lock_guard<std::mutex> hold(g_prefetchLock);
    // get() leaves the future invalid, so this happens once and later calls read the stored copy.
    if (g_prefetch.valid()) g_prefetched = g_prefetch.get();
    if (g_prefetched && std::strcmp(family, kTextFamily) == 0) return g_prefetched->text;
    if (g_prefetched && std::strcmp(family, kDigitFamily) == 0) return g_prefetched->digits;
  }
  return LookUpFont(family);
}

// At least 8 slots are kept whatever the options ask for.
TextCache::TextCache(SDL_Renderer* renderer, Options options) : r_(renderer), capacity_(std::max<size_t>(8, options.capacity)) {
  entries_.reserve(capacity_);
  index_.Reset(capacity_);
  for (Face& f : faces_) f.sizes.reserve(256);  // a size first asked for in play adds no block
  scratch_.reserve(256);
  for (Face& f : faces_) f.sizes.reserve(kOpenSizes);
  ttfUp_ = TTF_Init() == 0;  // counted: every successful call is matched by TTF_Quit

  Face& main = faces_[0];
  if (!options.fontFile.empty()) {
    main.file = options.fontFile;
    main.index = options.fontIndex;
  } else {
    FontMatch m = FindFont(kTextFamily);
    main.file = m.file;
    main.index = m.index;
    // The text face accepts a substitute, with a warning, since some text is better than none.
    if (!m.file.empty() && !m.exact)
      eng::Log::Warning("ringsip: font \"" + std::string(kTextFamily) + "\" not found, using \"" + m.family +
                        "\" (some characters may not show)");
  }
  // Checked once so that a broken file is reported at start-up, not in the middle of play.
  main.usable = ttfUp_ && !main.file.empty() && MapFace(main);
  if (!main.usable) {
    eng::Log::Warning("ringsip: no usable font (" + (main.file.empty() ? std::string("none found") : main.file) +
                      "); text is not drawn (install fonts-wqy-microhei)");
    return;
  }

  Face& digits = faces_[1];
  // A digit file of "-" turns the digit face off, and numbers then use the text face.
  if (options.digitFontFile == "-") return;
  if (!options.digitFontFile.empty()) {
    digits.file = options.digitFontFile;
    digits.index = options.digitFontIndex;
  } else {
    FontMatch m = FindFont(kDigitFamily);
    // Unlike the text face, the digit face takes no substitute: without an exact match its file
    // stays empty and FaceFor sends numbers to the text face.
    if (m.exact) {
      digits.file = m.file;
      digits.index = m.index;
    }
  }
  if (!digits.file.empty()) digits.usable = MapFace(digits);
}

// Maps the whole font file once; every size is then opened from that memory without touching the
// file again. On failure the face is left with no mapping.
bool TextCache::MapFace(Face& f) {
  eng::StartupPart part("fonts");
  const int fd = ::open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ++fileOpens_;
  struct stat st {};
  void* map = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  // The mapping outlives the closed descriptor. Both fields must be set before the probe, because
  // OpenSize reads them.
  f.map = map;
  f.mapSize = static_cast<size_t>(st.st_size);
  // Opening one size shows that SDL_ttf can read the file and that it has a face at this index.
  TTF_Font* probe = OpenSize(f, 16);
  if (probe) {
    TTF_CloseFont(probe);
    return true;
  }
  ::munmap(const_cast<void*>(f.map), f.mapSize);
  f.map = nullptr;
  f.mapSize = 0;
  return false;
}

// The font reads straight from the mapping, which must therefore stay in place until the font is
// closed. The argument 1 hands the stream over to the font, which closes it.
TTF_Font* TextCache::OpenSize(const Face& f, int px) {
  if (!f.map) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(f.map, static_cast<int>(f.mapSize));
  return rw ? TTF_OpenFontIndexRW(rw, 1, px, f.index) : nullptr;
}

// The order matters: fonts read from the mappings, so they are closed before munmap, and TTF_Quit
// comes after the last of them. Textures belong to the renderer, so it must still exist here if
// any are held.
TextCache::~TextCache() {
  Clear();
  for (Face& f : faces_) {
    for (Face::Size& s : f.sizes) TTF_CloseFont(s.font);
    if (f.map) ::munmap(const_cast<void*>(f.map), f.mapSize);
  }
  if (ttfUp_) TTF_Quit();
}

// The lower limit keeps a zero or negative scale from reaching the pixel sizes Draw works out.
void TextCache::SetOutputScale(float scale) { scale_ = std::clamp(scale, 0.05f, 16.0f); }

// Returns the open font of this size, opening it when needed. The pointer is good until a later
// call closes that size to make room, so use it at once and do not store it.
TTF_Font* TextCache::FontFor(int face, int px) {
  Face& f = faces_[face];
  if (!f.usable) return nullptr;
  ++fontUses_;
  for (Face::Size& s : f.sizes)
    if (s.px == px) {
      s.used = fontUses_;
      return s.font;
    }
  eng::StartupPart part("fonts");
  TTF_Font* font = OpenSize(f, px);
  if (!font) {
    eng::Log::Warning("ringsip: cannot open font " + f.file + ": " + TTF_GetError());
    // The whole face is given up, so the failure is logged once and not tried again every frame.
    // If it was the digit face, FaceFor turns to the text face from then on.
    f.usable = false;
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // With all places taken, the size unused for longest is closed and its place overwritten.
  if (f.sizes.size() >= kOpenSizes) {
    auto oldest = std::min_element(f.sizes.begin(), f.sizes.end(),
                                   [](const Face::Size& a, const Face::Size& b) { return a.used < b.used; });
    TTF_CloseFont(oldest->font);
    *oldest = Face::Size{px, font, fontUses_};
  } else {
    f.sizes.push_back(Face::Size{px, font, fontUses_});
  }
  return font;
}

int TextCache::FaceFor(std::string_view text) const {
  return faces_[1].usable && common::IsNumberText(text) ? common::kDigitFace : common::kTextFace;
}

// Takes a slot out of the order of use, a list linked by slot numbers with -1 at both ends. The
// slot must be in the list: for one that is not, both links are -1 and the head and tail would be
// lost.
void TextCache::Unlink(int i) {
  Entry& e = entries_[i];
  if (e.prev >= 0) entries_[e.prev].next = e.next; else lru_.head = e.next;
  if (e.next >= 0) entries_[e.next].prev = e.prev; else lru_.tail = e.prev;
  e.prev = e.next = -1;
  --lru_.count;
}

// The head is the most recently used line and the tail the next to be evicted. The slot must not
// be linked already.
void TextCache::PushFront(int i) {
  Entry& e = entries_[i];
  e.prev = -1;
  e.next = lru_.head;
  if (lru_.head >= 0) entries_[lru_.head].prev = i;
  lru_.head = i;
  if (lru_.tail < 0) lru_.tail = i;
  ++lru_.count;
}

// Frees the picture only. The hash in the index and the links in the order are left for the caller
// to deal with.
void TextCache::Release(Entry& e) {
  if (e.tex) SDL_DestroyTexture(e.tex);
  e.tex = nullptr;
  e.cover.clear();  // keeps its storage for the next line in this slot
  e.w = e.h = 0;
}

// A line larger than its slot's storage takes the storage of the least recently used line that has
// enough (that line is dropped, its slot left empty at its place in the order), so that a large new
// line in play finds room without allocating once the cache holds one as large.
void TextCache::TakeRoom(int slot, size_t need) {
  // Slots not used yet first (the last ones were made large).
  for (size_t i = entries_.size(); i-- > used_;) {
    if (entries_[i].cover.capacity() < need) continue;
    std::swap(entries_[i].cover, entries_[static_cast<size_t>(slot)].cover);
    return;
  }
  // From the oldest line towards the newest. If none has enough room, the slot's storage is left
  // alone and the resize in Line allocates.
  for (int i = lru_.tail; i >= 0; i = entries_[static_cast<size_t>(i)].prev) {
    Entry& o = entries_[static_cast<size_t>(i)];
    if (i == slot || o.cover.capacity() < need) continue;
    // A size of 0 marks a slot that holds no line. The hash has to go first, or a later search
    // would find the emptied slot.
    if (o.px > 0) index_.Erase(o.hash);
    Release(o);
    o.px = 0;
    std::swap(o.cover, entries_[static_cast<size_t>(slot)].cover);
    return;
  }
}

void TextCache::SetKeepCoverage(bool on) {
  if (on == keepCoverage_) return;
  // Clear still sees the old mode here. Turning coverage on drops the texture slots entirely;
  // turning it off keeps the slots, which Line then fills again from the first.
  Clear();
  keepCoverage_ = on;
  if (!on) return;
  // Every slot with room for a line of the usual size, made now: a new line during play finds its
  // storage ready.
  entries_.resize(capacity_);
  // The large slots are the last ones: with 8 slots and 2 large, slots 6 and 7. Line hands slots
  // out from the front and TakeRoom searches from the back, so the large ones stay free longest.
  for (size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].text.reserve(kTextReserve);
    // A few of them large, for the large lines of the titles and banners.
    entries_[i].cover.reserve(i + kLargeSlots >= entries_.size() ? kLargeCoverReserve : kCoverReserve);
  }
}

// A texture of white text from kept coverage, the first time Draw needs one in that mode.
bool TextCache::MakeTexture(Entry& e) {
  if (e.tex) return true;
  if (e.cover.empty() || e.w <= 0 || e.h <= 0) return false;
  e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.w, e.h);
  if (!e.tex) return false;
  std::vector<Uint32> argb(e.cover.size());
  // Coverage becomes alpha over white: 0x80 gives 0x80FFFFFF. White lets the colour modulation in
  // Draw give any tint from one texture.
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = (static_cast<Uint32>(e.cover[i]) << 24) | 0xFFFFFFu;
  SDL_UpdateTexture(e.tex, nullptr, argb.data(), e.w * 4);
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
  return true;
}

void TextCache::Clear() {
  for (Entry& e : entries_) {
    Release(e);
    e.prev = e.next = -1;
  }
  // Kept-coverage slots keep their storage for the lines to come.
  if (!keepCoverage_) entries_.clear();
  // Kept slots still carry their old text and size, but with the index emptied nothing finds them,
  // and Line overwrites those fields when it hands a slot out.
  used_ = 0;
  index_.Clear();
  lru_ = {};
}

// The table is a power of two, so that the mask can wrap positions, and at least twice the
// entries: 100 entries give 256 cells. At most half full, it has an empty cell to end every
// search.
void TextCache::LineIndex::Reset(size_t entries) {
  size_t n = 16;
  while (n < entries * 2) n *= 2;
  cells_.assign(n, Cell{});
  mask_ = n - 1;
}

void TextCache::LineIndex::Clear() { std::fill(cells_.begin(), cells_.end(), Cell{}); }

// Walks from the hash's home cell until it meets the hash or an empty cell. A hit says only that
// the hashes agree; the caller checks the line itself.
int TextCache::LineIndex::Find(uint64_t hash) const {
  for (size_t i = Home(hash);; i = (i + 1) & mask_) {
    const Cell& c = cells_[i];
    if (c.slot < 0) return -1;
    if (c.hash == hash) return c.slot;
  }
}

// A hash already present has its slot replaced, so no hash appears twice.
void TextCache::LineIndex::Put(uint64_t hash, int slot) {
  for (size_t i = Home(hash);; i = (i + 1) & mask_) {
    Cell& c = cells_[i];
    if (c.slot < 0 || c.hash == hash) {
      c = Cell{hash, slot};
      return;
    }
  }
}

// Removes the hash and moves later cells of the same run back, so that no search stops short.
void TextCache::LineIndex::Erase(uint64_t hash) {
  size_t i = Home(hash);
  for (;; i = (i + 1) & mask_) {
    if (cells_[i].slot < 0) return;
    if (cells_[i].hash == hash) break;
  }
  // For example, with the hole at 5, a cell at 6 whose home is 5 moves into it and the hole
  // becomes 6. A cell at 7 whose home is 7 stays, because a search for it starts past the hole. An
  // empty cell ends the run.
  for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
    if (cells_[j].slot < 0) break;
    const size_t home = Home(cells_[j].hash);
    // Cell j may fill the hole at i when its home does not lie in (i, j] (cyclically).
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    cells_[i] = cells_[j];
    i = j;
  }
  cells_[i] = Cell{};
}

// Returns the line's slot, rendering the line first if it is not cached, and makes it the most
// recently used. Null means there is no font or nothing to show. A later call may reuse the slot,
// so the pointer should not be kept.
TextCache::Entry* TextCache::Line(std::string_view line, int px, int face) {
  const uint64_t h = Hash(line, px, face);
  int slot = -1;
  if (const int found = index_.Find(h); found >= 0) {
    Entry& e = entries_[found];
    if (e.px == px && e.face == face && e.text == line) {
      Unlink(found);
      PushFront(found);
      return Ready(e) ? &e : nullptr;
    }
    // A hash collision: the slot is taken over by the new line.
    slot = found;
    Unlink(slot);
    index_.Erase(h);
    Release(entries_[slot]);
  }
  TTF_Font* font = FontFor(face, px);
  if (!font) return nullptr;
  if (slot < 0) {
    // Unused slots go first, then the least recently used line gives up its place. Texture mode
    // adds slots one by one, while coverage mode made them all beforehand.
    if (used_ < capacity_) {
      if (used_ == entries_.size()) entries_.emplace_back();
      slot = static_cast<int>(used_++);
    } else {
      slot = lru_.tail;
      Entry& old = entries_[slot];
      Unlink(slot);
      if (old.px > 0) index_.Erase(old.hash);  // a slot that gave its room away holds no line
      Release(old);
      ++evictions_;
    }
  }
  Entry& e = entries_[slot];
  e.text.assign(line);
  e.hash = h;
  e.px = px;
  e.face = face;
  // SDL_ttf needs a terminated string, which a view into a longer text is not.
  scratch_.assign(line);
  SDL_Surface* surf = TTF_RenderUTF8_Blended(font, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
  ++renders_;
  if (surf && keepCoverage_) {
    // The alpha of the white text is its coverage.
    SDL_Surface* argb = surf->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surf
                            : SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb && argb->w > 0 && argb->h > 0 && SDL_LockSurface(argb) == 0) {
      e.w = argb->w;
      e.h = argb->h;
      const size_t need = static_cast<size_t>(e.w) * e.h;
      // `slot` is outside the order of use at this point, so TakeRoom cannot pick it as the line
      // to drop.
      if (need > e.cover.capacity()) TakeRoom(slot, need);
      e.cover.resize(need);
      for (int y = 0; y < e.h; ++y) {
        // Surface rows may be padded, so they are stepped by pitch, while the coverage is packed
        // with exactly `w` bytes a row.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        uint8_t* out = e.cover.data() + static_cast<size_t>(y) * e.w;
        for (int x = 0; x < e.w; ++x) out[x] = static_cast<uint8_t>(row[x] >> 24);
      }
      SDL_UnlockSurface(argb);
    }
    if (argb && argb != surf) SDL_FreeSurface(argb);
    SDL_FreeSurface(surf);
  } else if (surf) {
    e.tex = SDL_CreateTextureFromSurface(r_, surf);
    e.w = surf->w;
    e.h = surf->h;
    SDL_FreeSurface(surf);
    if (e.tex) {
      SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
    }
  }
  // A line that renders to nothing stays cached as such, so it is not tried every frame.
  index_.Put(h, slot);
  PushFront(slot);
  return Ready(e) ? &e : nullptr;
}

// One face serves the whole text, so all its lines share the same spacing and height.
bool TextCache::PickFace(std::string_view text, int px, soft::TextFace& out) {
  const int face = FaceFor(text);
  TTF_Font* font = hasFont() ? FontFor(face, px) : nullptr;
  if (!font) return false;
  out = {face, static_cast<float>(TTF_FontLineSkip(font)), static_cast<float>(TTF_FontHeight(font))};
  return true;
}

float TextCache::Width(std::string_view line, int px, int face) {
  TTF_Font* font = hasFont() ? FontFor(face, px) : nullptr;
  if (!font || line.empty()) return 0;
  scratch_.assign(line);
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0;
}

// The result points into the slot's own storage, so it holds only until that slot is reused or the
// cache cleared. The last value is the row pitch, equal to the width because the rows are packed.
soft::LineCoverage TextCache::Cover(std::string_view line, int px, int face) {
  if (!keepCoverage_ || line.empty()) return {};
  const Entry* e = Line(line, px, face);
  if (!e || e->cover.empty()) return {};
  return {e->cover.data(), e->w, e->h, e->w};
}

bool TextCache::Draw(std::string_view text, float sizePx, eng::Color color, eng::Vec2 anchor, int align,
                     float angleDeg, eng::BlendMode blend) {
  if (!hasFont() || text.empty() || sizePx <= 0 || color.a <= 0) return false;
  const bool straight = std::fabs(angleDeg) < 1e-3f;
  // Channels are clamped and then rounded to the nearest step: 0.5 gives 127.5, which becomes 128.
  const Uint8 r = static_cast<Uint8>(std::lround(eng::Clamp01(color.r) * 255));
  const Uint8 g = static_cast<Uint8>(std::lround(eng::Clamp01(color.g) * 255));
  const Uint8 b = static_cast<Uint8>(std::lround(eng::Clamp01(color.b) * 255));
  const Uint8 a = static_cast<Uint8>(std::lround(eng::Clamp01(color.a) * 255));
  const int px = soft::TextPixels(sizePx, scale_);
  soft::TextFace face;
  if (!PickFace(text, px, face)) return false;
  return soft::LayOutLines(
      text, face, scale_, anchor, align, straight, [&](std::string_view line) { return Line(line, px, face.face); },
      [&](Entry& e, eng::Vec2 corner, eng::Vec2 size, eng::Vec2 pivot) {
        if (!e.tex && !MakeTexture(e)) return false;
        // Tint and blend mode are stored in the texture, which every use of the same line shares,
        // so they are set before each copy.
        SDL_SetTextureColorMod(e.tex, r, g, b);
        SDL_SetTextureAlphaMod(e.tex, a);
        SDL_SetTextureBlendMode(e.tex, blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        const SDL_FRect dst{corner.x, corner.y, size.x, size.y};
        if (straight)
          SDL_RenderCopyF(r_, e.tex, nullptr, &dst);
        else {
          // SDL takes the centre of rotation relative to the corner of `dst`, not in screen
          // coordinates.
          const SDL_FPoint centre{pivot.x, pivot.y};
          SDL_RenderCopyExF(r_, e.tex, nullptr, &dst, angleDeg, &centre, SDL_FLIP_NONE);
        }
        return true;
      });
}

// The estimate needs no font, so callers get a size to lay out with even when the text cannot be
// measured.
eng::Vec2 TextCache::Measure(std::string_view text, float sizePx) {
  eng::Vec2 size;
  return soft::MeasureText(*this, text, sizePx, size) ? size : soft::EstimateText(text, sizePx);
}

}  // namespace ringsip::sdl
