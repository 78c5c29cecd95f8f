#include "scene/MainScene.h"

#include "scene/KeyFocusTable.h"
#include "scene/MetaPanels.h"
#include "scene/ReplayControls.h"
#include "scene/RewardPanels.h"
#include "scene/SceneUi.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>

#include "look/InterfaceLook.h"
#include "art/Pictures.h"
#include "art/ServicePictures.h"
#include "look/PlayFieldLook.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "core/SceneInit.h"
#include "engine/Draw.h"
#include "engine/Particles.h"
#include "flow/PanelGame.h"
#include "flow/SceneMain.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "kit/UIInput.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/PlayField.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelFail.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelPause.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/RandomGiftBox.h"
#include "ui/RewardFlights.h"
#include "ui/Popup.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace ringsip {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

namespace {

// The product's name on the title; a name, the same in every language.
constexpr std::string_view kGameName = "Ringsip";

constexpr float kItemY = 1090;
constexpr float kItemSize = 96;
constexpr float ItemX(int i) { return 360.0f + (static_cast<float>(i) - 1.5f) * 120.0f; }

std::string_view ItemPicture(int kind) { return ItemPictureName(kind); }

// ---------------- cameras and input ----------------

void AddCameras(eng::Scene& scene, MainScene& m) {
  m.worldCamera = eng::Camera::Find(scene, eng::DrawSpace::World);
  if (!m.worldCamera) {
    // Undressed fields get the same framing DressPlayField gives.
    m.worldCamera = scene.CreateObject("FieldCamera")->AddComponent<eng::Camera>();
    m.worldCamera->pixelsPerUnit = playfield::kPixelsPerUnit;
    m.worldCamera->center = {(m.worldCamera->screenW * 0.5f - playfield::kFieldCenterPx.x) / playfield::kPixelsPerUnit,
                             (playfield::kFieldCenterPx.y - m.worldCamera->screenH * 0.5f) / playfield::kPixelsPerUnit};
  }
  // The interface: virtual pixels one to one, y down.
  m.interfaceCamera = scene.CreateObject("UICamera")->AddComponent<eng::Camera>();
  m.interfaceCamera->space = eng::DrawSpace::Interface;
  m.interfaceCamera->yDown = true;
  m.interfaceCamera->center = kScreenCentre;
  m.interfaceCamera->pixelsPerUnit = 1;
  // The reward-object camera: the result card shows what it sees (RewardShowcase) while it is on.
  // It frames the field like the field camera and comes after it, so it never becomes the main one.
  m.refs.CollectCamera = scene.CreateObject("CollectCamera")->AddComponent<eng::Camera>();
  m.refs.CollectCamera->center = m.worldCamera->center;
  m.refs.CollectCamera->pixelsPerUnit = m.worldCamera->pixelsPerUnit;

  m.input = scene.CreateObject("UIInput")->AddComponent<kit::UIInput>();
}

// ---------------- HUD ----------------

void AddHoldArea(Ui& ui, MainScene& m, GameObject* hud) {
  // The play button of the field becomes the lower half of the screen, on the HUD: it is there
  // exactly while the HUD is.
  GameObject* o = &m.field.button->gameObject();
  o->SetParent(hud);
  o->transform.localPosition = {360, 960, 0};
  ui.layer = layer::kHold;
  m.holdArea = o->AddComponent<kit::Button>();
  m.holdArea->name = "play";
  m.holdArea->layer = ui.layer;
  m.holdArea->size = {720, 640};
  m.holdArea->color = Color::Clear();
  m.holdArea->pressedScale = 1;
  m.playKeys = o->AddComponent<PlayKeys>();
  m.playKeys->button = m.field.button;
  m.playKeys->area = m.holdArea;
  // The hint over the avatar in the first stages, until the first press.
  if (GameObject* hint = m.field.button->PressHelpBtn) {
    auto* look = hint->AddComponent<HoldHintLook>();
    look->layer = layer::kHud;
  }
}

void AddStageBadge(Ui& ui, PanelGame* hud, GameObject* root, MainScene& m) {
  kit::Sprite* badge = ui.Pill("LevelBadge", root, {360, 168}, {176, 72}, ui::kSecondary);
  badge->shadowColor = Color::Hex(0x0B0820, 0.35f);
  badge->outline = Color(1, 1, 1, 0.35f);
  badge->outlineWidth = 3;
  GameObject* o = &badge->gameObject();
  hud->spLevel = badge;
  hud->twScLevel = o->AddComponent<kit::TweenScale>();
  hud->twScLevel->from = {0, 0, 1};
  hud->twScLevel->to = {1, 1, 1};
  hud->twScLevel->duration = 0.35f;
  hud->twScLevel->ease = kit::Ease::EaseOutBack;
  hud->twScLevel->SetEnabled(false);
  hud->twScLevel->onFinished = [hud] { hud->SetTweenAlpha(); };
  hud->twApLevel = o->AddComponent<kit::TweenAlpha>();
  hud->twApLevel->from = 1;
  hud->twApLevel->to = 0;
  hud->twApLevel->delay = 1.4f;
  hud->twApLevel->duration = 0.5f;
  hud->twApLevel->SetEnabled(false);
  m.levelNumber = hud->lblLevelNum = ui.Number("LevelNum", o, {0, 2}, ui::kHeadingSize, Color::White(), "001");
}

void AddCountDown(Ui& ui, PanelGame* hud, GameObject* root, MainScene& m) {
  // A dark pill: the time is written in white, and in the warning colour at the end.
  CardLook* pill = ui.Card("Time", root, {360, 252}, {196, 64}, 32);
  pill->color = Color::Hex(0x0B0820, 0.62f);
  pill->outline = Color(1, 1, 1, 0.22f);
  pill->outlineWidth = 2;
  pill->shadow = Color::Hex(0x0B0820, 0.3f);
  GameObject* o = &pill->gameObject();
  hud->objTime = o;
  hud->twScTime = o->AddComponent<kit::TweenScale>();
  hud->twScTime->from = {0, 0, 1};
  hud->twScTime->to = {1, 1, 1};
  hud->twScTime->duration = 0.3f;
  hud->twScTime->ease = kit::Ease::EaseOutBack;
  hud->twScTime->SetEnabled(false);
  // The count-down starts once the time display has come in (only timed stages show it).
  hud->twScTime->onFinished = [hud] { hud->CountStart(); };
  ui.Picture("Clock", o, {-60, 0}, 44, ItemPicture(2));
  m.timeLabel = hud->lblTimeLimit = ui.Number("TimeLabel", o, {20, 1}, 34, Color::White(), "00:00");
  auto* pulse = m.timeLabel->gameObject().AddComponent<PulseScale>();
  pulse->peak = 1.18f;
  pulse->duration = 0.5f;
  pulse->SetEnabled(false);
  hud->twScLimit = pulse;
}

void AddItems(Ui& ui, PanelGame* hud, GameObject* root, MainScene& m) {
  GameObject* bar = ui.Node("Items", root, {0, 0});
  // Empty slots first, so the row reads as four places even with nothing held.
  for (int i = 0; i < PanelGame::ItemKinds; ++i) {
    kit::Sprite* slot = ui.Pill("ItemSlot" + std::to_string(i), bar, {ItemX(i), kItemY}, {kItemSize, kItemSize},
                                Color(1, 1, 1, 0.1f));
    slot->outline = Color(1, 1, 1, 0.16f);
    slot->outlineWidth = 2;
    ui.Picture("Ghost", &slot->gameObject(), {0, 0}, 56, ItemPicture(i), Color(0.75f, 0.72f, 0.9f, 0.28f));
  }
  for (int i = 0; i < PanelGame::ItemKinds; ++i) {
    const size_t k = static_cast<size_t>(i);
    kit::Button* b = ui.Button("Item" + std::to_string(i), "hud.item" + std::to_string(i), bar, {ItemX(i), kItemY},
                               {kItemSize, kItemSize}, ui::kCard, true);
    b->outline = Color::Hex(0xFFB627, 0.9f);
    b->outlineWidth = 3;
    GameObject* o = &b->gameObject();
    ui.Picture("Icon", o, {0, 0}, 64, ItemPicture(i));
    kit::Sprite* badge = ui.Pill("Badge", o, {34, -34}, {40, 40}, ui::kDanger);
    badge->outline = Color::White();
    badge->outlineWidth = 3;
    auto* punch = badge->gameObject().AddComponent<PunchScale>();
    punch->SetEnabled(false);
    m.itemCounts[k] = ui.Number("Count", &badge->gameObject(), {0, 1}, 22, Color::White(), "0");
    m.itemButtons[k] = b;
    hud->objIconBtns[k] = o;
    hud->ItemTweener[k] = punch;
    hud->lblItemCntArray[k] = m.itemCounts[k];
  }
  // The items in force: a bar under their button running down.
  for (int i = 0; i < PanelGame::TimedItems; ++i) {
    const size_t k = static_cast<size_t>(i);
    GameObject* view = ui.Node("ItemView" + std::to_string(i), bar, {ItemX(i), kItemY + 66});
    auto* p = view->AddComponent<kit::ProgressBar>();
    p->layer = ui.layer;
    p->size = {84, 12};
    p->cornerRadius = 6;
    p->color = ui::kPrimary;
    p->backColor = Color::Hex(0x0B0820, 0.55f);
    view->SetActive(false);
    hud->ViewTimeLimitList.push_back(view);
    hud->ProgressBarArray[k] = p;
    m.itemBars[k] = p;
  }
}

// The tag beside the stage's reward box, on the title and in play: the prize of this stage.
void AddPrizeRibbon(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kHud;
  GameObject* root = scene.CreateObject("PrizeRibbon");
  auto* follow = root->AddComponent<FollowWorld>();
  follow->target = m.field.itemBox;
  follow->camera = m.worldCamera;
  follow->offset = {-138, 6};  // beside the box, clear of the play disc and its gem ticket
  GameObject* ribbon = ui.Node("Ribbon", root, {0, 0});
  kit::Sprite* band = ui.Pill("Band", ribbon, {0, 0}, {200, 30}, ui::kDanger);
  band->cornerRadius = 8;
  band->outline = Color(1, 1, 1, 0.85f);
  band->outlineWidth = 2;
  band->shadowColor = Color::Hex(0x0B0820, 0.35f);
  band->shadowOffset = {0, 3};
  ui.Text("Caption", ribbon, {-8, 1}, eStringIndex::RewardBoxCaption, ui::kCaptionSize - 2, Color::White(), 164);
  // The tag points at the box.
  ui.Picture("Point", ribbon, {90, 0}, 16, "ui_play", Color::White());
  follow->content = ribbon;
}

void AddHud(Ui& ui, eng::Scene& scene, MainScene& m) {
  GameObject* root = scene.CreateObject("PanelGame");
  m.refs.GamePanel = root->AddComponent<PanelGame>();
  AddHoldArea(ui, m, root);
  ui.layer = layer::kHud;
  AddStageBadge(ui, m.refs.GamePanel, root, m);
  AddCountDown(ui, m.refs.GamePanel, root, m);
  AddItems(ui, m.refs.GamePanel, root, m);
}

// ---------------- title ----------------

void AddTitle(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kTitle;
  GameObject* root = scene.CreateObject("PanelTitle");
  m.refs.TitlePanel = root->AddComponent<PanelTitle>();

  // The name, with a soft drop under it.
  ui.Number("LogoShadow", root, {360, 206}, ui::kTitleSize, Color::Hex(0x0B0820, 0.45f), kGameName);
  ui.Number("Logo", root, {360, 200}, ui::kTitleSize, Color::White(), kGameName);
  ui.Picture("LogoSparkle", root, {488, 160}, 34, "ui_sparkle", Color::Hex(0xFFE27A, 0.9f));

  // The stage the play disc starts.
  kit::Sprite* stage = ui.Pill("StagePill", root, {360, 284}, {148, 52}, Color(1, 1, 1, 0.14f));
  stage->outline = Color(1, 1, 1, 0.22f);
  stage->outlineWidth = 2;
  // A flag, not a disc: the number is the stage's, not an amount of coins.
  ui.Picture("Flag", &stage->gameObject(), {-42, 0}, 32, "ui_flag");
  kit::Label* number = ui.Number("StageNum", &stage->gameObject(), {14, 1}, 30, Color::White(), "001");
  root->AddComponent<StageNumberText>()->label = number;

  // The play disc, breathing a little, with its gem ticket beside it; between the reward box of
  // the stage above and the ad banner below.
  constexpr float kDisc = 148;
  constexpr float kPlayY = kBannerTop - kDisc * 0.5f - 16;
  GameObject* group = ui.Node("Play", root, {360, kPlayY});
  auto* breathe = group->AddComponent<PulseScale>();
  breathe->peak = 1.04f;
  breathe->duration = 1.6f;
  m.titlePlay = ui.Button("PlayDisc", "title.play", group, {0, 0}, {kDisc, kDisc}, ui::kPrimary, true);
  m.titlePlay->outline = Color::White();
  m.titlePlay->outlineWidth = 6;
  ui.Picture("Icon", &m.titlePlay->gameObject(), {6, 0}, 72, "ui_play", ui::kPrimaryText);
  // The gem ticket sits on the disc's shoulder, so that both sides of the disc keep two doors.
  ui.GemPrice("Ticket", root, {360 + 86, kPlayY - 74}, PanelTitle::TicketPrice, {96, 46});
  m.refs.TitlePanel->BtnPlay = m.titlePlay;

  // Two round doors on either side of the play disc: the options and the avatars on the left, the
  // album and the store on the right.
  struct Door {
    const char* name;
    const char* id;
    float x;
    const char* picture;
    Color tint;
    kit::Button** button;
  };
  const Door doors[] = {
      {"Option", "title.option", 76, "ui_gear", ui::kSecondary, &m.titleOption},
      {"Avatar", "title.avatar", 180, "avatar00", Color::Hex(0xC58CFF), &m.titleAvatar},
      {"Collection", "title.collection", 540, "ui_album", ui::kSecondary, &m.titleCollection},
      {"Store", "title.store", 644, "ui_store", ui::kSecondary, &m.titleStore},
  };
  for (const Door& d : doors) {
    kit::Button* b = ui.Button(d.name, d.id, root, {d.x, kPlayY}, {88, 88}, ui::kCard, true);
    ui.Picture("Icon", &b->gameObject(), {0, 0}, 52, d.picture, d.tint);
    *d.button = b;
  }
  m.refs.TitlePanel->BtnSetting = m.titleOption;
  m.refs.TitlePanel->BtnAvatar = m.titleAvatar;
  m.refs.TitlePanel->BtnCollection = m.titleCollection;
  m.refs.TitlePanel->BtnStore = m.titleStore;
}

// ---------------- panels ----------------


// Where a card's grow may reach on every frame: inside the screen with a margin, under the
// header and over the ad banner.
constexpr ScreenBox kGrowArea{16, 120, 704, kBannerTop - 8};

void AddFail(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPanel;
  GameObject* root = scene.CreateObject("PanelFail");
  PanelFail* fail = m.refs.FailPanel = root->AddComponent<PanelFail>();
  GameObject* card = ModalCard(ui, root, {560, 600});

  // Why it failed: a ring an arc broke, or the clock run down.
  fail->IconHit = &ui.Picture("Icon", card, {0, -196}, 132, "ui_broken_ring")->gameObject();
  fail->IconTimeOver = &ui.Picture("IconTime", card, {0, -196}, 124, ItemPicture(2))->gameObject();
  fail->IconTimeOver->SetActive(false);
  kit::Label* heading = ui.Text("Heading", card, {0, -98}, eStringIndex::Fail, ui::kHeadingSize, ui::kInk, 480);
  fail->Heading = heading->gameObject().GetComponent<GlobalTextScript>();

  m.failContinue = ui.Button("Continue", "fail.continue", card, {0, 12}, {440, 96}, ui::kPrimary);
  ui.Text("Label", &m.failContinue->gameObject(), {-52, 0}, eStringIndex::Continue, ui::kButtonSize, ui::kPrimaryText,
          250);
  ui.GemPrice("Price", &m.failContinue->gameObject(), {150, 0}, PanelFail::ContinuePrice);

  m.failRetry = ui.Button("Retry", "fail.retry", card, {0, 126}, {440, 96}, ui::kSecondary);
  ui.Picture("Icon", &m.failRetry->gameObject(), {-168, 0}, 44, "ui_retry", Color::White());
  ui.Text("Label", &m.failRetry->gameObject(), {-40, 0}, eStringIndex::Retry, ui::kButtonSize, ui::kSecondaryText,
          180);
  ui.GemPrice("Price", &m.failRetry->gameObject(), {150, 0}, PanelFail::RestartPrice);

  m.failHome = ui.Button("Home", "fail.home", card, {0, 232}, {240, 72}, ui::kGhost);
  ui.Picture("Icon", &m.failHome->gameObject(), {-62, 0}, 34, "ui_home", ui::kInk);
  ui.Text("Label", &m.failHome->gameObject(), {26, 0}, eStringIndex::Home, 28, ui::kInk, 124);

  fail->BtnContinue = m.failContinue;
  fail->BtnRetry = m.failRetry;
  fail->BtnHome = m.failHome;
  card->GetComponent<GrowShrinkTween>()->FitGrowInside(kGrowArea);
}

// A burst of sparks that plays when its object is switched on.
void AddSparks(Ui& ui, GameObject* on, Color colour, int count, float speed) {
  GameObject* sparks = ui.Node("Sparks", on, {0, 0});
  auto* ps = sparks->AddComponent<eng::ParticleSystem>();
  ps->space = eng::DrawSpace::Interface;
  ps->layer = ui.layer;
  ps->startColor = colour;
  ps->blend = eng::BlendMode::Alpha;  // additive light vanishes on the white card
  ps->burstCount = count;
  ps->startLifetime = 0.6f;
  ps->startSpeed = speed;
  ps->startSize = 16;
  ps->ReservePool();
}

void AddStars(Ui& ui, GameObject* card, PanelResult* result) {
  struct Slot {
    Vec2 pos;
    float size;
  };
  constexpr Slot kSlots[3] = {{{-150, -360}, 124}, {{0, -398}, 156}, {{150, -360}, 124}};
  for (int i = 0; i < 3; ++i)
    ui.Picture("StarSlot" + std::to_string(i), card, kSlots[i].pos, kSlots[i].size * 0.92f, "ui_star_slot",
               Color::Hex(0xE2DEF3));
  for (int i = 0; i < 3; ++i) {
    kit::Sprite* star = ui.Picture("Star" + std::to_string(i), card, kSlots[i].pos, kSlots[i].size, "star");
    GameObject* o = &star->gameObject();
    auto* grow = o->AddComponent<kit::TweenScale>();
    grow->from = {0, 0, 1};
    grow->to = {1, 1, 1};
    grow->duration = 0.32f;
    grow->ease = kit::Ease::EaseOutBack;
    grow->SetEnabled(false);
    // Each star starts when the one before it has landed.
    if (i == 0) grow->onFinished = [result] { result->Star2Effect(); };
    if (i == 1) grow->onFinished = [result] { result->Star3Effect(); };
    // A burst of sparks as it lands.
    AddSparks(ui, o, Color::Hex(0xFFB627, 0.95f), 22, 240);
    o->SetActive(false);
    result->StarList.push_back(o);
    result->TwStarList.push_back(grow);
  }
}

// What the cleared stage's reward object is, for the caption under it.
PanelResult::RewardInfo RewardOf(const CollectionMgr& rewards) {
  using Kind = PanelResult::eRewardKind;
  const CollectionObj* r = rewards.NowCollection;
  if (!r) return {};
  switch (r->CollType) {
    case CollectionObj::eCollType::def: {
      // Credited before the result opens: new when it is the album's latest entry. A full album
      // hands out its first one again, which it holds already.
      const bool fresh = !rewards.SaveResList.empty() && rewards.SaveResList.back() == r->ColID;
      return {fresh ? Kind::collectible : Kind::collectibleHeld, r->ColID};
    }
    case CollectionObj::eCollType::coin: return {Kind::coin, 0};
    case CollectionObj::eCollType::star: return {Kind::star, 0};
    case CollectionObj::eCollType::jackpot: return {Kind::jackpot, r->ObjIndex};
    case CollectionObj::eCollType::item: return {Kind::item, r->ObjIndex};
  }
  return {};
}

// The best line: "High Score" and the best; at a new best a gold line saying so comes over it
// with a pop and sparks, and the number follows the count.
void AddBestLine(Ui& ui, GameObject* card, MainScene& m, float y) {
  PanelResult* result = m.refs.ResultPanel;
  kit::Sprite* best = ui.Pill("Best", card, {0, y}, {400, 60}, Color::Hex(0x6C63FF, 0.1f));
  GameObject* line = &best->gameObject();
  kit::Label* caption = ui.Text("Caption", line, {-70, 0}, eStringIndex::HighScore, ui::kCaptionSize, ui::kInkSoft, 220);
  result->BestCaption = &caption->gameObject();

  kit::Sprite* lit = ui.Pill("NewBest", line, {0, 0}, {400, 60}, Color::Hex(0xFFD23F));
  lit->outline = Color::White();
  lit->outlineWidth = 3;
  lit->shadowColor = Color::Hex(0xFFB627, 0.45f);
  lit->shadowOffset = {0, 0};
  GameObject* mark = &lit->gameObject();
  ui.Picture("Sparkle", mark, {-176, -2}, 30, "ui_sparkle", Color::White());
  ui.Text("Label", mark, {-50, 0}, eStringIndex::ResultNewBest, 24, ui::kPrimaryText, 200);
  AddSparks(ui, mark, Color::Hex(0xFFB627, 0.95f), 18, 200);
  mark->SetActive(false);
  result->NewBestMark = mark;

  m.resultBest = ui.Number("Number", line, {122, 1}, ui::kButtonSize, ui::kSecondary, "0");
  auto* pop = line->AddComponent<PunchScale>();
  pop->peak = 1.16f;
  pop->duration = 0.36f;
  pop->SetEnabled(false);
  result->TwNewBest = pop;
}

// The bottom row: home, the rewarded video (its gems), next stage with its ticket. The panel
// places them; a used offer leaves the other two centred.
void AddResultButtons(Ui& ui, GameObject* card, MainScene& m, float y) {
  PanelResult* result = m.refs.ResultPanel;
  m.resultHome = ui.Button("Home", "result.home", card, {0, y}, {88, 88}, ui::kSecondary, true);
  ui.Picture("Icon", &m.resultHome->gameObject(), {0, -2}, 44, "ui_home", Color::White());

  m.resultVideo = ui.Button("Video", "result.video", card, {0, y}, {196, 80}, ui::kGem);
  GameObject* video = &m.resultVideo->gameObject();
  kit::Sprite* playDot = ui.Pill("Play", video, {-60, 0}, {48, 48}, Color::White());
  ui.Picture("Icon", &playDot->gameObject(), {3, 0}, 32, "ui_play", ui::kInk);
  kit::Sprite* reward = ui.Pill("Reward", video, {28, 0}, {108, 52}, Color::Hex(0xFFFFFF, 0.92f));
  ui.Picture("Gem", &reward->gameObject(), {-28, 0}, 36, "gem");
  m.resultVideoGems = ui.Number("Gems", &reward->gameObject(), {18, 1}, 30, ui::kInk, "0");

  m.resultNext = ui.Button("Next", "result.next", card, {0, y}, {248, 88}, ui::kPrimary);
  ui.Text("Label", &m.resultNext->gameObject(), {-52, 0}, eStringIndex::Go, ui::kButtonSize, ui::kPrimaryText, 128);
  ui.GemPrice("Price", &m.resultNext->gameObject(), {70, 0}, PanelResult::NextStagePrice);

  for (kit::Button* b : {m.resultHome, m.resultVideo, m.resultNext}) {
    // The slide of the row closing up, made here so that none is made during play.
    b->gameObject().AddComponent<kit::TweenPosition>()->forMoveTo = true;
    b->gameObject().GetComponent<kit::TweenPosition>()->SetEnabled(false);
    result->ButtonRow.push_back(b);
  }
  result->ADView = video;
  result->ADViewGems = m.resultVideoGems;
  result->BtnNext = m.resultNext;
  result->BtnHome = m.resultHome;
  result->LayoutButtonRow(false);
}

void AddResult(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPanel;
  GameObject* root = scene.CreateObject("PanelResult");
  PanelResult* result = m.refs.ResultPanel = root->AddComponent<PanelResult>();
  GameObject* card = ModalCard(ui, root, {600, 800}, {360, 676});

  AddStars(ui, card, result);
  result->StageTitle = ui.Number("Heading", card, {0, -264}, 40, ui::kInk);
  result->StageTitle->size = {460, 0};

  auto* show = ui.Node("Reward", card, {0, -136})->AddComponent<RewardShowcase>();
  show->layer = ui.layer;
  show->camera = m.refs.CollectCamera;
  show->rewards = m.field.collection;
  kit::Label* caption =
      ui.Text("RewardCaption", card, {0, -26}, eStringIndex::RewardCollectible, ui::kBodySize, ui::kSecondary, 400);
  result->RewardCaption = caption->gameObject().GetComponent<GlobalTextScript>();
  if (const CollectionMgr* rewards = m.field.collection)
    result->RewardOf = [rewards] { return RewardOf(*rewards); };

  // The album, beside the reward it may just have gained.
  m.resultCollection = ui.Button("Collection", "result.collection", card, {222, -136}, {80, 80}, ui::kGhost, true);
  ui.Picture("Icon", &m.resultCollection->gameObject(), {0, 0}, 48, "ui_album", ui::kSecondary);
  result->BtnCollect = m.resultCollection;

  ui.Text("ScoreCaption", card, {0, 22}, eStringIndex::Score, ui::kBodySize, ui::kInkSoft, 400);
  m.resultScore = ui.Number("Score", card, {0, 74}, 64, ui::kInk, "0");
  AddBestLine(ui, card, m, 160);
  AddResultButtons(ui, card, m, 290);

  result->CollectCamera = m.refs.CollectCamera;
  result->NowScoreNum = m.resultScore;
  result->BestScoreNum = m.resultBest;
  card->GetComponent<GrowShrinkTween>()->FitGrowInside(kGrowArea);
}

void AddPause(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPanel;
  GameObject* root = scene.CreateObject("PanelPause");
  m.refs.PausePanel = root->AddComponent<PanelPause>();
  ModalDim(ui, root);
  // It opens and closes at once, as play stops and goes on.
  GameObject* card = &ui.Card("Card", root, kScreenCentre, {540, 620})->gameObject();
  ui.Text("Heading", card, {0, -236}, eStringIndex::Pause, ui::kHeadingSize, ui::kInk, 440);
  kit::Sprite* stage = ui.Pill("Stage", card, {0, -152}, {168, 60}, ui::kSecondary);
  ui.Picture("Flag", &stage->gameObject(), {-50, 0}, 36, "ui_flag");
  m.refs.PausePanel->lblLevelNum = ui.Number("LevelNum", &stage->gameObject(), {18, 1}, 34, Color::White(), "001");
  m.pauseContinue = ui.Button("Continue", "pause.continue", card, {0, -30}, {420, 96}, ui::kPrimary);
  ui.Picture("Icon", &m.pauseContinue->gameObject(), {-150, 0}, 44, "ui_play", ui::kPrimaryText);
  ui.Text("Label", &m.pauseContinue->gameObject(), {16, 0}, eStringIndex::Continue, ui::kButtonSize,
          ui::kPrimaryText, 270);
  // The avatars and the album, side by side under the continue button's width, a gap between their
  // shadows; their words at one size, the one at which the longer fits in every language.
  constexpr float kPairText = 22;
  m.pauseAvatar = ui.Button("Avatar", "pause.avatar", card, {-110, 90}, {200, 84}, ui::kSecondary);
  ui.Picture("Icon", &m.pauseAvatar->gameObject(), {-70, 0}, 46, "avatar00", Color::Hex(0xC58CFF));
  ui.Text("Label", &m.pauseAvatar->gameObject(), {27, 0}, eStringIndex::Avatar, kPairText, Color::White(), 132);
  m.pauseCollection = ui.Button("Collection", "pause.collection", card, {110, 90}, {200, 84}, ui::kSecondary);
  ui.Picture("Icon", &m.pauseCollection->gameObject(), {-70, 0}, 44, "ui_album", Color::White());
  ui.Text("Label", &m.pauseCollection->gameObject(), {27, 0}, eStringIndex::Collection, kPairText, Color::White(),
          132);
  m.pauseHome = ui.Button("Home", "pause.home", card, {0, 210}, {240, 72}, ui::kGhost);
  ui.Picture("Icon", &m.pauseHome->gameObject(), {-62, 0}, 34, "ui_home", ui::kInk);
  ui.Text("Label", &m.pauseHome->gameObject(), {26, 0}, eStringIndex::Home, 28, ui::kInk, 124);
  m.refs.PausePanel->BtnContinue = m.pauseContinue;
  m.refs.PausePanel->BtnHome = m.pauseHome;
  m.refs.PausePanel->BtnAvatar = m.pauseAvatar;
  m.refs.PausePanel->BtnCollect = m.pauseCollection;
}

// A counter pill of the header: the picture, then the count, which pops when it changes.
kit::Label* Counter(Ui& ui, const std::string& name, GameObject* parent, Vec2 pos, std::string_view picture,
                    kit::Tweener** tween) {
  kit::Sprite* pill = ui.Pill(name, parent, pos, {116, 52}, Color::Hex(0x0B0820, 0.55f));
  pill->outline = Color(1, 1, 1, 0.18f);
  pill->outlineWidth = 2;
  GameObject* o = &pill->gameObject();
  // The count's box starts right of the picture: five digits shrink to fit it, never over it.
  ui.Picture("Icon", o, {-37, 0}, 38, picture);
  kit::Label* count = ui.Number("Count", o, {20, 1}, 30, Color::White(), "0");
  count->size = {60, 0};
  auto* punch = count->gameObject().AddComponent<PunchScale>();
  punch->anchor = {-count->size.x * 0.5f, 0};  // the box's left edge: the count grows away from its picture
  punch->SetEnabled(false);
  *tween = punch;
  return count;
}

// Coins and gems flying in to the counters, over every panel: a pool made here, switched on in flight.
void AddRewardFlights(Ui& ui, GameObject* header, MainScene& m) {
  const int keep = ui.layer;
  ui.layer = layer::kPopup + 10;
  GameObject* o = ui.Node("RewardFlights", header, {0, 0});
  auto* flights = o->AddComponent<RewardFlights>();
  flights->Counters = {m.coins, m.gems};
  flights->Punch = {m.refs.CommonPanel->CoinTween, m.refs.CommonPanel->GemTween};
  flights->Targets = {Vec2{40, 60}, Vec2{164, 60}};
  flights->pictures = {kit::FindPicture("coin"), kit::FindPicture("gem")};
  for (int i = 0; i < 16; ++i) flights->Icons.push_back(ui.Picture("Icon" + std::to_string(i), o, {0, 0}, 44, "gem"));
  m.refs.CommonPanel->Flights = flights;
  ui.layer = keep;
}

void AddHeader(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kHeader;
  GameObject* root = scene.CreateObject("PanelCommon");
  m.refs.CommonPanel = root->AddComponent<PanelCommon>();
  // The wallet stays bright over the dim of the store, the avatars and the album.
  ui.layer = layer::kWallet;
  m.coins = m.refs.CommonPanel->Coin = Counter(ui, "Coins", root, {76, 60}, "coin", &m.refs.CommonPanel->CoinTween);
  m.gems = m.refs.CommonPanel->Gem = Counter(ui, "Gems", root, {200, 60}, "gem", &m.refs.CommonPanel->GemTween);
  ui.layer = layer::kHeader;
  // The store, right after the wallet it fills.
  m.headerStore = ui.Button("Store", "header.store", root, {288, 60}, {52, 52}, ui::kPrimary, true);
  ui.Picture("Icon", &m.headerStore->gameObject(), {0, 0}, 32, "ui_store", ui::kPrimaryText);
  m.refs.CommonPanel->BtnStore = m.headerStore;

  // J A C K P O T: a faint place for each, the letter itself once it is held.
  for (int i = 0; i < PanelCommon::LetterCount; ++i) {
    const Vec2 at{336.0f + 30.0f * static_cast<float>(i), 60};
    const std::string n = "Letter" + std::to_string(i);
    kit::Sprite* slot = ui.Pill(n + "Slot", root, at, {28, 28}, Color(1, 1, 1, 0.1f));
    ui.Picture("Ghost", &slot->gameObject(), {0, 0}, 24, LetterPictureName(i), Color(1, 1, 1, 0.18f));
    kit::Sprite* letter = ui.Picture(n, root, at, 29, LetterPictureName(i));
    auto* pop = letter->gameObject().AddComponent<kit::TweenScale>();
    pop->from = {0, 0, 1};
    pop->to = {1, 1, 1};
    pop->duration = 0.35f;
    pop->ease = kit::Ease::EaseOutBack;
    pop->SetEnabled(false);
    letter->gameObject().SetActive(false);
    m.refs.CommonPanel->Jackpot[static_cast<size_t>(i)] = &letter->gameObject();
    m.refs.CommonPanel->JackpotTween[static_cast<size_t>(i)] = pop;
  }

  // The menu: its button, and the drop-down under it with the leaderboard and the achievements.
  m.headerMenu = ui.Button("Menu", "header.menu", root, {586, 60}, {60, 60}, ui::kCard, true);
  ui.Picture("Icon", &m.headerMenu->gameObject(), {0, 0}, 34, "menu", ui::kSecondary);
  m.refs.CommonPanel->BtnMenu = m.headerMenu;
  GameObject* drop = ui.Node("DropMenu", root, {586, 98});
  CardLook* tray = ui.Card("Tray", drop, {0, 86}, {76, 164}, 38);
  tray->color = Color::Hex(0xFFFFFF, 0.94f);
  m.headerRanking = ui.Button("Ranking", "header.ranking", drop, {0, 46}, {60, 60}, ui::kSecondary, true);
  ui.Picture("Icon", &m.headerRanking->gameObject(), {0, 0}, 36, "ui_podium", Color::White());
  m.headerAchieve = ui.Button("Achieve", "header.achieve", drop, {0, 126}, {60, 60}, ui::kPrimary, true);
  ui.Picture("Icon", &m.headerAchieve->gameObject(), {0, 0}, 36, "ui_trophy", ui::kPrimaryText);
  auto* unfold = drop->AddComponent<kit::TweenScale>();
  unfold->from = {1, 0, 1};
  unfold->to = {1, 1, 1};
  unfold->duration = 0.2f;
  unfold->ease = kit::Ease::EaseOutQuad;
  unfold->SetEnabled(false);
  m.refs.CommonPanel->TwScale = unfold;
  m.refs.CommonPanel->BtnRanking = m.headerRanking;
  m.refs.CommonPanel->BtnAchieve = m.headerAchieve;
  m.headerDropMenu = drop;

  m.headerPause = ui.Button("Pause", "header.pause", root, {656, 60}, {64, 64}, ui::kCard, true);
  ui.Picture("Icon", &m.headerPause->gameObject(), {0, 0}, 36, "pause", ui::kSecondary);
  m.refs.CommonPanel->PauseBtn = &m.headerPause->gameObject();
  AddRewardFlights(ui, root, m);
}

// A switch of the options: a grey track with its knob on the left, covered by the on look (the
// option's mark) while the option is on.
kit::Button* Switch(Ui& ui, const std::string& name, std::string_view id, GameObject* card, float y,
                    eStringIndex text, GameObject** mark) {
  ui.Text(name + "Label", card, {-70, y}, text, 30, ui::kInk, 300)->align = kit::Label::Align::Left;
  kit::Button* track = ui.Button(name, id, card, {170, y}, {104, 56}, Color::Hex(0xCFCBE3));
  track->pressedScale = 0.97f;
  GameObject* o = &track->gameObject();
  ui.Pill("KnobOff", o, {-24, 0}, {44, 44}, Color::White());
  kit::Sprite* on = ui.Pill("On", o, {0, 0}, {104, 56}, ui::kSecondary);
  ui.Pill("Knob", &on->gameObject(), {24, 0}, {44, 44}, Color::White());
  *mark = &on->gameObject();
  return track;
}

void AddOptions(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kDialog;
  GameObject* root = scene.CreateObject("UIOption");
  m.refs.OptionPanel = root->AddComponent<UIOption>();
  GameObject* card = ModalCard(ui, root, {560, 600});
  ui.Picture("Icon", card, {0, -214}, 72, "ui_gear", ui::kSecondary);
  ui.Text("Heading", card, {0, -144}, eStringIndex::Setting, ui::kHeadingSize, ui::kInk, 480);
  m.optionSwitches[0] = m.refs.OptionPanel->BtnSound =
      Switch(ui, "Sound", "option.sound", card, -48, eStringIndex::Sound, &m.refs.OptionPanel->objBGMON);
  m.optionSwitches[1] = m.refs.OptionPanel->BtnVibration =
      Switch(ui, "Vibration", "option.vibration", card, 48, eStringIndex::Vibration, &m.refs.OptionPanel->objVibON);
  m.optionSwitches[2] = m.refs.OptionPanel->BtnAutoUse =
      Switch(ui, "AutoUse", "option.autouse", card, 144, eStringIndex::AutoUseItems, &m.refs.OptionPanel->objAutoON);
  m.optionClose = m.refs.OptionPanel->BtnClose = ui.Button("Close", "option.close", card, {0, 240}, {240, 80}, ui::kPrimary);
  ui.Text("Label", &m.optionClose->gameObject(), {0, 0}, eStringIndex::Close, 30, ui::kPrimaryText, 200);
}

void AddExit(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kDialog;
  GameObject* root = scene.CreateObject("UIExitGame");
  m.refs.ExitPanel = root->AddComponent<UIExitGame>();
  GameObject* card = ModalCard(ui, root, {540, 340});
  kit::Label* question = ui.Text("Question", card, {0, -66}, eStringIndex::MsgQuit, ui::kHeadingSize * 0.8f, ui::kInk);
  question->size = {460, 120};
  m.exitCancel = m.refs.ExitPanel->BtnCancel = ui.Button("Cancel", "exit.cancel", card, {-124, 80}, {220, 84}, ui::kGhost);
  ui.Text("Label", &m.exitCancel->gameObject(), {0, 0}, eStringIndex::Cancel, 30, ui::kInk, 190);
  m.exitOk = m.refs.ExitPanel->BtnExit = ui.Button("Ok", "exit.ok", card, {124, 80}, {220, 84}, ui::kDanger);
  ui.Text("Label", &m.exitOk->gameObject(), {0, 0}, eStringIndex::Ok, 30, Color::White(), 190);
}

void AddPopup(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPopup;
  GameObject* root = scene.CreateObject("Popup");
  m.popup = root->AddComponent<Popup>();
  GameObject* card = ModalCard(ui, root, {520, 400});
  // Each kind's picture: the coin or the gem that is short, a check with sparkles for a purchase.
  const char* const kShort[2] = {"coin", "gem"};
  for (size_t i = 0; i < 2; ++i) {
    GameObject* look = ui.Node(i == 0 ? "NoCoin" : "NoGem", card, {0, -108});
    ui.Pill("Halo", look, {0, 0}, {132, 132}, Color::Hex(0x6C63FF, 0.1f));
    ui.Picture("Icon", look, {0, 0}, 92, kShort[i]);
    kit::Sprite* mark = ui.Pill("Short", look, {42, 38}, {40, 40}, ui::kDanger);
    mark->outline = Color::White();
    mark->outlineWidth = 3;
    ui.Number("Mark", &mark->gameObject(), {0, 1}, 26, Color::White(), "!");
    m.popup->KindLooks[i] = look;
  }
  GameObject* bought = ui.Node("Bought", card, {0, -108});
  ui.Pill("Halo", bought, {0, 0}, {132, 132}, Color::Hex(0x2EC27E, 0.14f));
  ui.Picture("Icon", bought, {0, 0}, 96, "ui_check", Color::Hex(0x2EC27E));
  ui.Picture("Sparkle", bought, {-62, -44}, 30, "ui_sparkle", ui::kPrimary);
  ui.Picture("Sparkle2", bought, {60, 40}, 22, "ui_sparkle", ui::kPrimary);
  m.popup->KindLooks[2] = bought;
  m.popup->Msg = ui.Number("Msg", card, {0, 4}, 30, ui::kInk);
  m.popup->Msg->size = {440, 96};
  m.popupClose = ui.Button("Close", "popup.close", card, {0, 122}, {220, 80}, ui::kPrimary);
  ui.Text("Label", &m.popupClose->gameObject(), {0, 0}, eStringIndex::Ok, 30, ui::kPrimaryText, 180);
  m.popup->BtnClose = m.popupClose;
  // Short of gems: OK beside the way to the store.
  GameObject* row = ui.Node("StoreRow", card, {0, 122});
  m.popupCloseBeside = ui.Button("Close", "popup.close", row, {-152, 0}, {152, 80}, ui::kGhost);
  ui.Text("Label", &m.popupCloseBeside->gameObject(), {0, 0}, eStringIndex::Ok, 30, ui::kInk, 130);
  m.popupStore = ui.Button("Store", "popup.store", row, {84, 0}, {288, 80}, ui::kPrimary);
  ui.Picture("Gem", &m.popupStore->gameObject(), {-118, 0}, 36, "gem");
  ui.Text("Label", &m.popupStore->gameObject(), {26, 0}, eStringIndex::GetGems, 28, ui::kPrimaryText, 220);
  row->SetActive(false);
  m.popup->BtnCloseBeside = m.popupCloseBeside;
  m.popup->BtnStore = m.popupStore;
  m.popup->StoreRow = row;
  // Nothing opens it yet at the start; it wakes the first time it is shown.
  root->SetActive(false);
}

}  // namespace

MainScene BuildMainScene(eng::Scene& scene, const MainSceneConfig& config) {
  RegisterGamePictures();
  RegisterServicePictures();
  MainScene m;
  m.scene = &scene;
  eng::Scene::BuildScope build(scene);
  // The conductor first: it wakes before everything else and brings up the global managers.
  m.main = scene.CreateObject("SceneMain")->AddComponent<SceneMain>();
  // The play field and its looks (the world camera comes with them).
  m.field = BuildPlayField(scene, config.field);
  static_cast<StageRefs&>(m.refs) = StageRefsOf(m.field);
  if (config.dress) DressPlayField(scene, m.field);
  AddCameras(scene, m);
  // The interface, back to front.
  Ui ui(scene);
  AddPrizeRibbon(ui, scene, m);
  AddHud(ui, scene, m);
  AddTitle(ui, scene, m);
  AddFail(ui, scene, m);
  AddResult(ui, scene, m);
  AddPause(ui, scene, m);
  AddRewardPanels(ui, scene, m);
  AddHeader(ui, scene, m);
  AddOptions(ui, scene, m);
  AddExit(ui, scene, m);
  m.meta = BuildMetaPanels(ui, scene, &m.field.collection->SaveResList, m.field.avatars);
  AddPopup(ui, scene, m);
  m.meta.SetPopup(m.popup);
  AddReplayControls(ui, scene, m);
  m.refs.StorePanel = m.meta.store;
  m.refs.CollectPanel = m.meta.collection;
  m.refs.AvatarPanel = m.meta.avatar;
  m.refs.AvatarUseMsgPanel = m.meta.avatarMsg;
  m.refs.GiftBox = m.giftBox;
  LinkPanels(m.refs);
  AddKeyFocus(scene, m);
  // Every reference the conductor needs is in the record by now; it takes it in this one call.
  m.wired = m.main->Wire(m.refs);
  return m;
}

void LinkPanels(SceneRefs& r) {
  // What the HUD reaches: the stage's clock and items, the player line, the jackpot show and the
  // gift box, which pays into the header.
  r.GamePanel->StageManager = r.StageManager;
  r.GamePanel->KeyPlayer = r.KeyPlayer;
  r.GamePanel->JackpotPanel = r.JackpotPanel;
  r.GamePanel->GiftBox = r.GiftBox;
  r.GiftBox->common = r.CommonPanel;
  // The header opens the pause panel and the store.
  r.CommonPanel->pause = r.PausePanel;
  r.CommonPanel->store = r.StorePanel;
  // The doors of the meta-game: the title, the pause panel and the result open them.
  r.TitlePanel->AvatarPanel = r.AvatarPanel;
  r.TitlePanel->CollectPanel = r.CollectPanel;
  r.TitlePanel->StorePanel = r.StorePanel;
  r.PausePanel->AvatarPanel = r.AvatarPanel;
  r.PausePanel->CollectPanel = r.CollectPanel;
  r.ResultPanel->CollectPanel = r.CollectPanel;
  // The avatar panel switches the player line's avatar and shows the new wallet; the daily reward
  // and the jackpot pay into the header.
  r.AvatarPanel->KeyPlayer = r.KeyPlayer;
  r.AvatarPanel->CommonPanel = r.CommonPanel;
  r.DailyPanel->common = r.CommonPanel;
  r.JackpotPanel->common = r.CommonPanel;
}

void RegisterGameScenes(std::optional<MainScene>* slot, const MainSceneConfig& config) {
  eng::Scene::RegisterScene("SceneInit", [](eng::Scene& s) { s.CreateObject("SceneInit")->AddComponent<SceneInit>(); });
  eng::Scene::RegisterScene("SceneMain", [slot, config](eng::Scene& s) {
    slot->reset();
    slot->emplace(BuildMainScene(s, config));
  });
}

bool StartGameScenes(eng::Scene& scene, float step) {
  scene.LoadScene("SceneInit");
  const int limit = step > 0 ? static_cast<int>(1.0f / step) + 2 : 62;
  for (int i = 0; i < limit; ++i) {
    scene.Frame(step);
    if (scene.activeSceneName() == "SceneMain" && SceneMain::Manager && SceneMain::Manager->started()) return true;
  }
  return false;
}

}  // namespace ringsip
