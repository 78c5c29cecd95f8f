#include "scene/ReplayControls.h"

#include <memory>
#include <string_view>

#include "scene/MainScene.h"
#include "scene/SceneUi.h"
#include "core/LangManager.h"
#include "flow/StageTape.h"
#include "scene/PlayDigest.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "look/InterfaceLook.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"

namespace ringsip {
namespace {

// Over the header and the panels of play, under the dialogs and the pop-up.
constexpr int kReplayLayer = layer::kDialog + 5;

eng::GameObject* Child(eng::GameObject& parent, std::string_view name) {
  for (eng::GameObject* c : parent.children())
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace

void AddReplayControls(Ui& ui, eng::Scene& scene, MainScene& m) {
  eng::GameObject* root = scene.CreateObject("StageTape");
  StageTape* tape = root->AddComponent<StageTape>();
  m.refs.Tape = tape;
  // The field's objects as the fingerprint reads them, in a record of their own: the scene's
  // record moves when the scene is returned.
  auto view = std::make_shared<PlayField>();
  const PlayField& f = m.field;
  view->scene = f.scene;
  view->stageMgr = f.stageMgr;
  view->player = f.player;
  view->enemyMgr = f.enemyMgr;
  view->items = f.items;
  view->collection = f.collection;
  view->world = f.world;
  view->outdoor = f.outdoor;
  view->button = f.button;
  view->sound = f.sound;
  view->rings = f.rings;
  view->arcs = f.arcs;
  view->pickupGroups = f.pickupGroups;
  view->pickups = f.pickups;
  view->avatars = f.avatars;
  view->lineBreak = f.lineBreak;
  view->itemBox = f.itemBox;
  tape->Digest = [view] { return DigestRunPlay(*view); };

  // The mark: a clear catcher over the whole screen, the red badge under the header beside the
  // stage's number, the hint above the banner.
  ui.layer = kReplayLayer;
  eng::GameObject* mark = scene.CreateObject("ReplayMark");
  tape->Mark = mark;
  tape->EndButton = ui.Button("End", "replay.end", mark, kScreenCentre, {720, 1280}, eng::Color::Clear());
  tape->EndButton->pressedScale = 1;
  if (auto* shadow = tape->EndButton->gameObject().GetComponent<CardLook>()) shadow->shadow = eng::Color::Clear();
  kit::Sprite* badge = ui.Pill("Badge", mark, {131, 168}, {230, 56}, ui::kDanger);
  badge->outline = eng::Color::White();
  badge->outlineWidth = 3;
  badge->shadowColor = eng::Color::Hex(0x0B0820, 0.35f);
  auto* beat = badge->gameObject().AddComponent<PulseScale>();
  beat->peak = 1.06f;
  beat->duration = 1.2f;
  ui.Pill("Dot", &badge->gameObject(), {-92, 0}, {16, 16}, eng::Color::White());
  ui.Text("Label", &badge->gameObject(), {14, 1}, eStringIndex::ReplayBadge, 24, eng::Color::White(), 180);
  ui.Text("Hint", mark, {360, 1172}, eStringIndex::ReplayEndHint, ui::kCaptionSize, eng::Color(1, 1, 1, 0.8f), 560);

  // On the result card, across from the album: the run just kept, played back.
  ui.layer = layer::kPanel;
  eng::GameObject* card = Child(m.refs.ResultPanel->gameObject(), "Card");
  eng::GameObject* onCard = card ? card : &m.refs.ResultPanel->gameObject();
  tape->ResultButton = ui.Button("Replay", "result.replay", onCard, {-222, -136}, {80, 80}, ui::kGhost, true);
  ui.Picture("Icon", &tape->ResultButton->gameObject(), {4, 0}, 44, "ui_play", ui::kSecondary);
  ui.Text("Caption", &tape->ResultButton->gameObject(), {0, 62}, eStringIndex::ReplayWatch, ui::kCaptionSize,
          ui::kInkSoft, 150);

  // On the title, under the header on the left, clear of the name and the rings: the best run of
  // the latest stage played.
  ui.layer = layer::kTitle;
  tape->TitleButton = ui.Button("Replay", "title.replay", &m.refs.TitlePanel->gameObject(), {126, 168}, {220, 56},
                                eng::Color(1, 1, 1, 0.14f));
  tape->TitleButton->outline = eng::Color(1, 1, 1, 0.3f);
  tape->TitleButton->outlineWidth = 2;
  ui.Picture("Icon", &tape->TitleButton->gameObject(), {-90, 0}, 24, "ui_play", eng::Color::White());
  ui.Text("Label", &tape->TitleButton->gameObject(), {14, 1}, eStringIndex::ReplayWatch, 22, eng::Color::White(), 168);
}

}  // namespace ringsip
