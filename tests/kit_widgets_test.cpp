/*
 * Drives the widgets through their fields, setters and pointer clicks, then judges them by what
 * they report and by the draw commands they emit. Most cases build widgets with the fixture's
 * Make, optionally step 1/60 s frames, and call Draw or CmdsOf. Both refill the fixture's single
 * draw list, so commands fetched before a change must be fetched again after it. The text measurer
 * and the registered pictures are global; the fixture resets them around each test, which lets a
 * test install its own. Expected positions are interface pixels with y growing downwards.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Toggle.h"
#include "kit/Tween.h"
#include "kit/Widget.h"
#include "tests/kit_test_support.h"

namespace {

using eng::DrawCmd;
using eng::Vec2;
using kittest::KitScene;

// ---------------- text measuring ----------------

TEST(KitTextMeasure, ApproximationCountsWideCharactersDouble) {
  struct Case {
    const char* text;
    float units;  // in font sizes
  };
  // A narrow character counts half a font size and a wide one a whole: "Score 100 점" is ten narrow
  // and one wide, 10 * 0.5 + 1 = 6. The literal with the stray bytes is split in two because a hex
  // escape would otherwise swallow the "ab" after it.
  const Case cases[] = {
      {"", 0},
      {"abcd", 2},
      {"한국어", 3},
      {"日本語テキスト", 7},
      {"简体中文", 4},
      {"Ｆｕｌｌ", 4},           // full-width forms
      {"Cafe\xCC\x81", 2},       // combining accent takes no room
      {"Score 100 점", 6},  // mixed
      {"\xFF\xFE" "ab", 2},      // stray bytes count as narrow characters
      {"\xE4\xB8", 1},           // a code point cut short: two stray bytes
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(kit::ApproxTextWidth(c.text, 20), c.units * 20) << c.text;
}

// ---------------- labels ----------------

// Widths from a measurer like a real font's: rounded up to whole pixels, plus a fixed margin.
float HintedWidth(std::string_view text, float size) { return std::ceil(kit::ApproxTextWidth(text, size) * 1.07f) + 6; }

// Works out the widest line apart from the label's own layout, so the fitting test has something
// to compare TextWidth() with. It uses whichever measurer is installed at the time.
float WidestLine(const std::string& text, float size) {
  float widest = 0;
  size_t pos = 0;
  // The last line has no line break, so nl becomes text.size() and pos one more, which ends the
  // loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line(text.data() + pos, nl - pos);
    // Empty lines are skipped because HintedWidth gives even an empty text its 6 px margin.
    if (!line.empty()) widest = std::max(widest, kit::MeasureText(line, size));
    pos = nl + 1;
  }
  return widest;
}

// The parameter picks the measurer: false keeps the estimate the fixture has just restored, true
// installs HintedWidth.
class KitLabelFit : public KitScene, public ::testing::WithParamInterface<bool> {};

TEST_P(KitLabelFit, NeverOverflowsItsBox) {
  if (GetParam()) kit::SetTextMeasure(HintedWidth);
  struct Case {
    const char* text;
    float font;
    Vec2 box;
  };
  // A box side of 0 means no limit in that direction. For "W" in 8 px with HintedWidth, size 3
  // gives ceil(1.605) + 6 = 8 and fits, while size 4 gives ceil(2.14) + 6 = 9 and does not.
  const Case cases[] = {
      {"Play", 32, {300, 0}},                                                     // fits as it is
      {"Congratulations! You have cleared the stage", 44, {560, 0}},
      {"Herzlichen Glückwunsch zum Abschluss der Stufe", 32, {400, 60}},
      {"스테이지를 클리어했습니다! 보석을 받으세요", 32, {360, 0}},
      {"ステージクリア！ジェムを受け取ってください", 32, {300, 48}},
      {"恭喜过关！请领取宝石奖励", 44, {200, 0}},
      {"第一行\nThe second line is much longer than the first", 24, {240, 0}},
      {"one\ntwo\nthree\nfour", 40, {0, 100}},                                  // height only
      {"Ringsip", 64, {30, 0}},                                                   // very narrow box
      {"W", 24, {8, 0}},
      {"Ünïcödé\xCC\x81 mixed 混合 텍스트 ✓", 32, {250, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* label = Make<kit::Label>("label", {360, 640});
    label->fontSize = c.font;
    label->size = c.box;
    label->SetText(c.text);
    const float s = label->FittedFontSize();
    ASSERT_GE(s, 0.0f);
    EXPECT_LE(s, c.font);
    const int lines = label->LineCount();
    if (c.box.x > 0) {
      EXPECT_LE(WidestLine(c.text, s), c.box.x);
    }
    if (c.box.y > 0) {
      // The first line takes one font size and each further line lineSpacing of them, so four
      // lines at a spacing of 1.5 would need 5.5 sizes. The small allowance covers float rounding.
      EXPECT_LE(s * (1 + (lines - 1) * label->lineSpacing), c.box.y + 1e-3f);
    }
    EXPECT_FLOAT_EQ(label->TextWidth(), s > 0 ? WidestLine(c.text, s) : 0);
    // The check for needless shrinking makes sense only if the next pixel size is still within the
    // label's own fontSize; otherwise that limit, not the box, stops the growth.
    if (s < c.font && s >= 1 && s + 1 <= c.font) {
      // Shrunk no more than needed: one pixel larger would overflow.
      const bool widthFits = c.box.x <= 0 || WidestLine(c.text, s + 1) <= c.box.x;
      const bool heightFits = c.box.y <= 0 || (s + 1) * (1 + (lines - 1) * label->lineSpacing) <= c.box.y;
      EXPECT_FALSE(widthFits && heightFits) << "fitted " << s;
    }
    // Whatever is drawn stays inside the box.
    for (const DrawCmd& cmd : Draw().cmds()) {
      if (cmd.kind != DrawCmd::Kind::Text) continue;
      // For a text command, width carries the font size in pixels, not the extent of the text.
      EXPECT_FLOAT_EQ(cmd.width, s);
      if (c.box.x > 0) {
        EXPECT_LE(kit::MeasureText(list.text(cmd), cmd.width), c.box.x);
      }
    }
    // Without this the next case's Draw would also return this label's commands, whose size
    // differs from the new s.
    scene.DestroyImmediate(&label->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Measurers, KitLabelFit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Hinted" : "Approximate"; });

// This measurer answers the same huge width for every size, so shrinking never helps. The fit must
// then end at 0 and emit no command, rather than overflow the 200 px box.
TEST_F(KitScene, LabelThatFitsAtNoSizeDrawsNothing) {
  kit::SetTextMeasure([](std::string_view, float) { return 1e9f; });
  auto* label = Make<kit::Label>("label", {360, 640});
  label->size = {200, 0};
  label->SetText("anything");
  EXPECT_EQ(label->FittedFontSize(), 0.0f);
  EXPECT_TRUE(CmdsOf(DrawCmd::Kind::Text).empty());
}

// Layout is lazy: a change only marks the label dirty, and drawing or asking for the fitted size
// measures again. The counting measurer shows that unchanged labels cost no measuring at all.
TEST_F(KitScene, LabelMeasuresOnlyWhenSomethingChanged) {
  int calls = 0;
  kit::SetTextMeasure([&](std::string_view t, float s) {
    ++calls;
    return kit::ApproxTextWidth(t, s);
  });
  auto* label = Make<kit::Label>("label", {360, 640});
  label->size = {100, 0};
  label->SetText("a rather long caption");
  EXPECT_TRUE(label->dirty());
  // The revision follows the text alone: it rises by one for a different text and stays put for
  // the same text, a new box, a new font size or a new measurer.
  const uint32_t rev = label->revision();
  Draw();
  EXPECT_FALSE(label->dirty());
  EXPECT_GT(calls, 0);

  calls = 0;
  label->SetText("a rather long caption");  // the same text
  EXPECT_FALSE(label->dirty());
  EXPECT_EQ(label->revision(), rev);
  for (int i = 0; i < 5; ++i) Draw();
  EXPECT_EQ(calls, 0);

  label->SetText("short");
  EXPECT_TRUE(label->dirty());
  EXPECT_EQ(label->revision(), rev + 1);
  Draw();
  EXPECT_GT(calls, 0);
  // "short" takes 5 * 0.5 * 24 = 60 px of the 100 px box, so the label returns to its full size
  // after the long caption had shrunk it.
  EXPECT_FLOAT_EQ(label->FittedFontSize(), 24);

  // The box, the font size and a new measurer are changes too.
  label->size = {20, 0};
  EXPECT_TRUE(label->dirty());
  EXPECT_LT(label->FittedFontSize(), 24);
  label->fontSize = 30;
  EXPECT_TRUE(label->dirty());
  // Clears the mark left by the font size, so that the next dirty() can only come from the new
  // measurer.
  label->Layout();
  kit::SetTextMeasure([](std::string_view t, float s) { return 2 * kit::ApproxTextWidth(t, s); });
  EXPECT_TRUE(label->dirty());
  EXPECT_EQ(label->revision(), rev + 1);
}

TEST_F(KitScene, LabelLinesAndAlignment) {
  auto* label = Make<kit::Label>("label", {360, 640});
  label->fontSize = 20;
  label->lineSpacing = 1.5f;
  label->size = {400, 0};
  label->SetText("top\n\nbottom");
  struct Case {
    kit::Label::Align align;
    float x;
  };
  // The box is 400 wide around x = 360, so its edges lie at 160 and 560. A command's x is the
  // anchor its alignment refers to, not the middle of the text.
  for (const Case& c : {Case{kit::Label::Align::Left, 160}, Case{kit::Label::Align::Center, 360},
                        Case{kit::Label::Align::Right, 560}}) {
    label->align = c.align;
    auto texts = CmdsOf(DrawCmd::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);  // the empty middle line draws nothing but takes its place
    EXPECT_EQ(list.text(*texts[0]), "top");
    EXPECT_EQ(list.text(*texts[1]), "bottom");
    EXPECT_EQ(texts[0]->align, static_cast<int>(c.align));
    EXPECT_FLOAT_EQ(texts[0]->center.x, c.x);
    // Three lines 30 px apart, centred on the label: middles at -30, 0, +30 (y down).
    EXPECT_FLOAT_EQ(texts[0]->center.y, 610);
    EXPECT_FLOAT_EQ(texts[1]->center.y, 670);
    EXPECT_EQ(texts[0]->space, eng::DrawSpace::Interface);
  }
}

// Position and font size both pass through the parent's scale: 360 + 100 * 0.5 = 410, 640 - 40 *
// 0.5 = 620, and 32 * 0.5 = 16 px.
TEST_F(KitScene, LabelFollowsTheWorldTransform) {
  auto* panel = Make<kit::Group>("panel", {360, 640});
  panel->transform().localScale = {0.5f, 0.5f, 1};
  auto* label = Make<kit::Label>("label", {100, -40}, &panel->gameObject());
  label->fontSize = 32;
  label->SetText("Hi");
  auto texts = CmdsOf(DrawCmd::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0]->width, 16);
  EXPECT_FLOAT_EQ(texts[0]->center.x, 410);
  EXPECT_FLOAT_EQ(texts[0]->center.y, 620);
  // Scaled to nothing (a panel at the start of its grow): nothing drawn, nothing broken.
  panel->transform().localScale = {0, 0, 1};
  EXPECT_TRUE(CmdsOf(DrawCmd::Kind::Text).empty());
}

// ---------------- alpha and tint ----------------

TEST_F(KitScene, AlphaMultipliesDownTheHierarchy) {
  auto* panel = Make<kit::Group>("panel", {360, 640});
  auto* card = Make<kit::Sprite>("card", {0, 0}, &panel->gameObject());
  card->color = eng::Color(1, 1, 1, 0.96f);  // the card's own opacity: not passed down
  auto* label = Make<kit::Label>("label", {0, 0}, &card->gameObject());
  label->color = eng::Color(0, 0, 0, 1);
  label->SetText("x");
  auto* inner = Make<kit::Group>("inner", {0, 0}, &card->gameObject());
  auto* icon = Make<kit::Sprite>("icon", {0, 0}, &inner->gameObject());

  // Each widget's alpha is multiplied by those above it: the card and its label get 0.5 * 0.8 =
  // 0.4, the icon 0.4 * 0.25 = 0.1. The 0.96 in the card's colour counts for the card's own
  // command only.
  panel->alpha = 0.5f;
  card->alpha = 0.8f;
  inner->alpha = 0.25f;
  EXPECT_FLOAT_EQ(card->FinalAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(icon->FinalAlpha(), 0.1f);

  const auto& cmds = Draw().cmds();
  // Groups emit no command of their own, and parents come before their children.
  ASSERT_EQ(cmds.size(), 3u);  // card, label, icon
  EXPECT_FLOAT_EQ(cmds[0].color.a, 0.96f * 0.4f);
  EXPECT_FLOAT_EQ(cmds[1].color.a, 0.4f);
  EXPECT_FLOAT_EQ(cmds[2].color.a, 0.1f);

  panel->alpha = 0;  // faded out: nothing drawn
  EXPECT_TRUE(Draw().cmds().empty());
}

// A tint takes red, green and blue from color but its fourth value from alpha. The 0.9 in color is
// therefore neither reported by GetTint nor overwritten by SetTint.
TEST_F(KitScene, TintIsColourWithTheWidgetAlpha) {
  auto* sprite = Make<kit::Sprite>("s", {0, 0});
  sprite->color = eng::Color(0.2f, 0.4f, 0.6f, 0.9f);
  sprite->alpha = 0.5f;
  kit::Tintable* t = sprite;
  EXPECT_EQ(t->GetTint(), eng::Color(0.2f, 0.4f, 0.6f, 0.5f));
  t->SetTint({1, 0, 0.5215f, 0.25f});
  EXPECT_EQ(sprite->color, eng::Color(1, 0, 0.5215f, 0.9f));
  EXPECT_FLOAT_EQ(sprite->alpha, 0.25f);
}

TEST_F(KitScene, AlphaTweenFadesAPanel) {
  auto* panel = Make<kit::Group>("panel", {360, 640});
  auto* label = Make<kit::Label>("label", {0, 0}, &panel->gameObject());
  label->SetText("fade");
  auto* tw = panel->gameObject().AddComponent<kit::TweenAlpha>();
  tw->from = 1;
  tw->to = 0;
  tw->duration = 0.5f;
  tw->ResetToBeginning();
  tw->PlayForward();
  // Fifteen frames are 0.25 s, half of the tween; the bounds are loose so that the easing curve
  // does not matter. The 30 frames after that run past the end, where the value must hold at `to`.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_GT(label->FinalAlpha(), 0.0f);
  EXPECT_LT(label->FinalAlpha(), 1.0f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.0f);
  EXPECT_TRUE(CmdsOf(DrawCmd::Kind::Text).empty());
}

// ---------------- sprites ----------------

TEST_F(KitScene, SpriteShapesFollowTheTransform) {
  // The parent doubles everything: x is 100 + 10 * 2 = 120, the 50 x 20 box becomes 100 x 40, the
  // corner radius 12, and the shadow drops by 8 to y = 208.
  auto* parent = Make<kit::Group>("p", {100, 200});
  parent->transform().localScale = {2, 2, 1};
  auto* rect = Make<kit::Sprite>("rect", {10, 0}, &parent->gameObject());
  rect->size = {50, 20};
  rect->cornerRadius = 6;
  rect->shadowColor = eng::Color(0, 0, 0, 0.3f);
  rect->shadowOffset = {0, 4};
  auto* circle = Make<kit::Sprite>("circle", {0, 0}, &parent->gameObject());
  circle->shape = kit::Sprite::Shape::Circle;
  circle->size = {40, 30};
  circle->layer = 2;

  const auto& cmds = Draw().cmds();
  ASSERT_EQ(cmds.size(), 3u);
  // Shadow first, offset by the scaled offset.
  EXPECT_EQ(cmds[0].kind, DrawCmd::Kind::RoundRect);
  EXPECT_EQ(cmds[0].center, Vec2(120, 208));
  EXPECT_FLOAT_EQ(cmds[0].color.a, 0.3f);
  EXPECT_EQ(cmds[1].center, Vec2(120, 200));
  EXPECT_FLOAT_EQ(cmds[1].a, 100);
  EXPECT_FLOAT_EQ(cmds[1].b, 40);
  EXPECT_FLOAT_EQ(cmds[1].c, 12);
  EXPECT_EQ(cmds[2].kind, DrawCmd::Kind::Circle);
  // For a circle, a is the radius: the smaller side 30 doubles to a diameter of 60, which gives 30
  // again.
  EXPECT_FLOAT_EQ(cmds[2].a, 30);  // the smaller side
  EXPECT_EQ(cmds[2].layer, 2);
}

TEST_F(KitScene, PictureDrawsInTheUnitSquareOnTheSpritesLayer) {
  // Pictures are painted in a square from -0.5 to 0.5 and stretched to the sprite's size. Here
  // (0.5, 0.5) lands 40 px right of and below (300, 400), and the radius 0.1 becomes 8 px.
  const int dotHandle = kit::RegisterPicture("dot", [](kit::PicturePen& p, int) {
    p.Circle({0.5f, 0.5f}, 0.1f, eng::Color::White());
    p.Poly({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0}}, eng::Color::White());
  });
  auto* s = Make<kit::Sprite>("icon", {300, 400});
  s->size = {80, 80};
  s->layer = 5;
  s->color = eng::Color(1, 0, 0, 1);
  s->alpha = 0.5f;
  // An unknown name is refused and leaves the sprite's shape as it was.
  EXPECT_FALSE(s->SetPictureName("missing"));
  EXPECT_EQ(s->shape, kit::Sprite::Shape::RoundRect);
  ASSERT_TRUE(s->SetPictureName("dot"));
  EXPECT_EQ(s->picture, dotHandle);
  EXPECT_EQ(s->pictureName(), "dot");

  const auto& d = Draw();
  ASSERT_EQ(d.cmds().size(), 2u);
  const DrawCmd& dot = d.cmds()[0];
  EXPECT_EQ(dot.kind, DrawCmd::Kind::Circle);
  EXPECT_EQ(dot.space, eng::DrawSpace::Interface);
  EXPECT_EQ(dot.layer, 5);
  EXPECT_EQ(dot.center, Vec2(340, 440));  // the box's bottom-right corner
  EXPECT_FLOAT_EQ(dot.a, 8);
  EXPECT_EQ(dot.color, eng::Color(1, 0, 0, 0.5f));  // white painted, in the sprite's colour
  const DrawCmd& tri = d.cmds()[1];
  ASSERT_EQ(tri.count, 3u);
  // A polygon's command holds only a range, first and count, into the list's shared point array.
  EXPECT_EQ(d.points()[tri.first], Vec2(260, 360));
  EXPECT_EQ(tri.layer, 5);
}

// ---------------- buttons' looks ----------------

TEST_F(KitScene, PressedButtonShrinksWithItsChildrenAndDisabledGreysThem) {
  auto* button = Make<kit::Button>("b", {360, 1000});
  button->size = {200, 80};
  auto* caption = Make<kit::Label>("caption", {0, 20}, &button->gameObject());
  caption->fontSize = 32;
  caption->SetText("Go");

  auto texts = CmdsOf(DrawCmd::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0]->width, 32);

  // Pressing scales the drawing to 0.95 at once, without a frame: the 200 px box draws at 190, and
  // the caption's offset of 20 becomes 19.
  button->Press();
  auto rects = CmdsOf(DrawCmd::Kind::RoundRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_FLOAT_EQ(rects[0]->a, 190);
  EXPECT_FLOAT_EQ(rects[0]->color.g, button->color.g * button->pressedTint.g);
  texts = CmdsOf(DrawCmd::Kind::Text);
  EXPECT_FLOAT_EQ(texts[0]->width, 32 * 0.95f);
  EXPECT_FLOAT_EQ(texts[0]->center.y, 1000 + 20 * 0.95f);
  // The press does not move the hit area.
  EXPECT_TRUE(button->HitTest({459, 1000}));
  button->Release(false);

  // The disabled tint reaches the caption too, though it is a separate label below the button.
  button->isEnabled = false;
  rects = CmdsOf(DrawCmd::Kind::RoundRect);
  EXPECT_FLOAT_EQ(rects[0]->color.a, button->disabledTint.a);
  texts = CmdsOf(DrawCmd::Kind::Text);
  EXPECT_FLOAT_EQ(texts[0]->color.a, button->disabledTint.a);
  EXPECT_FLOAT_EQ(texts[0]->width, 32);
}

// ---------------- toggles ----------------

TEST_F(KitScene, ToggleFlipsOnClickAndTellsOnlyChanges) {
  auto* t = Make<kit::Toggle>("t", {360, 640});
  std::vector<bool> changes;
  int clicks = 0;
  t->onChange = [&](bool v) { changes.push_back(v); };
  t->onClick = [&] { ++clicks; };
  EXPECT_FALSE(t->value());

  Click({360, 640});
  EXPECT_TRUE(t->value());
  Click({360, 640});
  EXPECT_FALSE(t->value());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(clicks, 2);

  t->Set(false);  // no change, no event
  // The second argument turns the event off: the value changes but onChange stays silent, so the
  // count remains 2.
  t->Set(true, false);
  EXPECT_TRUE(t->value());
  EXPECT_EQ(changes.size(), 2u);
  t->isEnabled = false;
  Click({360, 640});
  EXPECT_TRUE(t->value());
}

TEST_F(KitScene, ToggleKnobSlidesToItsValue) {
  auto* t = Make<kit::Toggle>("t", {360, 640});
  t->size = {104, 56};
  t->slideSeconds = 0.1f;
  t->Set(true);
  // One frame is a sixth of the 0.1 s slide, so the knob must be on its way, neither still at 0
  // nor already at 1.
  Frame();
  EXPECT_GT(t->knob(), 0.0f);
  EXPECT_LT(t->knob(), 1.0f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(t->knob(), 1.0f);
  auto circles = CmdsOf(DrawCmd::Kind::Circle);
  ASSERT_EQ(circles.size(), 1u);
  // When on, the knob rests half the track's height from its right end: 360 + 104 / 2 - 56 / 2 =
  // 384.
  EXPECT_FLOAT_EQ(circles[0]->center.x, 360 + 52 - 28);
  auto track = CmdsOf(DrawCmd::Kind::RoundRect);
  ASSERT_EQ(track.size(), 1u);
  EXPECT_EQ(track[0]->color, t->onColor);
}

TEST_F(KitScene, GroupedTogglesActAsTabs) {
  std::vector<kit::Toggle*> tabs;
  std::vector<std::string> log;
  {
    // The tabs are configured inside one build scope, so group and startsActive are set on all
    // three before it closes.
    eng::Scene::BuildScope build(scene);
    for (int i = 0; i < 3; ++i) {
      auto* t = Make<kit::Toggle>("tab" + std::to_string(i), {200.0f + 150 * i, 300});
      t->group = 7;
      t->startsActive = i == 1;
      // The index is captured by value because the callback runs after the loop has ended.
      t->onChange = [&log, i](bool v) { log.push_back(std::to_string(i) + (v ? "+" : "-")); };
      tabs.push_back(t);
    }
  }
  auto* loner = Make<kit::Toggle>("other", {360, 900});
  loner->Set(true);
  EXPECT_FALSE(tabs[0]->value());
  EXPECT_TRUE(tabs[1]->value());
  EXPECT_TRUE(log.empty());  // the initial state is not a change

  Click({200, 300});
  // The old tab reports off before the new one reports on, so a listener never hears of two tabs
  // on at once.
  EXPECT_EQ(log, (std::vector<std::string>{"1-", "0+"}));
  Click({200, 300});  // the tab that is on stays on
  EXPECT_TRUE(tabs[0]->value());
  EXPECT_EQ(log.size(), 2u);
  // The group rule holds for Set from code as well as for clicks.
  tabs[2]->Set(true);
  EXPECT_FALSE(tabs[0]->value());
  EXPECT_FALSE(tabs[1]->value());
  EXPECT_TRUE(loner->value());  // another group is left alone
}

// ---------------- progress bars ----------------

TEST_F(KitScene, ProgressBarClampsItsValue) {
  auto* bar = Make<kit::ProgressBar>("bar", {0, 0});
  // NaN compares false with everything, so a clamp made of plain comparisons could let it through;
  // it has to read as 0. The infinite value clamps to 1 like any other too large one.
  const struct {
    float in, out;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {7, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& c : cases) {
    bar->SetValue(c.in);
    EXPECT_EQ(bar->value(), c.out) << c.in;
  }
}

TEST_F(KitScene, ProgressBarFillsFromItsStartEdge) {
  auto* bar = Make<kit::ProgressBar>("bar", {360, 640});
  bar->size = {204, 24};
  bar->padding = 2;
  bar->cornerRadius = 0;
  struct Case {
    kit::ProgressBar::Direction dir;
    Vec2 centre, size;
  };
  // Inner area 200 x 20 centred on (360, 640); a quarter fill.
  const Case cases[] = {
      {kit::ProgressBar::Direction::LeftToRight, {285, 640}, {50, 20}},
      {kit::ProgressBar::Direction::RightToLeft, {435, 640}, {50, 20}},
      {kit::ProgressBar::Direction::TopToBottom, {360, 632.5f}, {200, 5}},
      {kit::ProgressBar::Direction::BottomToTop, {360, 647.5f}, {200, 5}},
  };
  bar->SetValue(0.25f);
  for (const Case& c : cases) {
    bar->direction = c.dir;
    auto rects = CmdsOf(DrawCmd::Kind::RoundRect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->center, Vec2(360, 640));  // background
    EXPECT_FLOAT_EQ(rects[1]->center.x, c.centre.x);
    EXPECT_FLOAT_EQ(rects[1]->center.y, c.centre.y);
    EXPECT_FLOAT_EQ(rects[1]->a, c.size.x);
    EXPECT_FLOAT_EQ(rects[1]->b, c.size.y);
  }
  // An empty bar leaves the fill's command out instead of emitting one of zero size.
  bar->SetValue(0);
  EXPECT_EQ(CmdsOf(DrawCmd::Kind::RoundRect).size(), 1u);  // background only
}

}  // namespace
