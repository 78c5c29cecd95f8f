/*
 * Plays the part of an ad network with cards and timers of its own. Initialising a placement
 * starts a load timer that Update runs down; once it is filled, GetPlacementContent hands out an
 * object whose Show leads to StartShow. That either opens a card or queues a result straight away.
 * Closing the card queues its result and starts the next load, and Update later calls the queued
 * callbacks. Only one card is up at a time, and m_Card, m_Shown and m_Finish describe it. The
 * widgets have to exist before they are touched, so the entry points that need them call Build
 * first.
 */
#include "services/LocalAdService.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/BackKeyScript.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "kit/PictureBook.h"
#include "kit/ProgressBar.h"
#include "services/LocalServicePause.h"
#include "services/LocalServiceUi.h"

// The content of a video placement: shows through its service while the service lives.
class LocalAdService::Content final : public ShowAdPlacementContent {
 public:
  // The owner is a plain pointer, while callers share ownership of the content and may hold it
  // longer than the service lives. The service therefore has to call Forget before it goes.
  Content(LocalAdService* owner, Kind kind) : owner_(owner), kind_(kind) {}
  void Show(ShowFinishCallback finish) override {
    if (owner_) {
      owner_->StartShow(kind_, std::move(finish));
    } else if (finish) {
      // With no service left there is no Update to deliver the result, so this one case answers
      // directly from inside Show.
      finish(ShowResult::Failed);
    }
  }
  void Forget() { owner_ = nullptr; }

 private:
  LocalAdService* owner_;
  Kind kind_;
};

namespace {

// Takes an int because the Kind enum is private to the class; the numbers follow its order, so the
// two must change together.
const char* KindName(int kind) {
  switch (kind) {
    case 0: return "interstitial";
    case 1: return "rewarded video";
    default: return "banner";
  }
}

// The play arrow of the rewarded card, painted in its tint.
void PaintAdPlay(kit::PicturePen& p, int) { p.Poly({{-0.35f, -0.45f}, {0.5f, 0}, {-0.35f, 0.45f}}, eng::Color::White()); }

}  // namespace

// The banner gets no content, as it is shown through ShowBanner instead. That is why the loops
// over the placements test `content` for null.
LocalAdService::LocalAdService() {
  At(Kind::Interstitial).content = std::make_shared<Content>(this, Kind::Interstitial);
  At(Kind::Rewarded).content = std::make_shared<Content>(this, Kind::Rewarded);
  m_Pending.reserve(4);
  m_Delivering.reserve(4);
}

LocalAdService::~LocalAdService() {
  // OnDestroy does the same; a second Forget merely clears the pointer again.
  for (auto& p : m_Placements)
    if (p.content) p.content->Forget();
}

LocalAdService* LocalAdService::Ensure(eng::Scene& scene) {
  LocalAdService* s = scene.FindObjectOfType<LocalAdService>(true);
  if (!s) {
    eng::GameObject* o = scene.CreateObject("LocalAdService");
    o->isStatic = true;
    s = o->AddComponent<LocalAdService>();
  }
  scene.DontDestroyOnLoad(&s->gameObject());
  // Build returns at once when the widgets exist, so Ensure can be called again for a service that
  // was found.
  s->Build();
  return s;
}

std::optional<LocalAdService::Mode> LocalAdService::ParseMode(std::string_view text) {
  if (text == "normal") return Mode::Normal;
  if (text == "nofill") return Mode::NoFill;
  if (text == "fail") return Mode::Fail;
  if (text == "skip") return Mode::Skip;
  // An unknown word gives no value rather than Normal, which lets CurrentMode log a warning before
  // it falls back.
  return std::nullopt;
}

LocalAdService::Mode LocalAdService::CurrentMode() const {
  // Nothing is cached: the override and then the setting are looked at on each call, so a changed
  // mode counts from the next question on.
  if (modeOverride) return *modeOverride;
  const std::optional<std::string> text = eng::Settings::GetString("ads.local_mode");
  if (!text || text->empty()) return Mode::Normal;
  if (auto m = ParseMode(*text)) return *m;
  eng::Log::Warning("LocalAds: unknown ads.local_mode; showing ads normally");
  return Mode::Normal;
}

const LocalAdService::Placement* LocalAdService::Find(const std::string& id, Kind* kind) const {
  Kind k;
  // The ids are public fields and may be changed, so they are compared on each call. If two were
  // equal, the first match in this order would win. `kind` is left untouched for an unknown id.
  if (id == video_id)
    k = Kind::Interstitial;
  else if (id == rewardedVideo_id)
    k = Kind::Rewarded;
  else if (id == banner_id)
    k = Kind::Banner;
  else
    return nullptr;
  if (kind) *kind = k;
  return &m_Placements[static_cast<size_t>(k)];
}

void LocalAdService::StartLoad(Kind kind) {
  Placement& p = At(kind);
  p.filled = false;
  // Zero still means loading, since Update passes over only negative values. With loadSeconds at 0
  // or below, the placement fills in the next Update that reaches it.
  p.loadLeft = loadSeconds > 0 ? loadSeconds : 0;
}

void LocalAdService::Initialize(const std::string& gameId, bool) {
  if (gameId.empty()) {
    eng::Log::Warning("LocalAds: initialised without a game id; no video ads");
    return;
  }
  for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
    // A repeated call leaves a placement alone once it is initialised; otherwise it would empty a
    // loaded ad and start its timer again.
    if (At(k).initialized) continue;
    At(k).initialized = true;
    StartLoad(k);
  }
}

void LocalAdService::InitializeBanner(const std::string& gameId, bool) {
  if (gameId.empty()) {
    eng::Log::Warning("LocalAds: banner initialised without a game id; no banner");
    return;
  }
  if (At(Kind::Banner).initialized) return;
  At(Kind::Banner).initialized = true;
  StartLoad(Kind::Banner);
}

bool LocalAdService::IsReady(const std::string& placementId) const {
  Kind k;
  const Placement* p = Find(placementId, &k);
  // Find sets `k` only when it finds a placement, so the null test has to come before `k` is used
  // below.
  if (!p || !p->initialized || !p->filled) return false;
  // One ad on screen at a time.
  return k == Kind::Banner || m_Card == Card::None;
}

std::shared_ptr<PlacementContent> LocalAdService::GetPlacementContent(const std::string& placementId) {
  Kind k;
  const Placement* p = Find(placementId, &k);
  if (!p || k == Kind::Banner || !IsReady(placementId)) return nullptr;
  // The placement remains filled here, so in this mode IsReady can be true and the content still
  // null. Callers have to check the pointer as well.
  if (CurrentMode() == Mode::NoFill) {
    eng::Log::Info(std::string("LocalAds: no fill for the ") + KindName(static_cast<int>(k)));
    return nullptr;
  }
  return p->content;
}

void LocalAdService::StartShow(Kind kind, ShowFinishCallback finish) {
  Build();
  const char* what = KindName(static_cast<int>(kind));
  const Mode mode = CurrentMode();
  if (mode == Mode::Fail || mode == Mode::Skip) {
    const bool fail = mode == Mode::Fail;
    eng::Log::Info(std::string("LocalAds: ") + what + (fail ? " failed to show" : " skipped"));
    // The attempt uses up the ad although no card appears, so the placement loads again just as it
    // would after a real show.
    StartLoad(kind);
    Deliver(std::move(finish), fail ? ShowResult::Failed : ShowResult::Skipped);
    return;
  }
  // Content may be kept from an earlier request, so the state is tested again at the moment of
  // showing. A refusal on this path leaves the placement's load state as it was.
  if (mode == Mode::NoFill || m_Card != Card::None || !At(kind).filled) {
    eng::Log::Info(std::string("LocalAds: ") + what + " has nothing to show");
    Deliver(std::move(finish), ShowResult::Failed);
    return;
  }
  OpenCard(kind, std::move(finish));
}

void LocalAdService::Deliver(ShowFinishCallback finish, ShowResult result) {
  // An empty callback is dropped here, which is why Update can call each queued one without a
  // test.
  if (finish) m_Pending.push_back({std::move(finish), result});
}

void LocalAdService::OpenCard(Kind kind, ShowFinishCallback finish) {
  m_Card = kind == Kind::Interstitial ? Card::Interstitial : Card::Rewarded;
  m_Shown = 0;
  // No real count is -1, so the RefreshCard call below is certain to write the labels, even if the
  // last card ended on the same number.
  m_ShownWhole = -1;
  m_Finish = std::move(finish);
  At(kind).filled = false;  // used up; loads again once the card is closed
  // A negative time keeps Update from loading this placement while its card is up; Close starts
  // the timer.
  At(kind).loadLeft = -1;
  (kind == Kind::Interstitial ? m_Interstitial : m_Rewarded)->SetActive(true);
  RefreshCard();
  // The pause is held under this object's pointer, and Close and OnDestroy release it with the
  // same one.
  if (pauseGameWhileShowing) LocalServicePause::Hold(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->SetBack(&gameObject(), false);
  eng::Log::Info(std::string("LocalAds: showing the ") + KindName(static_cast<int>(kind)));
}

bool LocalAdService::CanClose() const {
  // The same limit decides in RefreshCard when the button is enabled. The check is needed here as
  // well because the back key reaches Close without going through the button.
  if (m_Card == Card::Interstitial) return m_Shown >= interstitialCloseDelay;
  return m_Card == Card::Rewarded;
}

void LocalAdService::Close() {
  if (m_Card == Card::None || !CanClose()) return;
  const bool rewarded = m_Card == Card::Rewarded;
  // An interstitial that may be closed counts as finished. With rewardedSeconds at 5, closing at
  // 4.9 gives Skipped and at 5.0 Finished. The result is worked out before the state is reset.
  const ShowResult result =
      !rewarded || m_Shown >= rewardedSeconds ? ShowResult::Finished : ShowResult::Skipped;
  m_Card = Card::None;
  (rewarded ? m_Rewarded : m_Interstitial)->SetActive(false);
  // Released without looking at pauseGameWhileShowing, as that flag may have changed since the
  // card opened.
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  const Kind kind = rewarded ? Kind::Rewarded : Kind::Interstitial;
  StartLoad(kind);
  eng::Log::Info(std::string("LocalAds: ") + KindName(static_cast<int>(kind)) +
                 (result == ShowResult::Finished ? " finished" : " skipped"));
  // This only queues the callback, so the caller's code runs from Update, after the card is down
  // and the next load has begun.
  Deliver(std::move(m_Finish), result);
  // A move need not leave its source empty, so the field is cleared explicitly.
  m_Finish = nullptr;
}

void LocalAdService::OnEscFunc() { Close(); }

void LocalAdService::RefreshCard() {
  if (m_Card == Card::Interstitial) {
    const float left = interstitialCloseDelay - m_Shown;
    // Rounding up keeps the last second on show until it is over. With a delay of 3, the label
    // says 3 at 0.5 s (2.5 left), 1 at 2.1 s, and turns to "Close" at 3.0 s.
    const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    // This runs each frame, but the text and button change only when the whole second does.
    if (whole == m_ShownWhole) return;
    m_ShownWhole = whole;
    m_CloseInterstitial->isEnabled = whole == 0;
    char text[32];
    if (whole > 0)
      std::snprintf(text, sizeof text, "Close in %d", whole);
    else
      std::snprintf(text, sizeof text, "Close");
    m_InterstitialCloseText->SetText(text);
  } else if (m_Card == Card::Rewarded) {
    // The bar moves smoothly, so it is set before the early return below. A length of 0 or less
    // shows a full bar and avoids dividing by zero.
    m_Progress->SetValue(rewardedSeconds > 0 ? m_Shown / rewardedSeconds : 1.0f);
    const float left = rewardedSeconds - m_Shown;
    const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    if (whole == m_ShownWhole) return;
    m_ShownWhole = whole;
    char text[48];
    if (whole > 0)
      std::snprintf(text, sizeof text, "Reward in %d s", whole);
    else
      std::snprintf(text, sizeof text, "Reward earned!");
    m_RewardedTime->SetText(text);
    m_RewardedCloseText->SetText(whole > 0 ? "Skip" : "Get reward");
    // The button's look changes at the same moment as Close starts to report Finished instead of
    // Skipped.
    localui::SetButtonLook(m_CloseRewarded, m_RewardedCloseText, whole == 0);
  }
}

void LocalAdService::Awake() { Build(); }

void LocalAdService::Update() {
  // Results of shows that ended in an earlier frame (or earlier in this one).
  if (!m_Pending.empty()) {
    // A callback may show another ad and so queue a new result. Swapping first means that result
    // goes into the other list, not the one being walked, and waits for the next Update. The two
    // vectors also keep their storage for reuse.
    m_Delivering.swap(m_Pending);
    for (Finish& f : m_Delivering) f.callback(f.result);
    m_Delivering.clear();
  }
  // Real time is needed: an open card can hold the game's time at zero, and with scaled time its
  // countdown would never end.
  const float dt = eng::Time::unscaledDeltaTime;
  for (size_t i = 0; i < m_Placements.size(); ++i) {
    Placement& p = m_Placements[i];
    // Leaves out placements that were never initialised, are already filled, or are not loading,
    // such as the one whose card is up.
    if (!p.initialized || p.filled || p.loadLeft < 0) continue;
    p.loadLeft -= dt;
    if (p.loadLeft > 0) continue;
    p.loadLeft = -1;
    // The video placements fill in every mode, because nofill is applied to them when content is
    // asked for. The banner's mode is read here, and a banner left unfilled is not loaded again,
    // since only its first initialisation starts a load.
    p.filled = static_cast<Kind>(i) != Kind::Banner || CurrentMode() != Mode::NoFill;
    if (!p.filled) eng::Log::Info("LocalAds: no fill for the banner");
  }
  if (m_Card != Card::None) {
    m_Shown += dt;
    RefreshCard();
  }
}

void LocalAdService::OnDestroy() {
  // If the object goes while a card is up, Close never runs, so the pause and the back key entry
  // have to be given up here.
  LocalServicePause::Release(this);
  m_Card = Card::None;
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  for (auto& p : m_Placements)
    if (p.content) p.content->Forget();
}

// ---- banner ----

eng::Vec2 LocalAdService::BannerCenter(BannerPosition position) {
  // Positions are strip centres on a 720 by 1280 interface with y growing downwards. A strip of
  // 640 by 80 gives x of 320, 360 or 400 and y of 40, 640 or 1240, so its edge meets the screen's
  // edge exactly.
  const float left = BannerWidth / 2, right = 720 - BannerWidth / 2, midX = 360;
  const float top = BannerHeight / 2, bottom = 1280 - BannerHeight / 2, midY = 640;
  switch (position) {
    case BannerPosition::TOP_LEFT: return {left, top};
    case BannerPosition::TOP_CENTER: return {midX, top};
    case BannerPosition::TOP_RIGHT: return {right, top};
    case BannerPosition::BOTTOM_LEFT: return {left, bottom};
    case BannerPosition::BOTTOM_RIGHT: return {right, bottom};
    case BannerPosition::CENTER: return {midX, midY};
    // Leaves the switch for the shared return below, which also serves a value outside the enum.
    case BannerPosition::BOTTOM_CENTER: break;
  }
  return {midX, bottom};
}

void LocalAdService::PlaceBanner() {
  if (!m_Banner) return;
  const eng::Vec2 c = BannerCenter(m_BannerPos);
  m_Banner->transform.localPosition = {c.x, c.y, 0};
}

void LocalAdService::SetBannerPosition(BannerPosition position) {
  Build();
  // The position is stored as well as applied, so it also holds for a banner that is hidden now
  // and shown later.
  m_BannerPos = position;
  PlaceBanner();
}

void LocalAdService::ShowBanner(const std::string& placementId) {
  Build();
  // IsReady accepts the video ids too, so the id has to be compared with the banner's first.
  if (placementId != banner_id || !IsReady(placementId)) {
    eng::Log::Info("LocalAds: no banner loaded to show");
    return;
  }
  m_BannerWanted = true;
  PlaceBanner();
  m_Banner->SetActive(true);
}

void LocalAdService::HideBanner() {
  m_BannerWanted = false;
  // Only the object is switched off; the placement stays filled, so ShowBanner can bring the strip
  // back without another load.
  if (m_Banner) m_Banner->SetActive(false);
}

bool LocalAdService::bannerVisible() const { return m_Banner && m_Banner->activeSelf(); }

// ---- the cards ----

void LocalAdService::Build() {
  if (m_Built) return;
  // Awake, Ensure and the show calls may each come first. The flag lets the first one build, and
  // the rest reuse the same widgets.
  m_Built = true;
  using namespace localui;
  eng::GameObject* root = &gameObject();
  eng::Scene& s = scene();
  // Both cards share this layer, 910, which lies above the banner's 900, so an open card is drawn
  // over a visible banner.
  const int L = CardLayer;

  // Interstitial: the whole screen.
  m_Interstitial = s.CreateObject("ad.interstitial", root);
  {
    eng::GameObject* o = m_Interstitial;
    // The dimmed area spans the full 720 by 1280 interface, while the card on it leaves a margin
    // of 32 on each side.
    auto* dim = Add<kit::Blocker>(o, "ad.interstitial.blocker", {360, 640}, {720, 1280}, L);
    dim->color = kDim;
    AddCard(o, "ad.interstitial.card", {360, 640}, {656, 1216}, L);
    auto* badge = AddPanel(o, "ad.interstitial.badge", {92, 88}, {72, 40}, L, kPrimary, 12);
    AddLabel(&badge->gameObject(), "ad.interstitial.badge.text", {0, 0}, {64, 32}, L, 20, kPrimaryText, "AD");
    AddLabel(o, "ad.interstitial.title", {360, 168}, {560, 64}, L, 44, kInk, "Advertisement");
    auto* art = AddPanel(o, "ad.interstitial.art", {360, 560}, {560, 560}, L, kSecondary, kCardCorner);
    // Children are placed relative to their parent: the ring sits 60 above the middle of the art
    // panel, not at a screen position.
    auto* ring = Add<kit::Sprite>(&art->gameObject(), "ad.interstitial.ring", {0, -60}, {260, 260}, L);
    ring->shape = kit::Sprite::Shape::Circle;
    ring->color = eng::Color::Clear();
    ring->outline = kPrimary;
    ring->outlineWidth = 28;
    auto* gem = Add<kit::Sprite>(&art->gameObject(), "ad.interstitial.gem", {0, -60}, {96, 96}, L);
    gem->shape = kit::Sprite::Shape::Circle;
    gem->color = kGem;
    AddLabel(&art->gameObject(), "ad.interstitial.art.title", {0, 150}, {500, 60}, L, 44, eng::Color::White(),
             "Local test ad");
    AddLabel(&art->gameObject(), "ad.interstitial.art.caption", {0, 210}, {500, 40}, L, 24,
             eng::Color::Hex(0xFFFFFF, 0.85f), "Ads on the desktop never leave this machine");
    AddLabel(o, "ad.interstitial.body", {360, 900}, {560, 40}, L, 24, kInkSoft,
             "The game goes on when you close this ad.");
    // AddButton also fills in the label pointer, which RefreshCard needs for the countdown text.
    m_CloseInterstitial = AddButton(o, "ad.close", {360, 1080}, {320, 96}, L, true, "Close", &m_InterstitialCloseText);
    // The click and the back key both end in Close, so the rules for closing are kept in one
    // place. The button hangs under this service's own object, which the captured pointer refers
    // to.
    m_CloseInterstitial->onClick = [this] { Close(); };
    m_Interstitial->SetActive(false);
  }

  // Rewarded video: a card in the middle with its progress bar.
  m_Rewarded = s.CreateObject("ad.rewarded", root);
  {
    eng::GameObject* o = m_Rewarded;
    auto* dim = Add<kit::Blocker>(o, "ad.rewarded.blocker", {360, 640}, {720, 1280}, L);
    dim->color = kDim;
    // Centred at 640 and 680 tall, the card covers y from 300 to 980; the rows below are laid out
    // inside that span.
    AddCard(o, "ad.rewarded.card", {360, 640}, {600, 680}, L);
    auto* badge = AddPanel(o, "ad.rewarded.badge", {116, 348}, {72, 40}, L, kPrimary, 12);
    AddLabel(&badge->gameObject(), "ad.rewarded.badge.text", {0, 0}, {64, 32}, L, 20, kPrimaryText, "AD");
    AddLabel(o, "ad.rewarded.title", {360, 400}, {520, 64}, L, 44, kInk, "Rewarded video");
    auto* art = AddPanel(o, "ad.rewarded.art", {360, 570}, {520, 220}, L, kSecondary, kCardCorner);
    auto* play = Add<kit::Sprite>(&art->gameObject(), "ad.rewarded.play", {0, -20}, {110, 110}, L);
    play->shape = kit::Sprite::Shape::Circle;
    play->color = kPrimary;
    auto* arrow = Add<kit::Sprite>(&play->gameObject(), "ad.rewarded.play.arrow", {6, 0}, {48, 48}, L);
    arrow->color = kPrimaryText;
    arrow->picture = kit::RegisterPicture("ad_play", PaintAdPlay);
    arrow->shape = kit::Sprite::Shape::Picture;
    AddLabel(&art->gameObject(), "ad.rewarded.art.caption", {0, 72}, {480, 36}, L, 24, eng::Color::White(),
             "Watch to the end to earn your reward");
    m_Progress = Add<kit::ProgressBar>(o, "ad.rewarded.progress", {360, 730}, {520, 28}, L);
    m_Progress->color = kPrimary;
    m_Progress->backColor = kTrack;
    m_Progress->cornerRadius = 14;
    m_Progress->padding = 3;
    m_Progress->SetValue(0);
    m_RewardedTime = AddLabel(o, "ad.rewarded.time", {360, 778}, {520, 36}, L, 24, kInkSoft, "");
    m_CloseRewarded = AddButton(o, "ad.close", {360, 880}, {320, 96}, L, false, "Skip", &m_RewardedCloseText);
    m_CloseRewarded->onClick = [this] { Close(); };
    // Each card is built switched off, and OpenCard switches on the one it needs.
    m_Rewarded->SetActive(false);
  }

  // Banner: a dark strip with the ad badge.
  m_Banner = s.CreateObject("ad.banner", root);
  {
    eng::GameObject* o = m_Banner;
    const int B = BannerLayer;
    AddPanel(o, "ad.banner.strip", {0, 0}, {BannerWidth, BannerHeight}, B, eng::Color::Hex(0x20202A, 0.94f), 0);
    // Banner parts are placed around the strip's centre, so PlaceBanner moves them all by moving
    // one object. The badge lands at x -268, which is 52 in from the left edge.
    auto* badge = AddPanel(o, "ad.banner.badge", {-BannerWidth / 2 + 52, 0}, {64, 36}, B, kPrimary, 10);
    AddLabel(&badge->gameObject(), "ad.banner.badge.text", {0, 0}, {56, 28}, B, 20, kPrimaryText, "AD");
    AddLabel(o, "ad.banner.text", {36, 0}, {500, 40}, B, 24, eng::Color::White(), "Ringsip · local test banner");
    m_Banner->SetActive(false);
    // Puts the strip at the stored position, bottom centre unless another was set.
    PlaceBanner();
  }
}
