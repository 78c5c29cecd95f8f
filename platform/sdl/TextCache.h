#pragma once
// Text through SDL2_ttf with a texture cache, so a frame rasterises no text that did not change.
//
// Each line of a text ("\n" splits lines) is rendered once in white at the output pixel size and
// kept as a texture, keyed by (line, pixel size, face); colour and alpha are applied when it is
// drawn. The least recently drawn textures are dropped when the cache is full. All text uses
// "WenQuanYi Micro Hei" (Latin, CJK and Hangul), except strings made only of digits and number
// punctuation, which use "DejaVu Sans" when it is installed (its digits have equal widths, so
// count-ups do not wobble). Fonts are found through fontconfig.
//
// For the CPU drawing path the cache can keep each line as 8-bit coverage in memory instead of a
// texture (SetKeepCoverage): it is then the path's text source (platform/soft/TextSource.h), which
// lays lines out exactly as Draw does. Draw still works in that mode: a line gets its texture the
// first time Draw needs it.
//
// Without any font, one line is logged, Draw draws nothing and Measure estimates.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/soft/TextSource.h"

typedef struct _TTF_Font TTF_Font;

namespace ringsip::sdl {

struct FontMatch {
  std::string file;   // empty when fontconfig found nothing
  int index = 0;      // face index inside a collection (.ttc)
  std::string family;
  bool exact = false;  // the asked-for family itself, not a substitute
};
// The best font file for `family` as fontconfig sees it.
FontMatch FindFont(const char* family);
// Starts looking up kTextFamily and kDigitFamily on a helper thread (reading fontconfig's
// configuration takes a while); FindFont of either then waits for that answer instead of asking
// again. Start-up calls it first thing, so the lookup runs while the window opens.
void PrefetchFonts();

inline constexpr const char* kTextFamily = "WenQuanYi Micro Hei";
inline constexpr const char* kDigitFamily = "DejaVu Sans";

class TextCache final : public soft::TextSource {
 public:
  struct Options {
    std::string fontFile;       // empty: kTextFamily through fontconfig
    int fontIndex = 0;
    std::string digitFontFile;  // empty: kDigitFamily through fontconfig; "-": no digit face
    int digitFontIndex = 0;
    size_t capacity = 512;      // textures kept
  };

  TextCache(SDL_Renderer* renderer, Options options);
  explicit TextCache(SDL_Renderer* renderer) : TextCache(renderer, Options{}) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool hasFont() const { return faces_[0].usable; }
  int fileOpens() const { return fileOpens_; }  // times a font file was opened
  size_t openSizes() const { return faces_[0].sizes.size() + faces_[1].sizes.size(); }
  const std::string& fontFile() const { return faces_[0].file; }

  // Output pixels per virtual pixel (the letter-box scale); text is rendered at that density.
  void SetOutputScale(float scale);

  // Draws `text` of `sizePx` (virtual pixels, the font's em size) in `color`. `anchor` is in
  // virtual pixels: its x is the left edge (align -1), centre (0) or right edge (1) of each line,
  // its y the vertical centre of the block of lines. `angleDeg` turns the block clockwise on
  // screen about the anchor. Returns false when nothing could be drawn.
  bool Draw(std::string_view text, float sizePx, eng::Color color, eng::Vec2 anchor, int align, float angleDeg,
            eng::BlendMode blend = eng::BlendMode::Alpha);

  // Keeps lines as coverage from now on (on) or as textures (off, the default); a change empties
  // the cache.
  void SetKeepCoverage(bool on);
  bool keepsCoverage() const { return keepCoverage_; }

  // The text source of the CPU drawing path, in output pixels; Cover needs SetKeepCoverage(true).
  bool PickFace(std::string_view text, int px, soft::TextFace& out) override;
  float Width(std::string_view line, int px, int face) override;
  soft::LineCoverage Cover(std::string_view line, int px, int face) override;

  // Width of the widest line and height of the block, in virtual pixels, for layout. Measured at
  // the virtual size, so it does not depend on the window.
  eng::Vec2 Measure(std::string_view text, float sizePx);

  int renders() const { return renders_; }      // lines rasterised so far
  int evictions() const { return evictions_; }  // textures dropped to make room
  size_t cached() const { return lru_.count; }
  // Drops every texture (the next draws render again).
  void Clear();

 private:
  struct Face {
    std::string file;
    int index = 0;
    bool usable = false;
    // The file mapped into memory once; every size opens the font from there (one open of the
    // file, its pages shared by all sizes and read only where glyphs are).
    const void* map = nullptr;
    size_t mapSize = 0;
    // The sizes open, at most kOpenSizes (a text whose size is animated asks for a new one every
    // frame; each open size keeps a FreeType size and glyph cache): the least recently asked for
    // is closed to make room.
    struct Size {
      int px;
      TTF_Font* font;
      uint64_t used;
    };
    std::vector<Size> sizes;
  };
  static constexpr size_t kOpenSizes = 16;
  uint64_t fontUses_ = 0;
  // Maps the face's file and checks that it opens; false when it does not.
  bool MapFace(Face& f);
  static TTF_Font* OpenSize(const Face& f, int px);
  struct Entry {
    std::string text;
    uint64_t hash = 0;
    int px = 0;
    int face = 0;
    SDL_Texture* tex = nullptr;
    std::vector<uint8_t> cover;  // kept-coverage mode: w * h bytes
    int w = 0, h = 0;
    int prev = -1, next = -1;
  };
  struct Lru {
    int head = -1, tail = -1;
    size_t count = 0;
  };
  // The slot of each cached line by its hash: open addressing in a table made once, at least twice
  // the capacity, so that caching a new line never allocates.
  class LineIndex {
   public:
    void Reset(size_t entries);
    int Find(uint64_t hash) const;  // -1 when absent
    void Put(uint64_t hash, int slot);
    void Erase(uint64_t hash);
    void Clear();

   private:
    struct Cell {
      uint64_t hash = 0;
      int slot = -1;  // -1: empty
    };
    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash ^ (hash >> 29)) & mask_; }
    std::vector<Cell> cells_;
    size_t mask_ = 0;
  };

  TTF_Font* FontFor(int face, int px);
  int FaceFor(std::string_view text) const;
  Entry* Line(std::string_view line, int px, int face);
  static bool Ready(const Entry& e) { return e.tex || !e.cover.empty(); }
  bool MakeTexture(Entry& e);
  void Unlink(int i);
  void PushFront(int i);
  void Release(Entry& e);
  void TakeRoom(int slot, size_t need);

  SDL_Renderer* r_;
  Face faces_[2];
  float scale_ = 1;
  size_t capacity_;
  std::vector<Entry> entries_;
  size_t used_ = 0;  // slots of entries_ that hold a line
  // What a kept-coverage slot holds from the start: a label's text, and the coverage of a line of
  // about 130 x 60 pixels.
  static constexpr size_t kTextReserve = 48;
  static constexpr size_t kCoverReserve = 8 * 1024;
  static constexpr size_t kLargeSlots = 8;
  static constexpr size_t kLargeCoverReserve = 96 * 1024;
  LineIndex index_;
  Lru lru_;
  std::string scratch_;
  int renders_ = 0;
  int evictions_ = 0;
  bool ttfUp_ = false;
  int fileOpens_ = 0;
  bool keepCoverage_ = false;
};

}  // namespace ringsip::sdl
