/*
 * Builds four hidden pieces of interface as trees of objects and hands their live parts over as
 * raw pointers, to the panel component that runs each piece and, for what the scene itself must
 * reach, to `m`. AddRewardPanels runs the four builders in turn, and each first sets `ui.layer`,
 * the shared state that decides where the pieces it makes next are drawn and tapped. Lists are
 * filled in the order of the day or the reward kind, so position in a list carries meaning. Each
 * builder switches its root off last, so nothing shows until that root is made active.
 */
#include "scene/RewardPanels.h"

#include <string>

#include "scene/MainScene.h"
#include "scene/SceneUi.h"
#include "art/Pictures.h"
#include "core/UserInfo.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "flow/PanelGame.h"
#include "kit/Tween.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/GiftBoxCall.h"
#include "ui/RandomGiftBox.h"

namespace ringsip {

namespace {

std::string Num(int n) { return std::to_string(n); }

// ---------------- daily reward ----------------

// One day's cell: its caption, what it pays and the check mark once it is counted.
void AddDayCell(Ui& ui, GameObject* card, PanelDaily* daily, int day, Vec2 at) {
  // Positions inside the cell are offsets from its centre, with y growing downward, so the caption
  // at -62 is near the top.
  kit::Sprite* cell = ui.Pill("Day" + Num(day), card, at, {112, 172}, Color::Hex(0x6C63FF, 0.1f));
  // Pill rounds by half the height, here 86, which is more than half of the cell's width; 20 gives
  // a plain rounded card instead.
  cell->cornerRadius = 20;
  GameObject* o = &cell->gameObject();
  kit::Label* caption = ui.Number("Caption", o, {0, -62}, 22, ui::kInkSoft);
  // Number makes a label of width 0; 104 keeps the caption within the 112 wide cell.
  caption->size = {104, 0};
  // Cells are added from day 1 upward, so the caption of a day is at index day - 1; the check
  // marks below follow the same order.
  daily->NameLabels.push_back(caption);
  // The amounts are read from the panel's own reward rule, so a change there shows here without an
  // edit. A day paying both kinds gets two icon and number pairs, 26 either side of the centre; a
  // day paying one kind gets a single larger pair in the middle, and gems decide which.
  const PanelDaily::Reward r = PanelDaily::RewardOf(day);
  if (r.gems > 0 && r.coins > 0) {
    ui.Picture("Gem", o, {-26, -10}, 44, "gem");
    ui.Number("Gems", o, {-26, 34}, 28, ui::kInk, Num(r.gems));
    ui.Picture("Coin", o, {26, -10}, 44, "coin");
    ui.Number("Coins", o, {26, 34}, 28, ui::kInk, Num(r.coins));
  } else {
    ui.Picture("Icon", o, {0, -10}, 56, r.gems > 0 ? "gem" : "coin");
    ui.Number("Amount", o, {0, 34}, 30, ui::kInk, Num(r.gems > 0 ? r.gems : r.coins));
  }
  // At 78 with a size of 48 the mark reaches 102 below the centre while the cell ends at 86, so it
  // hangs 16 over the lower edge.
  kit::Sprite* check = ui.Picture("Check", o, {0, 78}, 48, "ui_check", Color::Hex(0x2EC27E));
  // Today's mark glows; the panel sets the tween up when it opens.
  auto* glow = check->gameObject().AddComponent<kit::TweenColor>();
  glow->target = check;
  glow->SetEnabled(false);
  check->gameObject().SetActive(false);
  daily->m_checkOns.push_back(&check->gameObject());
}

void AddDaily(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPanel;
  GameObject* root = scene.CreateObject("PanelDaily");
  m.refs.DailyPanel = root->AddComponent<PanelDaily>();
  GameObject* card = ModalCard(ui, root, {640, 660});
  ui.Picture("Icon", card, {0, -252}, 84, "gift");
  ui.Text("Heading", card, {0, -174}, eStringIndex::DailyReward, ui::kHeadingSize, ui::kInk, 560);
  // Cells are 112 wide and 120 apart, leaving gaps of 8: day 1 is at -240, day 3 at 0, day 5 at
  // 240. A sixth would be centred at 360, outside the card's half width of 320.
  for (int day = 1; day <= PanelDaily::RewardDays; ++day)
    AddDayCell(ui, card, m.refs.DailyPanel, day, {-240.0f + 120.0f * static_cast<float>(day - 1), -24});
  // Today's button, the same place for every day: watch, and that day's reward once more.
  for (int day = 1; day <= PanelDaily::RewardDays; ++day) {
    // The buttons of all days share one place and one tap name, so no more than one of them should
    // be active at a time.
    kit::Button* b = ui.Button("Video" + Num(day), "daily.video", card, {0, 142}, {400, 88}, ui::kGem);
    GameObject* o = &b->gameObject();
    kit::Sprite* dot = ui.Pill("Play", o, {-158, 0}, {48, 48}, Color::White());
    ui.Picture("Icon", &dot->gameObject(), {3, 0}, 32, "ui_play", ui::kInk);
    ui.Text("Label", o, {-18, 0}, eStringIndex::View, 30, ui::kInk, 200);
    kit::Sprite* twice = ui.Pill("Twice", o, {140, 0}, {84, 48}, Color::Hex(0xFFFFFF, 0.92f));
    // The literal is split on purpose: a hex escape takes every hex digit that follows, so a 2
    // written directly after \x97 would become part of it. The two bytes are the multiplication
    // sign in UTF-8.
    ui.Number("Times", &twice->gameObject(), {0, 1}, 28, ui::kInk, "\xC3\x97" "2");
    o->SetActive(false);
    // The same button is recorded twice at index day - 1, as a component for the scene and as an
    // object for the panel to switch on.
    m.dailyVideo[static_cast<size_t>(day - 1)] = b;
    m.refs.DailyPanel->m_RewardBtns.push_back(o);
  }
  m.dailyClose = m.refs.DailyPanel->BtnClose = ui.Button("Close", "daily.close", card, {0, 258}, {240, 76}, ui::kGhost);
  ui.Text("Label", &m.dailyClose->gameObject(), {0, 0}, eStringIndex::Close, 30, ui::kInk, 200);
  // It wakes the first time a day is shown.
  root->SetActive(false);
}

// ---------------- gift box ----------------

// What one reward of the box pays, under its text.
void AddGiftReward(Ui& ui, GameObject* text, RandomGiftBox::eReward kind) {
  // Offsets here are from the text node, which AddGiftBox puts at -62 in the window, so a row at
  // 58 ends up about 4 above the window's centre.
  switch (kind) {
    case RandomGiftBox::eReward::Gems:
      ui.Picture("Gem", text, {-30, 58}, 52, "gem");
      ui.Number("Amount", text, {26, 60}, 36, ui::kInk, Num(RandomGiftBox::RewardGems));
      break;
    case RandomGiftBox::eReward::Coin:
      ui.Picture("Coin", text, {-30, 58}, 52, "coin");
      ui.Number("Amount", text, {26, 60}, 36, ui::kInk, Num(RandomGiftBox::RewardCoins));
      break;
    case RandomGiftBox::eReward::Item:
      // The row starts at -90 and steps by 60, which is centred for four items (-90, -30, 30, 90);
      // another ItemMax needs another start.
      for (int i = 0; i < UserInfo::ItemMax; ++i)
        ui.Picture("Item" + Num(i), text, {-90.0f + 60.0f * static_cast<float>(i), 58}, 50, ItemPictureName(i));
      break;
    case RandomGiftBox::eReward::JackpotLetter:
      // Seven letters, 40 wide and 44 apart, run from -132 to 132 around the centre.
      for (int i = 0; i < 7; ++i)
        ui.Picture("Letter" + Num(i), text, {-132.0f + 44.0f * static_cast<float>(i), 58}, 40, LetterPictureName(i));
      break;
  }
}

// Hangs the box on the game panel instead of a root of its own, so GamePanel must be set in
// `m.refs` before this runs.
void AddGiftBox(Ui& ui, MainScene& m) {
  ui.layer = layer::kHud;
  GameObject* hud = &m.refs.GamePanel->gameObject();
  GameObject* root = ui.Node("GiftBox", hud, {0, 0});
  m.giftBox = root->AddComponent<RandomGiftBox>();

  // The box, under the header on the right, clear of the stage badge.
  kit::Sprite* box = ui.Picture("Box", root, {628, 196}, 104, "gift");
  GameObject* b = &box->gameObject();
  auto* fade = b->AddComponent<kit::TweenAlpha>();
  fade->target = box;
  fade->from = 0;
  fade->to = 1;
  fade->duration = 0.4f;
  fade->SetEnabled(false);
  // The button is added straight to the picture's object, not through `ui.Button`, which would
  // make another object with a shadow. Its layer, name and size therefore have to be set by hand.
  m.giftOpen = b->AddComponent<kit::Button>();
  m.giftOpen->name = "gift.open";
  m.giftOpen->layer = ui.layer;
  // Slightly larger than the 104 picture, for 4 more pixels of tap area on each side.
  m.giftOpen->size = {112, 112};
  m.giftOpen->shape = kit::Button::Shape::Circle;
  m.giftOpen->color = Color::Clear();
  m.giftBox->Spr = box;
  m.giftBox->TwAlpha = fade;
  m.giftBox->BtnBox = m.giftOpen;
  // While it waits for a tap it hops now and then.
  auto* call = root->AddComponent<GiftBoxCall>();
  // The component sits on the root but is given the box's transform to move, so the reward window
  // stays out of it.
  call->Box = m.giftBox;
  call->Target = &b->transform;

  // The reward window, in the upper half (the lower half is the hold area).
  CardLook* wnd = ui.Card("Notice", root, {360, 452}, {560, 360});
  GameObject* w = &wnd->gameObject();
  ui.Picture("Icon", w, {0, -176}, 84, "gift");
  // Indexed by the numeric value of eReward, because the loop casts `k` to it. This table,
  // TextList and the switch in AddGiftReward must keep one order, or a text would stand over the
  // wrong prize.
  constexpr eStringIndex kTexts[RandomGiftBox::RewardKinds] = {
      eStringIndex::MsgViewVideoGem, eStringIndex::MsgViewVideoCoin, eStringIndex::MsgViewVideoItem,
      eStringIndex::MsgViewVideoJackpot};
  for (int k = 0; k < RandomGiftBox::RewardKinds; ++k) {
    GameObject* text = ui.Node("Text" + Num(k), w, {0, -62});
    kit::Label* l = ui.Text("Label", text, {0, -16}, kTexts[k], 28, ui::kInk, 480);
    l->size = {480, 80};
    AddGiftReward(ui, text, static_cast<RandomGiftBox::eReward>(k));
    text->SetActive(false);
    m.giftBox->TextList.push_back(text);
  }
  m.giftVideo = m.giftBox->BtnVideo = ui.Button("Video", "gift.video", w, {0, 110}, {320, 84}, ui::kGem);
  kit::Sprite* dot = ui.Pill("Play", &m.giftVideo->gameObject(), {-116, 0}, {48, 48}, Color::White());
  ui.Picture("Icon", &dot->gameObject(), {3, 0}, 32, "ui_play", ui::kInk);
  ui.Text("Label", &m.giftVideo->gameObject(), {22, 0}, eStringIndex::View, 30, ui::kInk, 200);
  m.giftClose = m.giftBox->BtnClose = ui.Button("Close", "gift.close", w, {244, -144}, {60, 60}, ui::kGhost, true);
  ui.Number("X", &m.giftClose->gameObject(), {0, 1}, 34, ui::kInk, "\xC3\x97");
  // Hidden separately from the root, so that switching the root on brings up the box alone and the
  // window can follow later.
  w->SetActive(false);
  m.giftBox->NoticeWnd = w;
  root->SetActive(false);
}

// ---------------- jackpot ----------------

// The title's "play": the seven letters pop up with a turn, overshoot and settle.
eng::AnimationClip TitleClip() {
  eng::AnimationClip clip;
  // Taken from the panel's constant, so the clip and whoever plays it by name share one spelling.
  clip.name = PanelJackpot::ClipName;
  clip.length = 1.2f;
  // The last key falls exactly on the clip's length and ends at scale 1 with no turn, so the
  // letters come to rest in their laid-out place.
  clip.keys = {{0, {0, 0}, -24, {}},
               {0.45f, {1.3f, 1.3f}, 8, {}},
               {0.8f, {0.92f, 0.92f}, -3, {}},
               {1.2f, {1, 1}, 0, {}}};
  return clip;
}

void AddJackpot(Ui& ui, eng::Scene& scene, MainScene& m) {
  ui.layer = layer::kPanel;
  GameObject* root = scene.CreateObject("PanelJackpot");
  m.refs.JackpotPanel = root->AddComponent<PanelJackpot>();
  ModalDim(ui, root);
  // Dim and card are made separately because ModalCard would also add the grow and shrink tween;
  // this card has none.
  CardLook* card = ui.Card("Card", root, {360, 660}, {600, 600});
  GameObject* c = &card->gameObject();
  ui.Text("Heading", c, {0, -232}, eStringIndex::JackpotTitle, ui::kTitleSize, ui::kInk, 540);

  // The title: the seven letters.
  GameObject* title = ui.Node("Title", c, {0, -110});
  // Letters of 70 at steps of 74 run from -222 to 222, so the row's outer edges at 257 stay within
  // the card's half width of 300.
  for (int i = 0; i < 7; ++i)
    ui.Picture("Letter" + Num(i), title, {-222.0f + 74.0f * static_cast<float>(i), 0}, 70, LetterPictureName(i));
  // Clip and punch both sit on the parent node, so the seven letters move as one word.
  title->AddComponent<eng::Animation>()->AddClip(TitleClip());
  auto* punch = title->AddComponent<PunchScale>();
  punch->peak = 1.15f;
  punch->duration = 0.4f;
  punch->SetEnabled(false);
  m.refs.JackpotPanel->JackpotText = title;
  m.refs.JackpotPanel->JackpotTextTween = punch;

  // Revealed one after the other: the words, then the prize.
  kit::Label* words = ui.Text("AllLetters", c, {0, -8}, eStringIndex::JackpotAllLetters, 30, ui::kInkSoft, 540);
  words->gameObject().SetActive(false);
  kit::Sprite* prize = ui.Pill("Prize", c, {0, 82}, {240, 84}, Color::Hex(0x3DDCFF, 0.18f));
  ui.Picture("Gem", &prize->gameObject(), {-70, 0}, 56, "gem");
  ui.Number("Amount", &prize->gameObject(), {30, 2}, 48, ui::kInk, "+" + Num(PanelJackpot::JackPotJewel));
  prize->gameObject().SetActive(false);
  // The order of this list matters: the words come first and the prize second.
  m.refs.JackpotPanel->HideTextList = {&words->gameObject(), &prize->gameObject()};

  // The jewels rain over the card for as long as the count runs, then the last ones land.
  GameObject* jewels = ui.Node("Jewels", root, {360, 300});
  auto* rain = jewels->AddComponent<eng::ParticleSystem>();
  // The particle system is not made by the Ui helper, so its drawing space and layer must be set
  // here to place it among the interface pieces.
  rain->space = eng::DrawSpace::Interface;
  rain->layer = ui.layer;
  rain->blend = eng::BlendMode::Alpha;
  rain->startColor = ui::kGem;
  rain->burstCount = 24;
  rain->startLifetime = 1.4f;
  rain->startSpeed = 360;
  rain->startSize = 22;
  rain->gravity = -700;  // down the screen
  rain->duration = 1;
  rain->ratePerSecond = 30;
  rain->loop = true;
  // Called after the settings above are final. At 30 a second and 1.4 seconds of life, about 42
  // jewels are in flight at a time, besides the burst.
  rain->ReservePool();
  jewels->SetActive(false);
  m.refs.JackpotPanel->JewelEffect = jewels;

  // The header stays in sight over the dim (its gems count along) but takes no taps meanwhile:
  // an invisible blocker over it, with the return button above that.
  ui.layer = layer::kDialog;
  // Layer 180 lies over both the header at 150 and its wallet at 170. The shield must be made
  // before the return button, since within a layer the later piece catches the tap.
  auto* shield = ui.Node("Shield", root, {0, 0})->AddComponent<kit::Blocker>();
  shield->layer = ui.layer;
  shield->color = Color::Clear();
  // A child of the root, not of the card, so the card's centre of 660 is added by hand; if the
  // card moves, this must move with it.
  m.jackpotReturn = ui.Button("Return", "jackpot.return", root, {360, 660 + 208}, {280, 88}, ui::kPrimary);
  ui.Text("Label", &m.jackpotReturn->gameObject(), {0, 0}, eStringIndex::Ok, ui::kButtonSize, ui::kPrimaryText, 240);
  m.jackpotReturn->gameObject().SetActive(false);
  m.refs.JackpotPanel->ReturnButton = &m.jackpotReturn->gameObject();
  root->SetActive(false);
}

// ---------------- rating ----------------

void AddRating(Ui& ui, eng::Scene& scene, MainScene& m) {
  // Over the result it comes from, and over the header: a question that waits for its answer.
  ui.layer = layer::kMeta;
  GameObject* root = scene.CreateObject("PanelRating");
  m.refs.RatingPanel = root->AddComponent<PanelRating>();
  GameObject* card = ModalCard(ui, root, {560, 460});
  // Five stars at steps of 64 run from -128 to 128, with the third in the middle.
  for (int i = 0; i < 5; ++i)
    ui.Picture("Star" + Num(i), card, {-128.0f + 64.0f * static_cast<float>(i), -150}, 58, "star");
  kit::Label* msg = ui.Text("Message", card, {0, -34}, eStringIndex::MsgGameRating, 30, ui::kInk);
  msg->size = {480, 120};
  // Both answers are 220 wide and 124 off the centre, which leaves a gap of 28 between them.
  m.ratingLater = m.refs.RatingPanel->BtnLater = ui.Button("Later", "rating.later", card, {-124, 132}, {220, 84}, ui::kGhost);
  ui.Text("Label", &m.ratingLater->gameObject(), {0, 0}, eStringIndex::RatingLater, 30, ui::kInk, 190);
  m.ratingOk = m.refs.RatingPanel->BtnRate = ui.Button("Rate", "rating.ok", card, {124, 132}, {220, 84}, ui::kPrimary);
  ui.Text("Label", &m.ratingOk->gameObject(), {0, 0}, eStringIndex::RatingRate, 30, ui::kPrimaryText, 190);
  root->SetActive(false);
}

}  // namespace

// The gift box takes no scene because it attaches to the HUD; the other three create roots of
// their own. On return `ui.layer` is still the rating's, so a caller that goes on building must
// set its own layer first.
void AddRewardPanels(Ui& ui, eng::Scene& scene, MainScene& m) {
  AddGiftBox(ui, m);
  AddDaily(ui, scene, m);
  AddJackpot(ui, scene, m);
  AddRating(ui, scene, m);
}

}  // namespace ringsip
