/*
 * Turns the state of a play field into text, and that text into a 64-bit number. Describe walks
 * the field part by part through a Writer, and its `whole` flag chooses between the complete form
 * and the run form, so the two are not comparable with each other. DigestRunPlay writes into one
 * shared buffer, while the other entry points build a string of their own. FirstDifference takes
 * two such texts and finds where they part.
 */
#include "scene/PlayDigest.h"

#include <cstdio>
#include <string_view>

#include "scene/PlayFieldBuilder.h"
#include "core/UserInfo.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"

namespace ringsip {
namespace {

// Holds the target string by reference, so the string must outlive the writer. The value methods
// add no separator of their own; callers put one in with Key or S.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  Writer& Key(const char* k) {
    out_ += ' ';
    out_ += k;
    out_ += '=';
    return *this;
  }
  // Widening float to double is exact and %a rounds nothing, so floats one bit apart still give
  // different text.
  Writer& F(float v) {
    char b[40];
    std::snprintf(b, sizeof b, "%a", static_cast<double>(v));
    out_ += b;
    return *this;
  }
  Writer& D(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%a", v);
    out_ += b;
    return *this;
  }
  Writer& I(long long v) {
    out_ += std::to_string(v);
    return *this;
  }
  Writer& U(uint64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    out_ += b;
    return *this;
  }
  Writer& B(bool v) {
    out_ += v ? '1' : '0';
    return *this;
  }
  Writer& S(std::string_view s) {
    out_ += s;
    return *this;
  }
  // The break goes before the part's name, so the text has neither a blank first line nor a
  // trailing newline.
  void Line(const char* part) {
    if (!out_.empty()) out_ += '\n';
    out_ += part;
  }

 private:
  std::string& out_;
};

}  // namespace

namespace {

void Describe(const PlayField& f, bool whole, std::string& out) {
  // Only the contents go; the shared buffer relies on keeping its reserved capacity here.
  out.clear();
  Writer w(out);

  if (whole) {
    w.Line("time");
    w.Key("frame").I(eng::Time::frameCount).Key("t").D(eng::Time::time);

    w.Line("profile");
    if (const UserInfo* u = UserInfo::Manager) {
      w.Key("stage").I(u->NowStage).Key("max").I(u->MaxStage).Key("gem").I(u->GemCount).Key("coin").I(u->CashCount);
      w.Key("jackpot").I(u->JackpotFlag).Key("avatar").I(u->MineObjectID).Key("items");
      // The comma after each count keeps neighbours apart: 1 then 23 gives "1,23,", while 12 then
      // 3 gives "12,3,".
      for (int n : u->ItemArray) w.I(n).S(",");
    }
  }

  // The part's name is written even when its object is null, so later lines keep their place.
  w.Line("player");
  if (const Player* p = f.player) {
    w.Key("status").I(static_cast<int>(p->Status())).Key("len").F(p->LineLength).Key("full").B(p->LineLongFinished);
    w.Key("pressed").B(p->BtnPressed).Key("wait").B(p->BtnInit).Key("speed").F(p->LineSpeed).Key("angle").F(p->AngleSpeed);
    if (const PlayerColGroup* g = p->ColGroup) {
      w.Key("straw").B(g->IsShown()).Key("fill").F(g->StrawLength).Key("ok").B(g->StrawOK).Key("hit").B(g->IsHitBlocked());
      for (const PlayerCol* c : g->ColList)
        if (c) w.Key("seg").B(c->bShow).S(":").F(c->Pos().y).S(":").F(c->Length());
    }
  }

  w.Line("stage");
  if (const StageMgr* s = f.stageMgr) {
    w.Key("level").I(s->NowLevel()).Key("line").I(s->NowRollLine).Key("die").I(s->DieCount);
    for (const RollObject* r : f.rings) {
      if (!r) continue;
      // A ring the stage does not use keeps what an earlier stage left in it: not play.
      if (!whole && !r->gameObject().activeSelf()) {
        // A bare 0 holds the ring's place, so the rings after it keep their position in the line.
        w.Key("ring").B(false);
        continue;
      }
      w.Key("ring").B(r->gameObject().activeSelf()).S(":").F(r->AngleSpan()).S(":").F(r->Radius());
    }
  }

  for (size_t k = 0; k < f.arcs.size(); ++k) {
    w.Line("arcs");
    w.Key("line").I(static_cast<long long>(k));
    for (const Enemy* e : f.arcs[k]) {
      // An arc object the stage did not create keeps what an earlier stage left in it: not play.
      if (!e || (!whole && !e->m_bCreate)) continue;
      // Four flags run together: an active, created arc with the other two clear reads "e=1100".
      w.Key("e").B(e->gameObject().activeSelf()).B(e->m_bCreate).B(e->bStopFlag).B(e->Direction);
      w.S(":").F(e->yangle).S(":").F(e->m_fSpeed).S(":").F(e->m_targetSpeed).S(":").B(e->m_bSpeedFadeIn);
      w.B(e->m_bSpeedFadeOut).S(":").F(e->m_updateTimeDir).S(":").F(e->m_updateTimeSpeed).S(":").I(e->SpeedStep);
      if (e->myChart) w.S(":").F(e->myChart->startAngle).S(":").F(e->myChart->angleSpan);
    }
  }

  w.Line("pickups");
  if (f.items) {
    w.Key("turn").F(f.items->transform().localRotation).Key("on").B(f.items->enabled()).Key("shown");
    // One digit per pickup in list order; a null entry counts as 0, so a digit's position is the
    // pickup's index.
    for (const StageItem* i : f.pickups) w.B(i && i->gameObject().activeSelf());
  }

  if (whole) {
    w.Line("rewards");
    if (const CollectionMgr* c = f.collection) {
      w.Key("collected").I(static_cast<long long>(c->SaveResList.size()));
      w.Key("now").S(c->NowCollection ? c->NowCollection->gameObject().name : std::string("-"));
    }
    if (f.outdoor) {
      w.Key("decorations");
      for (const eng::GameObject* d : f.outdoor->ObjList) w.B(d && d->activeSelf());
    }
  }

  w.Line("random");
  // A differing number of random draws shows up here even while everything visible still agrees.
  for (uint64_t v : eng::Random::Play().State()) w.Key("s").U(v);
}

// The text a run's fingerprint is taken from, written at the clear: made with room for the busiest
// stage when the program starts, so that the clear's frame does not allocate.
std::string& RunPlayText() {
  static std::string text = [] {
    std::string t;
    t.reserve(64 * 1024);
    return t;
  }();
  return text;
}
// Initialising this constant calls RunPlayText for its side effect, which makes the buffer.
[[maybe_unused]] const bool kRunPlayTextMade = (RunPlayText(), true);

}  // namespace

std::string DescribePlay(const PlayField& f) {
  std::string out;
  Describe(f, true, out);
  return out;
}

std::string DescribeRunPlay(const PlayField& f) {
  std::string out;
  Describe(f, false, out);
  return out;
}

// Overwrites the shared buffer on each call, so two threads must not run it at once.
uint64_t DigestRunPlay(const PlayField& field) {
  std::string& text = RunPlayText();
  Describe(field, false, text);
  return DigestText(text);
}

uint64_t DigestText(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  // Reading bytes as unsigned keeps those above 127 from sign-extending into the upper bits of the
  // hash.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t DigestPlay(const PlayField& field) { return DigestText(DescribePlay(field)); }

// Walks both texts in step. For "a\nb" and "a\nc" the first lines match, both offsets move to 2,
// and the result is "b | c".
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  size_t a = 0, b = 0;
  while (a < expected.size() || b < actual.size()) {
    auto line = [](const std::string& s, size_t at, size_t& end) {
      // A text that has run out yields empty lines, so extra lines in the longer one are still
      // reported.
      if (at >= s.size()) {
        end = s.size();
        return std::string_view{};
      }
      end = std::min(s.find('\n', at), s.size());
      return std::string_view(s.data() + at, end - at);
    };
    size_t ea = 0, eb = 0;
    const std::string_view la = line(expected, a, ea), lb = line(actual, b, eb);
    if (la != lb) return std::string(la) + " | " + std::string(lb);
    // Steps over the newline; after the last line this lands past the end, which the loop test and
    // the lambda both accept.
    a = ea + 1;
    b = eb + 1;
  }
  return {};
}

}  // namespace ringsip
