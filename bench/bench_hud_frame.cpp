// Cost of a frame of the in-game HUD in steady play: a timed stage counting down (its label
// changes once a second, the warning look comes in the last 20 s), the three timed items in force
// with their progress bars, the jackpot delay and the gift box; against an empty frame. Reports the heap
// allocations per frame, which must be 0. The count-down and the items are wound back before they
// run out, so that every frame stays a frame of steady play.
#include <benchmark/benchmark.h>

#include "bench/support/Frames.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "ui/RandomGiftBox.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;

struct HudScene {
  eng::Scene scene;
  PanelGame* hud = nullptr;
  StageMgr* stage = nullptr;

  HudScene() {
    eng::Log::SetStderr(false);
    std::string err;
    eng::Settings::LoadFromText(R"({"prefs": {"private_key": "benchkeyab", "salts": ["aaaaaaaa", "bbbbbbbb", "ccccccccc"]}})",
                                &err);
    eng::Time::Reset();
    UserInfo::Init();
    UserInfo::Manager->ItemArray = {3, 3, 3, 3};
    UserInfo::Manager->JackpotFlag = 0;
    {
      eng::Scene::BuildScope build(scene);
      stage = scene.CreateObject("StageMgr")->AddComponent<StageMgr>();
      StageInfo timed;
      timed.PlayTime = 90;
      stage->StageList.push_back(timed);
      eng::GameObject* o = scene.CreateObject("PanelGame");
      hud = o->AddComponent<PanelGame>();
      hud->StageManager = stage;
      hud->objTime = scene.CreateObject("Time", o);
      hud->twScTime = hud->objTime->AddComponent<kit::TweenScale>();
      eng::GameObject* lbl = scene.CreateObject("TimeLabel", hud->objTime);
      hud->lblTimeLimit = lbl->AddComponent<kit::Label>();
      hud->twScLimit = lbl->AddComponent<kit::TweenScale>();
      eng::GameObject* badge = scene.CreateObject("Badge", o);
      hud->spLevel = badge->AddComponent<kit::Sprite>();
      hud->twScLevel = badge->AddComponent<kit::TweenScale>();
      hud->twApLevel = badge->AddComponent<kit::TweenAlpha>();
      hud->lblLevelNum = scene.CreateObject("LevelNum", badge)->AddComponent<kit::Label>();
      for (size_t i = 0; i < 4; ++i) {
        eng::GameObject* b = scene.CreateObject("Item", o);
        hud->objIconBtns[i] = b;
        hud->ItemTweener[i] = b->AddComponent<kit::TweenScale>();
        hud->lblItemCntArray[i] = scene.CreateObject("Count", b)->AddComponent<kit::Label>();
      }
      for (size_t i = 0; i < 3; ++i) {
        eng::GameObject* v = scene.CreateObject("View", o);
        hud->ViewTimeLimitList.push_back(v);
        hud->ProgressBarArray[i] = scene.CreateObject("Bar", v)->AddComponent<kit::ProgressBar>();
      }
      // The gift box the HUD always carries, with its parts (no looks).
      eng::GameObject* g = scene.CreateObject("GiftBox", o);
      RandomGiftBox* gift = g->AddComponent<RandomGiftBox>();
      gift->Spr = scene.CreateObject("Box", g)->AddComponent<kit::Sprite>();
      gift->TwAlpha = gift->Spr->gameObject().AddComponent<kit::TweenAlpha>();
      gift->BtnBox = gift->Spr->gameObject().AddComponent<kit::Button>();
      gift->NoticeWnd = scene.CreateObject("Notice", g);
      gift->BtnVideo = scene.CreateObject("Video", gift->NoticeWnd)->AddComponent<kit::Button>();
      gift->BtnClose = scene.CreateObject("Close", gift->NoticeWnd)->AddComponent<kit::Button>();
      for (int i = 0; i < RandomGiftBox::RewardKinds; ++i) gift->TextList.push_back(scene.CreateObject("Text", gift->NoticeWnd));
      hud->GiftBox = gift;
    }
    stage->Load(0);
    hud->Show();
    hud->CountStart();
    hud->bUseSpeedItem = hud->bUsePowerItem = hud->bUseStopItem = true;
    hud->SpeedItemTime = ProgramDefine::DefUseSpeedItemTime;
    hud->PowerItemTime = ProgramDefine::DefUsePowerItemTime;
    hud->StopItemTime = ProgramDefine::DefUseStopItemTime;
    // A few frames so that every label, tween and bar has been laid out once.
    for (int i = 0; i < 120; ++i) Step();
  }
  ~HudScene() { UserInfo::ResetForTests(); }

  void Step() {
    // Wound back before anything runs out: the count-down before its time-over, the items
    // before their end (which would save the profile).
    if (hud->delta < 1) {
      hud->delta = 90;
      hud->minTime = 1;
      hud->scCount = 30;
    }
    if (hud->SpeedItemTime < 1) hud->SpeedItemTime = ProgramDefine::DefUseSpeedItemTime;
    if (hud->PowerItemTime < 1) hud->PowerItemTime = ProgramDefine::DefUsePowerItemTime;
    if (hud->StopItemTime < 1) hud->StopItemTime = ProgramDefine::DefUseStopItemTime;
    scene.Frame(kStep);
  }
};

void BM_EmptyFrame(benchmark::State& state) { benchsupport::RunEmptyFrames(state, kStep); }
BENCHMARK(BM_EmptyFrame);

void BM_HudFrame(benchmark::State& state) {
  HudScene s;
  const double allocs = benchsupport::AllocsPerStep(state, [&] { s.Step(); });
  if (allocs > 0) state.SkipWithError("a HUD frame allocated on the heap");
}
BENCHMARK(BM_HudFrame);

}  // namespace

BENCHMARK_MAIN();
