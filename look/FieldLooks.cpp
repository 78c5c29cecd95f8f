#include "look/FieldLooks.h"

#include <cmath>
#include <iterator>

#include "art/Pictures.h"
#include "kit/PictureBook.h"
#include "look/PlayFieldLook.h"
#include "stage/CollectionObj.h"
#include "stage/MineObject.h"
#include "stage/PlayField.h"
#include "stage/StageItem.h"

namespace ringsip {

using eng::Color;
using eng::GameObject;

void StandInLook::Emit(eng::DrawList& out) const {
  if (!visible) return;
  const eng::Vec2 scale = transform().lossyScale();
  // A disc stays round under uneven scaling by taking the mean of both axes: radius 0.4 at scale
  // (2, 1) is drawn as 0.6. Absolute values keep a mirrored object from shrinking or vanishing.
  const float r = radius * 0.5f * (std::fabs(scale.x) + std::fabs(scale.y));
  out.Circle(space, layer, transform().position().xy(), r, material ? material->color : color, outline,
             outline.a > 0 ? 0.06f : 0.0f);
}

// ---- pictures by what a thing gives or is ----

int RewardPicture(const CollectionObj& reward) {
  // Collectibles are told apart by ColID, letters and items by ObjIndex. A value outside the enum
  // drops through to -1.
  switch (reward.CollType) {
    case CollectionObj::eCollType::def: return kit::FindPicture(CollectPictureName(reward.ColID));
    case CollectionObj::eCollType::coin: return kit::FindPicture("coin");
    case CollectionObj::eCollType::star: return kit::FindPicture("reward_star");
    case CollectionObj::eCollType::jackpot: return kit::FindPicture(LetterPictureName(reward.ObjIndex));
    case CollectionObj::eCollType::item: return kit::FindPicture(ItemPictureName(reward.ObjIndex));
  }
  return -1;
}

int PickupPicture(const StageItem& pickup) {
  switch (pickup.ItemType) {
    case StageItem::stageItemType::gem: return kit::FindPicture("gem");
    case StageItem::stageItemType::coin: return kit::FindPicture("coin");
    case StageItem::stageItemType::item: return kit::FindPicture("gift");
    case StageItem::stageItemType::enemy: return kit::FindPicture("pickup_enemy");
  }
  return -1;
}

namespace {

// Returns the look already on the object, if any, and adds one only when there is none. This is
// what makes repeated dressing harmless.
template <class L>
L* LookOn(GameObject& o) {
  if (L* l = o.GetComponent<L>()) return l;
  return o.AddComponent<L>();
}

// Sets only these four fields; the caller sets motion such as bob, pulse or phase on the returned
// look.
PictureLook* Picture(GameObject& o, int picture, float size, int layer, Color tint = Color::White()) {
  auto* l = LookOn<PictureLook>(o);
  l->picture = picture;
  l->size = size;
  l->layer = layer;
  l->tint = tint;
  return l;
}

// What the dressing of one thing may need of the things dressed before it.
struct Dressing {
  // Lives for one pass of DressStandIns and is null until the first marker has been dressed.
  const GameObject* lastMarker = nullptr;
};

// ---- each thing: the colour of its stand-in and its finished look ----

void DressAvatar(GameObject& o, StandInLook& s, Dressing&) {
  auto* l = LookOn<AvatarLook>(o);
  l->avatar = o.GetComponent<MineObject>();
  // Avatar ids past the last picture start again from the first.
  l->picture = kit::FindPicture(AvatarPictureName(s.index % kAvatarPictureCount));
}

// An object without a StageItem is coloured like an enemy. The index is unused and only there to
// fit Recipe::colorOf.
Color PickupColor(const GameObject& o, int) {
  const StageItem* item = o.GetComponent<StageItem>();
  switch (item ? item->ItemType : StageItem::stageItemType::enemy) {
    case StageItem::stageItemType::gem: return Color::Hex(0x3DDCFF);
    case StageItem::stageItemType::coin: return Color::Hex(0xFFD23F);
    case StageItem::stageItemType::item: return Color::Hex(0x5EDC8A);
    case StageItem::stageItemType::enemy: break;
  }
  return Color::Hex(0xFF3B5C);
}

void DressPickup(GameObject& o, StandInLook& s, Dressing&) {
  const StageItem* p = o.GetComponent<StageItem>();
  if (!p) return;
  if (p->ItemType == StageItem::stageItemType::enemy) {
    // A red glow under the mine, so it reads on the dark field.
    auto* glow = LookOn<GlowLook>(o);
    glow->layer = looklayer::kPickup;
    glow->color = Color::Hex(0xFF3B5C, 0.05f);
    glow->radius = 1.2f;
    glow->steps = 10;
  }
  PictureLook* l = Picture(o, PickupPicture(*p), 1.6f, looklayer::kPickup);
  // Each a little out of step with its neighbours.
  l->phase = 1.7f * static_cast<float>(s.index);
  l->bobSpeed = 3.0f;
  if (p->ItemType == StageItem::stageItemType::coin) {
    l->spinSpeed = 2.2f;
  } else if (p->ItemType == StageItem::stageItemType::enemy) {
    l->pulse = 0.08f;
    l->bobSpeed = 5.0f;
  } else {
    l->bob = 0.08f;
  }
}

void DressRewardHalo(GameObject& o, StandInLook& s, Dressing&) { LookOn<GlowLook>(o)->source = &s; }

void DressRewardBox(GameObject& o, StandInLook&, Dressing&) {
  PictureLook* box = Picture(o, kit::FindPicture("reward_box"), 2.6f, looklayer::kReward);
  box->bob = 0.12f;
  box->bobSpeed = 2.6f;
}

Color RewardColor(const GameObject& o, int) {
  const CollectionObj* r = o.GetComponent<CollectionObj>();
  if (!r) return Color::White();
  switch (r->CollType) {
    case CollectionObj::eCollType::coin:
    case CollectionObj::eCollType::jackpot: return Color::Hex(0xFFD23F);
    case CollectionObj::eCollType::star: return Color::Hex(0xFFE27A);
    case CollectionObj::eCollType::item: return Color::Hex(0x6C63FF);
    case CollectionObj::eCollType::def: break;
  }
  // A colour per collectible, round the wheel, so neighbouring ones differ.
  const float hue = std::fmod(static_cast<float>(r->ColID) * 0.618034f, 1.0f);
  // Three cosines about a third of a turn apart, each channel between 0.1 and 1 so no colour gets
  // too dark. Id 0 gives about (1, 0.33, 0.33), a light red.
  return {0.55f + 0.45f * std::cos(6.2832f * hue), 0.55f + 0.45f * std::cos(6.2832f * (hue - 0.33f)),
          0.55f + 0.45f * std::cos(6.2832f * (hue - 0.67f)), 1};
}

void DressReward(GameObject& o, StandInLook&, Dressing&) {
  const CollectionObj* r = o.GetComponent<CollectionObj>();
  if (!r) return;
  // A glow behind the reward once it is revealed (the reward's object is on only then).
  auto* glow = LookOn<GlowLook>(o);
  glow->radius = 1.5f;
  glow->color = Color::Hex(0xFFE27A, 0.035f);
  // The picture is picked here from the reward's type and ids, so those have to be set before the
  // scene is dressed.
  PictureLook* l = Picture(o, RewardPicture(*r), 1.7f, looklayer::kReward);
  l->pulse = 0.04f;
  l->bobSpeed = 3.0f;
}

void DressMarker(GameObject& o, StandInLook&, Dressing& d) {
  auto* l = LookOn<MarkerLook>(o);
  l->picture = kit::FindPicture("marker");
  l->size = 1.2f;
  l->layer = looklayer::kScenery;
  l->tint = Color(1, 1, 1, 0.6f);
  // The marker visited before this one in scene order, or null for the first. Creating markers out
  // of order would link them wrongly.
  l->previous = d.lastMarker;
  d.lastMarker = &o;
}

Color GroundColor(const GameObject&, int index) {
  constexpr unsigned kGrounds[3] = {0x241D4F, 0x2B2158, 0x322663};
  // The remainder of a negative number is negative in C++, so 3 is added and the remainder taken
  // again: -1 gives 2, and 4 gives 1.
  return Color::Hex(kGrounds[((index % 3) + 3) % 3]);
}

void DressGround(GameObject& o, StandInLook& s, Dressing&) {
  // The grounds lie faintly under everything; the checked one is the busiest, so the faintest.
  constexpr float kGroundAlpha[3] = {0.2f, 0.1f, 0.3f};
  const int g = ((s.index % 3) + 3) % 3;
  Picture(o, kit::FindPicture(GroundPictureName(g)), 34.0f, looklayer::kGround, Color(0.8f, 0.75f, 1.0f, kGroundAlpha[g]));
}

void DressSpecial(GameObject& o, StandInLook&, Dressing&) {
  PictureLook* l = Picture(o, kit::FindPicture("special"), 3.0f, looklayer::kScenery, Color(1, 1, 1, 0.9f));
  l->bob = 0.1f;
  l->bobSpeed = 1.6f;
}

void DressDecoration(GameObject& o, StandInLook& s, Dressing&) {
  PictureLook* l = Picture(o, kit::FindPicture(DecorationPictureName(s.index)), 2.4f, looklayer::kScenery,
                           Color(1, 1, 1, 0.7f));
  l->bob = 0.06f;
  l->bobSpeed = 1.2f;
  // Shifts each decoration by its index, so they do not bob in step.
  l->phase = 0.9f * static_cast<float>(s.index);
}

// ---- the table, in FieldThing order ----

struct Recipe {
  FieldThing thing;
  // The stand-in: a disc of `radius` on `layer`, in `color` (or, when given, the colour `colorOf`
  // finds on the object), with `outline` round it.
  float radius;
  int layer;
  Color color;
  Color (*colorOf)(const GameObject& o, int index);
  Color outline;
  // The finished look.
  void (*dress)(GameObject& o, StandInLook& standIn, Dressing& d);
};

// The position of a row is the value of its thing, and RecipeOf indexes the table without a check.
// Rows with an empty colour name a colorOf function, which WearLook then uses instead.
constexpr Recipe kRecipes[] = {
    {FieldThing::Avatar, 1.1f, looklayer::kAvatar, Color::White(), nullptr, Color::Clear(), &DressAvatar},
    {FieldThing::Pickup, playfield::kPickupRadius, looklayer::kPickup, {}, &PickupColor, Color::Clear(), &DressPickup},
    {FieldThing::RewardHalo, 1.4f, looklayer::kReward, Color(1.0f, 0.85f, 0.4f, 0.35f), nullptr, Color::Clear(),
     &DressRewardHalo},
    {FieldThing::RewardBox, 0.9f, looklayer::kReward, Color::Hex(0xFFB627), nullptr, Color::White(), &DressRewardBox},
    {FieldThing::Reward, 0.6f, looklayer::kReward, {}, &RewardColor, Color::Clear(), &DressReward},
    {FieldThing::Marker, 0.5f, looklayer::kScenery, Color(1, 1, 1, 0.25f), nullptr, Color::Clear(), &DressMarker},
    {FieldThing::Ground, 16.0f, looklayer::kGround, {}, &GroundColor, Color::Clear(), &DressGround},
    {FieldThing::Special, 1.2f, looklayer::kScenery, Color::Hex(0xFFD23F), nullptr, Color::Clear(), &DressSpecial},
    {FieldThing::Decoration, 0.8f, looklayer::kScenery, Color::Hex(0xF4D6A0), nullptr, Color::Clear(),
     &DressDecoration},
};

// The loop alone would accept a table that stops early, so the size is compared too. That relies
// on Decoration being the last FieldThing: a value added after it has to be named here instead.
constexpr bool InThingOrder() {
  for (size_t i = 0; i < std::size(kRecipes); ++i)
    if (static_cast<size_t>(kRecipes[i].thing) != i) return false;
  return std::size(kRecipes) == static_cast<size_t>(FieldThing::Decoration) + 1;
}
static_assert(InThingOrder(), "one recipe per thing, in FieldThing order");

const Recipe& RecipeOf(FieldThing thing) { return kRecipes[static_cast<size_t>(thing)]; }

}  // namespace

StandInLook* WearLook(GameObject& o, FieldThing thing, int index) {
  const Recipe& r = RecipeOf(thing);
  StandInLook* s = thing == FieldThing::RewardHalo ? o.AddComponent<Halo>() : o.AddComponent<StandInLook>();
  s->thing = thing;
  s->index = index;
  s->radius = r.radius;
  s->layer = r.layer;
  s->color = r.colorOf ? r.colorOf(o, index) : r.color;
  s->outline = r.outline;
  // An avatar without a MineObject gets no material and keeps the white of its recipe.
  if (thing == FieldThing::Avatar)
    if (const MineObject* m = o.GetComponent<MineObject>()) s->material = m->TargetMat;
  return s;
}

void DressStandIns(eng::Scene& scene) {
  // Comes first because the dress functions look their pictures up by name.
  RegisterGamePictures();
  Dressing d;
  // A dress function may add components but should not create objects, since this loop is walking
  // the scene's list of them.
  for (const auto& o : scene.objects()) {
    if (o->destroyed()) continue;
    StandInLook* s = o->GetComponent<StandInLook>();
    if (!s) continue;
    // Hidden, not removed: a later pass finds the object through it again, and the reward's glow
    // reads from it.
    s->visible = false;
    RecipeOf(s->thing).dress(*o, *s, d);
  }
}

}  // namespace ringsip
