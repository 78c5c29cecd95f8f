#pragma once
// The main scene, built in code: the conductor, the play field with its looks, the cameras, the
// pointer input, the HUD, the title, the fail and result panels and the pop-up, every reference
// wired as the scene would wire it. What is on screen, back to front:
//
//   world    backdrop, ground and markers, rings and arcs, pickups, straw, avatar, reward box,
//            effects (the play field, PlayFieldLook.h)
//   HUD      the hold area (the lower half of the screen, button "play") with the hint to hold,
//            the stage badge, the count-down, the four item buttons "hud.item0".."hud.item3"
//            with their counts and the progress bars of the items in force
//   prize    the tag beside the stage's reward box, while the box is there
//   title    the game's name, the stage number (a flag), the play disc "title.play" with the options
//            button "title.option" on its left and its gem ticket on its right, all clear of the
//            ad banner along the bottom edge
//   fail     a card: heading, "fail.continue" and "fail.retry" with their gem prices, "fail.home"
//   result   a card: three stars one after another, the reward, the score counting up, the best
//            score, the rewarded-video offer "result.video" with the gems it pays, "result.home"
//            and "result.next" with its gem ticket
//   pause    a card: heading, the stage number (a flag), "pause.continue", "pause.home"
//   header   the strip over everything: coins and gems, the seven jackpot letters, the menu
//            button "header.menu" with its drop-down entries "header.ranking" (leaderboard) and
//            "header.achieve" (achievements), the pause button "header.pause" (during play only)
//   options  a card: the sound, vibration and auto-use switches "option.sound",
//            "option.vibration", "option.autouse", and "option.close"
//   exit     a card: the question, "exit.cancel" and "exit.ok"
//   pop-up   a card with the kind's picture, one message line and "popup.close"; short of gems,
//            "popup.store" beside it (to the store's Bonus tab)
//   daily    a card: the five days with their rewards and check marks, today's "daily.video"
//            (the reward again for a video), "daily.close"
//   gift     on the HUD under the header: the gift box "gift.open"; its window with the reward,
//            "gift.video" and "gift.close"
//   jackpot  a card: the seven letters of the title, the two texts, the jewel shower and
//            "jackpot.return" (the header stays in sight and counts along)
//   rating   a card: the request, "rating.later" and "rating.ok"
//
// The ad cards, the banner and the game service's screens are not part of this scene: the local
// services draw them on their own objects, kept across scene loads (services/LocalAdService.h,
// services/LocalGameService.h).
//
// Every text comes from the string tables (GlobalTextScript); only numbers are written in code.
#include <array>
#include <optional>

#include "scene/MetaPanels.h"
#include "scene/PlayFieldBuilder.h"
#include "flow/SceneRefs.h"

namespace eng {
class Camera;
}
namespace kit {
class Button;
class KeyFocus;
class Label;
class ProgressBar;
class UIInput;
}  // namespace kit
class RandomGiftBox;
class Popup;
class SceneMain;

namespace ringsip {

class PlayKeys;

struct MainSceneConfig {
  PlayFieldConfig field;
  bool dress = true;  // the finished looks of the play field (off: its stand-in discs)
};

// What BuildMainScene made. Destroy it before its scene (the play field owns the contacts).
struct MainScene {
  eng::Scene* scene = nullptr;
  PlayField field;
  SceneMain* main = nullptr;
  // The conductor's references, filled as the scene is built (the panels, the reward camera and
  // the play field's gameplay objects) and handed over in one call; a new panel is a field there.
  SceneRefs refs;
  bool wired = false;  // the conductor took every reference it needs (else the scene never starts)

  eng::Camera* worldCamera = nullptr;
  eng::Camera* interfaceCamera = nullptr;
  kit::UIInput* input = nullptr;

  kit::Button* holdArea = nullptr;  // "play": the lower half of the screen
  PlayKeys* playKeys = nullptr;     // Space and Enter
  kit::KeyFocus* keyFocus = nullptr;  // the keyboard's highlight (scene/KeyFocusTable.cpp)
  kit::Label* levelNumber = nullptr;
  kit::Label* timeLabel = nullptr;
  std::array<kit::Button*, 4> itemButtons{};
  std::array<kit::Label*, 4> itemCounts{};
  std::array<kit::ProgressBar*, 3> itemBars{};

  kit::Button* titlePlay = nullptr;
  kit::Button* titleOption = nullptr;
  kit::Button* titleAvatar = nullptr;
  kit::Button* titleCollection = nullptr;
  kit::Button* titleStore = nullptr;

  kit::Button* failContinue = nullptr;
  kit::Button* failRetry = nullptr;
  kit::Button* failHome = nullptr;

  kit::Button* resultNext = nullptr;
  kit::Button* resultHome = nullptr;
  kit::Label* resultScore = nullptr;
  kit::Label* resultBest = nullptr;
  kit::Button* resultCollection = nullptr;
  kit::Button* resultVideo = nullptr;    // on the result's ADView
  kit::Label* resultVideoGems = nullptr;

  kit::Button* pauseContinue = nullptr;
  kit::Button* pauseHome = nullptr;
  kit::Button* pauseAvatar = nullptr;
  kit::Button* pauseCollection = nullptr;

  kit::Button* headerPause = nullptr;
  kit::Button* headerStore = nullptr;
  kit::Button* headerMenu = nullptr;
  eng::GameObject* headerDropMenu = nullptr;  // on only while the menu is open or closing
  kit::Button* headerRanking = nullptr;
  kit::Button* headerAchieve = nullptr;
  kit::Label* coins = nullptr;
  kit::Label* gems = nullptr;

  std::array<kit::Button*, 3> optionSwitches{};  // sound, vibration, auto-use
  kit::Button* optionClose = nullptr;

  kit::Button* exitCancel = nullptr;
  kit::Button* exitOk = nullptr;

  Popup* popup = nullptr;
  kit::Button* popupClose = nullptr;
  kit::Button* popupCloseBeside = nullptr;  // "popup.close" beside the store's button
  kit::Button* popupStore = nullptr;        // "popup.store": not enough gems, to the store

  MetaPanels meta;  // the store, the avatars, the suggestion and the album
  // The meta-game's pieces (RewardPanels.h); the panels themselves are in `refs`.
  std::array<kit::Button*, 5> dailyVideo{};  // one per day, all "daily.video"; only today's shows
  kit::Button* dailyClose = nullptr;
  RandomGiftBox* giftBox = nullptr;  // on the HUD
  kit::Button* giftOpen = nullptr;
  kit::Button* giftVideo = nullptr;
  kit::Button* giftClose = nullptr;
  kit::Button* jackpotReturn = nullptr;
  kit::Button* ratingOk = nullptr;
  kit::Button* ratingLater = nullptr;
};

// Builds the whole main scene into `scene` inside one build scope: nothing wakes until it is all
// there and wired; then the conductor wakes first (it brings up the global managers).
MainScene BuildMainScene(eng::Scene& scene, const MainSceneConfig& config = {});

// Sets the links between the record's panels, and from them to the stage's objects, once every
// one of them is in `refs` (the store's and the suggestion's way to the avatars come with the
// meta-game's panels, MetaPanels.h). The links to the controller itself it sets on its start.
void LinkPanels(SceneRefs& refs);

// The program's two scenes: "SceneInit" (moves on to the main scene at its first frame) and
// "SceneMain" (BuildMainScene; what it made is kept in `*slot`, which must outlive the scene).
void RegisterGameScenes(std::optional<MainScene>* slot, const MainSceneConfig& config = {});

// Loads "SceneInit" into `scene` and runs frames of `step` until the main scene has started (its
// conductor's Start has run). False when it did not come up within a second of frames.
bool StartGameScenes(eng::Scene& scene, float step);

}  // namespace ringsip
