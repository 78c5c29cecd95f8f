/*
 * Stands in for an ad network on the desktop: it simulates loading, shows the game's own
 * promotions as a full-screen card, a timed rewarded card and a banner, and reports how each show
 * ended. A placement is initialised, counts down its load in Update and becomes filled; showing a
 * video card uses the fill up, and closing the card starts the next load. Callers reach a video
 * through a shared content object that leads back to StartShow. Results are queued and called from
 * a later pass of Update, not from inside the show or close that caused them. The views are built
 * once, on first need, and their texts follow the language.
 */
#include "services/LocalAdService.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/BackKeyScript.h"
#include "core/LangManager.h"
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
  Content(LocalAdService* owner, Kind kind) : owner_(owner), kind_(kind) {}
  void Show(ShowFinishCallback finish) override {
    if (owner_) {
      owner_->StartShow(kind_, std::move(finish));
    } else if (finish) {
      // With the service gone there is no Update left to deliver the result later, so here the
      // callback runs inside Show itself.
      finish(ShowResult::Failed);
    }
  }
  void Forget() { owner_ = nullptr; }

 private:
  LocalAdService* owner_;
  Kind kind_;
};

namespace {

// The numbers are the values of Kind cast to int, so the cases must follow that enum's order.
const char* KindName(int kind) {
  switch (kind) {
    case 0: return "interstitial";
    case 1: return "rewarded video";
    default: return "banner";
  }
}

// The play arrow of the rewarded card, painted in its tint.
void PaintAdPlay(kit::PicturePen& p, int) { p.Poly({{-0.35f, -0.45f}, {0.5f, 0}, {-0.35f, 0.45f}}, eng::Color::White()); }

// What each house promotion says and shows.
struct PromoInfo {
  // Used in the names of the scene objects made for each promotion, and returned by PromotionName.
  const char* name;
  eStringIndex title, text, banner;
  const char* icon;  // the banner's picture
};
// Indexed by the value of Promotion, so the entries must stay in that enum's order. Build also
// relies on entry 1 being the avatars when it tints the banner's icon.
constexpr PromoInfo kPromos[LocalAdService::PromotionCount] = {
    {"album", eStringIndex::PromoAlbumTitle, eStringIndex::PromoAlbumText, eStringIndex::PromoAlbumBanner, "ui_album"},
    {"avatars", eStringIndex::PromoAvatarTitle, eStringIndex::PromoAvatarText, eStringIndex::PromoAvatarBanner,
     "avatar03"},
    {"store", eStringIndex::PromoStoreTitle, eStringIndex::PromoStoreText, eStringIndex::PromoStoreBanner, "ui_store"},
};

// Ring colours that the avatars wear on the promotion, as they would in play.
constexpr eng::Color kAvatarTints[5] = {eng::Color::Hex(0xFF6F91), eng::Color::Hex(0x3DDCFF),
                                        eng::Color::Hex(0xFFD23F), eng::Color::Hex(0x7CFFB2),
                                        eng::Color::Hex(0xC58CFF)};

}  // namespace

const char* LocalAdService::PromotionName(Promotion p) { return kPromos[static_cast<int>(p)].name; }

LocalAdService::LocalAdService() {
  // The banner gets no content object: it is shown through ShowBanner, and GetPlacementContent
  // gives null for it.
  At(Kind::Interstitial).content = std::make_shared<Content>(this, Kind::Interstitial);
  At(Kind::Rewarded).content = std::make_shared<Content>(this, Kind::Rewarded);
  m_Pending.reserve(4);
  m_Delivering.reserve(4);
}

LocalAdService::~LocalAdService() {
  // Callers may still hold the shared content, so it must lose its pointer to this service before
  // the memory goes. OnDestroy does the same; the second pass changes nothing.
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
  // Runs for a service found in the scene as well as for a new one. Build returns at once when the
  // views exist, so it does not matter whether Awake has already run.
  scene.DontDestroyOnLoad(&s->gameObject());
  s->Build();
  return s;
}

std::optional<LocalAdService::Mode> LocalAdService::ParseMode(std::string_view text) {
  if (text == "normal") return Mode::Normal;
  if (text == "nofill") return Mode::NoFill;
  if (text == "fail") return Mode::Fail;
  if (text == "skip") return Mode::Skip;
  return std::nullopt;
}

LocalAdService::Mode LocalAdService::CurrentMode() const {
  // The override wins over the setting. A missing or empty setting means Normal without a word,
  // while an unknown one also means Normal but logs a warning each time the mode is asked for.
  if (modeOverride) return *modeOverride;
  const std::optional<std::string> text = eng::Settings::GetString("ads.local_mode");
  if (!text || text->empty()) return Mode::Normal;
  if (auto m = ParseMode(*text)) return *m;
  eng::Log::Warning("LocalAds: unknown ads.local_mode; showing ads normally");
  return Mode::Normal;
}

// Null for an unknown id. `kind` is written only on a match, so callers must test the returned
// pointer before they read it. Should two ids be equal, the first match in the order below wins.
const LocalAdService::Placement* LocalAdService::Find(const std::string& id, Kind* kind) const {
  Kind k;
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
  // A placement is in one of three states: filled; loading, with loadLeft at 0 or more; or idle,
  // with loadLeft at -1. A zero or negative loadSeconds becomes 0, because a negative value would
  // read as idle and Update would never fill the placement; with 0 the next Update fills it.
  p.filled = false;
  p.loadLeft = loadSeconds > 0 ? loadSeconds : 0;
}

void LocalAdService::Initialize(const std::string& gameId, bool) {
  if (gameId.empty()) {
    eng::Log::Warning("LocalAds: initialised without a game id; no video ads");
    return;
  }
  for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
    // A repeated call must not restart a load or throw away a filled ad, so kinds already
    // initialised are passed over.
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
  // The pointer is tested first because `k` has no value when the id is unknown.
  if (!p || !p->initialized || !p->filled) return false;
  // One ad on screen at a time.
  return k == Kind::Banner || m_Card == Card::None;
}

std::shared_ptr<PlacementContent> LocalAdService::GetPlacementContent(const std::string& placementId) {
  Kind k;
  const Placement* p = Find(placementId, &k);
  if (!p || k == Kind::Banner || !IsReady(placementId)) return nullptr;
  // In this mode a video still loads and IsReady still says true; the refusal comes only here,
  // when the content is asked for. The banner differs: its fill is decided in Update.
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
  // These two modes open no card, yet they use up the ad as a real show would: the load starts
  // again and the result is queued.
  if (mode == Mode::Fail || mode == Mode::Skip) {
    const bool fail = mode == Mode::Fail;
    eng::Log::Info(std::string("LocalAds: ") + what + (fail ? " failed to show" : " skipped"));
    StartLoad(kind);
    Deliver(std::move(finish), fail ? ShowResult::Failed : ShowResult::Skipped);
    return;
  }
  // The content object can be kept and shown long after it was handed out, so mode, open card and
  // fill are checked again here. No load is started: a missing fill is either loading already or
  // waits for the open card to close.
  if (mode == Mode::NoFill || m_Card != Card::None || !At(kind).filled) {
    eng::Log::Info(std::string("LocalAds: ") + what + " has nothing to show");
    Deliver(std::move(finish), ShowResult::Failed);
    return;
  }
  OpenCard(kind, std::move(finish));
}

void LocalAdService::Deliver(ShowFinishCallback finish, ShowResult result) {
  // Only queues. The caller's code therefore never runs in the middle of StartShow or Close, and
  // an empty callback is dropped here so that Update can call each entry without a test.
  if (finish) m_Pending.push_back({std::move(finish), result});
}

void LocalAdService::OpenCard(Kind kind, ShowFinishCallback finish) {
  // Set before RefreshCard below, which chooses the card to write by this value.
  m_Card = kind == Kind::Interstitial ? Card::Interstitial : Card::Rewarded;
  m_Shown = 0;
  // No count-down value is negative, so -1 makes the next RefreshCard write its texts whatever the
  // count is.
  m_ShownWhole = -1;
  m_Finish = std::move(finish);
  // The counter is shared by both kinds of card, so the promotions take turns across them: with
  // three, cards 0, 1, 2 show each one and card 3 starts over.
  ShowPromotion(static_cast<Promotion>(m_CardsOpened++ % PromotionCount));
  At(kind).filled = false;  // used up; loads again once the card is closed
  At(kind).loadLeft = -1;
  (kind == Kind::Interstitial ? m_Interstitial : m_Rewarded)->SetActive(true);
  // Writes the first count and captions now, so the card does not appear with those of its last
  // show.
  RefreshCard();
  if (pauseGameWhileShowing) LocalServicePause::Hold(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->SetBack(&gameObject(), false);
  eng::Log::Info(std::string("LocalAds: showing the ") + KindName(static_cast<int>(kind)));
}

bool LocalAdService::CanClose() const {
  // The interstitial is locked until its delay has passed; the rewarded card can be closed at
  // once, at the price of the reward.
  if (m_Card == Card::Interstitial) return m_Shown >= interstitialCloseDelay;
  return m_Card == Card::Rewarded;
}

void LocalAdService::Close() {
  // Both close buttons and the back key end here, so this one test covers a second press after
  // closing as well as a press during the interstitial's delay.
  if (m_Card == Card::None || !CanClose()) return;
  const bool rewarded = m_Card == Card::Rewarded;
  // An interstitial that closes always counts as finished. A rewarded card does so only after its
  // full time: with rewardedSeconds at 5, closing at 4.9 gives Skipped and at 5.0 gives Finished.
  const ShowResult result =
      !rewarded || m_Shown >= rewardedSeconds ? ShowResult::Finished : ShowResult::Skipped;
  m_Card = Card::None;
  (rewarded ? m_Rewarded : m_Interstitial)->SetActive(false);
  // Called even if pauseGameWhileShowing was off when the card opened; the flag may have changed
  // since, and a hold must not outlast the card.
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  const Kind kind = rewarded ? Kind::Rewarded : Kind::Interstitial;
  StartLoad(kind);
  eng::Log::Info(std::string("LocalAds: ") + KindName(static_cast<int>(kind)) +
                 (result == ShowResult::Finished ? " finished" : " skipped"));
  Deliver(std::move(m_Finish), result);
  // A moved-from std::function has no specified content, so it is emptied explicitly.
  m_Finish = nullptr;
}

// Takes the same path as the buttons: nothing happens while an interstitial is locked, and a
// rewarded card left early reports Skipped.
void LocalAdService::OnEscFunc() { Close(); }

void LocalAdService::RefreshCard() {
  if (m_Card == Card::Interstitial) {
    const float left = interstitialCloseDelay - m_Shown;
    // Rounded up so that 0 appears only when the time is really over: 2.3 seconds left shows 3,
    // 0.1 shows 1. This keeps the button's state in step with CanClose, which opens at the same
    // moment.
    const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    // Update calls this every frame, but the label and button are touched only when the whole
    // second changes.
    if (whole == m_ShownWhole) return;
    m_ShownWhole = whole;
    m_CloseInterstitial->isEnabled = whole == 0;
    m_InterstitialCloseText->SetText(whole > 0 ? localui::Format(eStringIndex::AdCloseIn, whole)
                                               : localui::Text(eStringIndex::Close));
  } else if (m_Card == Card::Rewarded) {
    // Set before the early return below, so the bar moves every frame while the texts change once
    // a second. A rewardedSeconds of zero or less shows a full bar instead of dividing by it.
    m_Progress->SetValue(rewardedSeconds > 0 ? m_Shown / rewardedSeconds : 1.0f);
    const float left = rewardedSeconds - m_Shown;
    const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    if (whole == m_ShownWhole) return;
    m_ShownWhole = whole;
    m_RewardedTime->SetText(whole > 0 ? localui::Format(eStringIndex::AdRewardIn, whole)
                                      : localui::Text(eStringIndex::AdRewardEarned));
    m_RewardedCloseText->SetText(localui::Text(whole > 0 ? eStringIndex::AdSkip : eStringIndex::AdGetReward));
    localui::SetButtonLook(m_CloseRewarded, m_RewardedCloseText, whole == 0);
  }
}

void LocalAdService::Awake() { Build(); }

void LocalAdService::Update() {
  // Results of shows that ended in an earlier frame (or earlier in this one).
  if (!m_Pending.empty()) {
    // The callbacks run from a second list, because one of them may start another show that queues
    // a result. That result lands in m_Pending for the next Update and cannot disturb this loop.
    // The list is cleared afterwards so that the next swap hands back an empty one.
    m_Delivering.swap(m_Pending);
    for (Finish& f : m_Delivering) f.callback(f.result);
    m_Delivering.clear();
  }
  const float dt = eng::Time::unscaledDeltaTime;
  for (size_t i = 0; i < m_Placements.size(); ++i) {
    Placement& p = m_Placements[i];
    // Skips placements not yet initialised, already filled, or idle, such as a video whose card is
    // open.
    if (!p.initialized || p.filled || p.loadLeft < 0) continue;
    p.loadLeft -= dt;
    if (p.loadLeft > 0) continue;
    p.loadLeft = -1;
    // Videos always fill. For the banner the mode is read at this moment, when its load ends.
    p.filled = static_cast<Kind>(i) != Kind::Banner || CurrentMode() != Mode::NoFill;
    if (!p.filled) eng::Log::Info("LocalAds: no fill for the banner");
  }
  // m_Lang is -1 while the string table is not loaded, which matches no language, so the texts are
  // tried again each frame until they can be written.
  if (const int lang = static_cast<int>(LangManager::GetGameNationCode()); lang != m_Lang) RefreshTexts();
  if (m_Card != Card::None) {
    m_Shown += dt;
    RefreshCard();
  }
  // Time counts only while the banner is shown. Hiding it keeps both the promotion and its elapsed
  // time, and a rotation time of zero or less keeps one promotion up.
  if (bannerVisible() && bannerRotateSeconds > 0) {
    m_BannerShown += dt;
    if (m_BannerShown >= bannerRotateSeconds) {
      m_BannerShown = 0;
      ShowBannerPromotion(static_cast<Promotion>((static_cast<int>(m_BannerPromo) + 1) % PromotionCount));
    }
  }
}

void LocalAdService::RefreshTexts() {
  // The labels below are null until Build has made them.
  if (!m_Built) return;
  // Before the table is loaded there is nothing to write yet: the next frame tries again.
  m_Lang = LangManager::GetString(eStringIndex::Ok).empty() ? -1 : static_cast<int>(LangManager::GetGameNationCode());
  using localui::Text;
  for (kit::Label* badge : m_Badges) badge->SetText(Text(eStringIndex::AdBadge));
  m_InterstitialBody->SetText(Text(eStringIndex::AdGoesOn));
  m_RewardedTitle->SetText(Text(eStringIndex::AdRewardedTitle));
  m_RewardedCaption->SetText(Text(eStringIndex::AdWatchToEnd));
  const PromoInfo& card = kPromos[static_cast<int>(m_CardPromo)];
  m_InterstitialTitle->SetText(Text(card.title));
  m_InterstitialCaption->SetText(Text(card.text));
  m_RewardedPromo->SetText(Text(card.title));
  for (int i = 0; i < PromotionCount; ++i)
    m_BannerTexts[static_cast<size_t>(i)]->SetText(Text(kPromos[i].banner));
  m_ShownWhole = -1;  // the count-down and the button's caption too
  RefreshCard();
}

void LocalAdService::ResolvePictures() {
  // Once every picture has been found the list is not walked again. Until then, each opened card
  // and each shown banner tries anew.
  if (m_PicturesResolved) return;
  m_PicturesResolved = true;
  // The picture book is filled when the game builds its scene, which may come after the cards.
  for (const Picture& p : m_Pictures) m_PicturesResolved = p.sprite->SetPictureName(p.name) && m_PicturesResolved;
}

void LocalAdService::ShowPromotion(Promotion p) {
  // Remembered so that RefreshTexts can rewrite the same promotion in another language while the
  // card is up.
  m_CardPromo = p;
  ResolvePictures();
  for (int i = 0; i < PromotionCount; ++i) {
    // Both cards are switched together although only one opens, so a single m_CardPromo is true of
    // both.
    m_PromoViews[static_cast<size_t>(i)].interstitialArt->SetActive(i == static_cast<int>(p));
    m_PromoViews[static_cast<size_t>(i)].rewardedArt->SetActive(i == static_cast<int>(p));
  }
  const PromoInfo& info = kPromos[static_cast<int>(p)];
  m_InterstitialTitle->SetText(localui::Text(info.title));
  m_InterstitialCaption->SetText(localui::Text(info.text));
  m_RewardedPromo->SetText(localui::Text(info.title));
}

void LocalAdService::ShowBannerPromotion(Promotion p) {
  m_BannerPromo = p;
  for (int i = 0; i < PromotionCount; ++i)
    m_BannerViews[static_cast<size_t>(i)]->SetActive(i == static_cast<int>(p));
}

void LocalAdService::OnDestroy() {
  // A card may be open when the object goes, so the pause and the back key entry are given up here
  // as Close would have done.
  LocalServicePause::Release(this);
  m_Card = Card::None;
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  for (auto& p : m_Placements)
    if (p.content) p.content->Forget();
}

// ---- banner ----

eng::Vec2 LocalAdService::BannerCenter(BannerPosition position) {
  // Centres on a 720 by 1280 screen whose y grows downward. The strip touches the chosen edge: a
  // height of 100 would put the top centre at y 50 and the bottom one at y 1230.
  const float left = BannerWidth / 2, right = 720 - BannerWidth / 2, midX = 360;
  const float top = BannerHeight / 2, bottom = 1280 - BannerHeight / 2, midY = 640;
  switch (position) {
    case BannerPosition::TOP_LEFT: return {left, top};
    case BannerPosition::TOP_CENTER: return {midX, top};
    case BannerPosition::TOP_RIGHT: return {right, top};
    case BannerPosition::BOTTOM_LEFT: return {left, bottom};
    case BannerPosition::BOTTOM_RIGHT: return {right, bottom};
    case BannerPosition::CENTER: return {midX, midY};
    case BannerPosition::BOTTOM_CENTER: break;
  }
  return {midX, bottom};
}

void LocalAdService::PlaceBanner() {
  // Does nothing before Build; Build calls it at the end, so a position is applied in either
  // order.
  if (!m_Banner) return;
  const eng::Vec2 c = BannerCenter(m_BannerPos);
  m_Banner->transform.localPosition = {c.x, c.y, 0};
}

void LocalAdService::SetBannerPosition(BannerPosition position) {
  Build();
  m_BannerPos = position;
  PlaceBanner();
}

void LocalAdService::ShowBanner(const std::string& placementId) {
  Build();
  // A request that comes before the load has ended is not kept: the caller has to ask again.
  if (placementId != banner_id || !IsReady(placementId)) {
    eng::Log::Info("LocalAds: no banner loaded to show");
    return;
  }
  m_BannerWanted = true;
  ResolvePictures();
  PlaceBanner();
  m_Banner->SetActive(true);
}

void LocalAdService::HideBanner() {
  m_BannerWanted = false;
  // May be called before anything is built, when there is no banner object yet.
  if (m_Banner) m_Banner->SetActive(false);
}

bool LocalAdService::bannerVisible() const { return m_Banner && m_Banner->activeSelf(); }

// ---- the cards ----

void LocalAdService::Build() {
  if (m_Built) return;
  // Several entry points call Build, and RefreshTexts at its end returns without writing unless
  // this is already set.
  m_Built = true;
  using namespace localui;
  eng::GameObject* root = &gameObject();
  eng::Scene& s = scene();
  const int L = CardLayer;

  auto picture = [this](eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float size,
                        const char* pictureName, eng::Color tint = eng::Color::White()) {
    auto* sp = Add<kit::Sprite>(parent, name, pos, {size, size}, L);
    sp->shape = kit::Sprite::Shape::Picture;
    sp->color = tint;
    // The picture name is only noted here and looked up later by ResolvePictures, because the
    // picture book may still be empty.
    m_Pictures.push_back({sp, pictureName});
    return sp;
  };
  auto badge = [&](eng::GameObject* parent, const std::string& name, eng::Vec2 pos, int layer) {
    auto* b = AddPanel(parent, name, pos, {112, 40}, layer, kPrimary, 12);
    // The label is returned, not the panel, and starts empty: RefreshTexts writes the badge text
    // in the current language.
    return AddLabel(&b->gameObject(), name + ".text", {0, 0}, {96, 32}, layer, 20, kPrimaryText, "");
  };
  // The pictures of each promotion, drawn into `art` (an area about 520 wide), `scale` of the
  // interstitial's size.
  auto promoArt = [&](eng::GameObject* art, const std::string& n, Promotion p, float scale) {
    eng::GameObject* g = s.CreateObject(n, art);
    const float k = scale;
    switch (p) {
      case Promotion::Album: {
        static constexpr const char* kShown[6] = {"collect007", "collect023", "collect042",
                                                  "collect058", "collect071", "collect096"};
        for (int i = 0; i < 6; ++i) {
          // Two rows of three around the centre. At scale 1 slot 0 sits at (-150, -110) and slot 4
          // at (0, 40); the rewarded card's scale of 0.5 halves these to (-75, -55) and (0, 20).
          const float x = (static_cast<float>(i % 3) - 1) * 150 * k, y = (i < 3 ? -110.0f : 40.0f) * k;
          auto* slot = AddPanel(g, n + ".slot" + std::to_string(i), {x, y}, {128 * k, 128 * k}, L,
                                eng::Color::Hex(0xFFFFFF, 0.16f), 20 * k);
          picture(&slot->gameObject(), n + ".pic" + std::to_string(i), {0, 0}, 104 * k, kShown[i]);
        }
        break;
      }
      case Promotion::Avatars: {
        static constexpr const char* kShown[5] = {"avatar01", "avatar03", "avatar06", "avatar09", "avatar11"};
        // An arch: with y growing downward, the middle avatar at -80 stands highest, and it is
        // also drawn larger than the others.
        static constexpr float kX[5] = {-196, -98, 0, 98, 196}, kY[5] = {10, -50, -80, -50, 10};
        for (int i = 0; i < 5; ++i)
          picture(g, n + ".pic" + std::to_string(i), {kX[i] * k, kY[i] * k}, (i == 2 ? 150.0f : 112.0f) * k,
                  kShown[i], kAvatarTints[i]);
        break;
      }
      case Promotion::Store: {
        picture(g, n + ".bag", {0, -110 * k}, 150 * k, "ui_store");
        static constexpr const char* kItems[4] = {"item_speed", "item_power", "item_stop", "item_bomb"};
        // Subtracting 1.5 centres the four items: at scale 1 their x is -174, -58, 58 and 174.
        for (int i = 0; i < 4; ++i)
          picture(g, n + ".item" + std::to_string(i), {(static_cast<float>(i) - 1.5f) * 116 * k, 50 * k}, 96 * k,
                  kItems[i]);
        break;
      }
    }
    return g;
  };

  // Interstitial: the whole screen, a promotion on it.
  m_Interstitial = s.CreateObject("ad.interstitial", root);
  {
    eng::GameObject* o = m_Interstitial;
    // Covers the whole 720 by 1280 screen, not just the card.
    auto* dim = Add<kit::Blocker>(o, "ad.interstitial.blocker", {360, 640}, {720, 1280}, L);
    dim->color = kDim;
    AddCard(o, "ad.interstitial.card", {360, 640}, {656, 1216}, L);
    m_Badges[0] = badge(o, "ad.interstitial.badge", {124, 92}, L);
    m_InterstitialTitle = AddLabel(o, "ad.interstitial.title", {360, 184}, {560, 64}, L, 44, kInk, "");
    auto* art = AddPanel(o, "ad.interstitial.art", {360, 560}, {560, 560}, L, kSecondary, kCardCorner);
    for (int i = 0; i < PromotionCount; ++i)
      m_PromoViews[static_cast<size_t>(i)].interstitialArt =
          promoArt(&art->gameObject(), std::string("ad.interstitial.") + kPromos[i].name, static_cast<Promotion>(i), 1);
    m_InterstitialCaption = AddLabel(&art->gameObject(), "ad.interstitial.caption", {0, 180}, {500, 96}, L, 26,
                                     eng::Color::White(), "");
    m_InterstitialBody = AddLabel(o, "ad.interstitial.body", {360, 900}, {560, 40}, L, 24, kInkSoft, "");
    m_CloseInterstitial = AddButton(o, "ad.close", {360, 1080}, {320, 96}, L, true, "", &m_InterstitialCloseText);
    m_CloseInterstitial->onClick = [this] { Close(); };
    m_Interstitial->SetActive(false);
  }

  // Rewarded video: a card in the middle with the promotion, its play button and progress bar.
  m_Rewarded = s.CreateObject("ad.rewarded", root);
  {
    eng::GameObject* o = m_Rewarded;
    auto* dim = Add<kit::Blocker>(o, "ad.rewarded.blocker", {360, 640}, {720, 1280}, L);
    dim->color = kDim;
    AddCard(o, "ad.rewarded.card", {360, 640}, {600, 700}, L);
    m_Badges[1] = badge(o, "ad.rewarded.badge", {148, 336}, L);
    m_RewardedTitle = AddLabel(o, "ad.rewarded.title", {360, 398}, {520, 56}, L, 40, kInk, "");
    auto* art = AddPanel(o, "ad.rewarded.art", {360, 574}, {520, 260}, L, kSecondary, kCardCorner);
    for (int i = 0; i < PromotionCount; ++i)
      m_PromoViews[static_cast<size_t>(i)].rewardedArt =
          promoArt(&art->gameObject(), std::string("ad.rewarded.") + kPromos[i].name, static_cast<Promotion>(i), 0.5f);
    // Moved right to leave room for the play button. The widest art, the avatars, reaches 126 to
    // each side at half scale, so it now starts at -66, while the button ends at -140.
    for (int i = 0; i < PromotionCount; ++i)
      m_PromoViews[static_cast<size_t>(i)].rewardedArt->transform.localPosition = {60, -24, 0};
    // The video's play button beside the promotion's pictures.
    auto* play = Add<kit::Sprite>(&art->gameObject(), "ad.rewarded.play", {-184, -24}, {88, 88}, L);
    play->shape = kit::Sprite::Shape::Circle;
    play->color = eng::Color::Hex(0xFFB627, 0.92f);
    play->shadowColor = kShadow;
    play->shadowOffset = {0, 4};
    // Set 5 to the right because the triangle's centre of mass lies left of its origin: its
    // corners' x average (-0.35 + 0.5 - 0.35) / 3, about -0.07.
    auto* arrow = Add<kit::Sprite>(&play->gameObject(), "ad.rewarded.play.arrow", {5, 0}, {38, 38}, L);
    arrow->color = kPrimaryText;
    // Painted by this code, so it is registered directly and needs no entry in m_Pictures.
    arrow->picture = kit::RegisterPicture("ad_play", PaintAdPlay);
    arrow->shape = kit::Sprite::Shape::Picture;
    m_RewardedPromo = AddLabel(&art->gameObject(), "ad.rewarded.promotion", {0, 92}, {480, 40}, L, 28,
                               eng::Color::White(), "");
    m_RewardedCaption = AddLabel(o, "ad.rewarded.caption", {360, 738}, {520, 36}, L, 24, kInkSoft, "");
    m_Progress = Add<kit::ProgressBar>(o, "ad.rewarded.progress", {360, 782}, {520, 28}, L);
    m_Progress->color = kPrimary;
    m_Progress->backColor = kTrack;
    m_Progress->cornerRadius = 14;
    m_Progress->padding = 3;
    m_Progress->SetValue(0);
    m_RewardedTime = AddLabel(o, "ad.rewarded.time", {360, 826}, {520, 36}, L, 24, kInkSoft, "");
    // RefreshCard changes the caption and look of this button when the reward is earned.
    m_CloseRewarded = AddButton(o, "ad.close", {360, 918}, {320, 88}, L, false, "", &m_RewardedCloseText);
    m_CloseRewarded->onClick = [this] { Close(); };
    m_Rewarded->SetActive(false);
  }

  // Banner: a dark strip with the ad badge and a promotion, one at a time.
  m_Banner = s.CreateObject("ad.banner", root);
  {
    eng::GameObject* o = m_Banner;
    const int B = BannerLayer;
    AddPanel(o, "ad.banner.strip", {0, 0}, {BannerWidth, BannerHeight}, B, eng::Color::Hex(0x20202A, 0.94f), 0);
    // The badge is 112 wide, so a centre 68 from the strip's left end leaves a margin of 12. It
    // ends at 124, and the icon, 52 wide around 164, begins at 138.
    m_Badges[2] = badge(o, "ad.banner.badge", {-BannerWidth / 2 + 68, 0}, B);
    m_Badges[2]->fontSize = 18;
    for (int i = 0; i < PromotionCount; ++i) {
      const std::string n = std::string("ad.banner.") + kPromos[i].name;
      eng::GameObject* g = s.CreateObject(n, o);
      auto* icon = Add<kit::Sprite>(g, n + ".icon", {-BannerWidth / 2 + 164, 0}, {52, 52}, B);
      icon->shape = kit::Sprite::Shape::Picture;
      icon->color = i == 1 ? kAvatarTints[2] : eng::Color::White();
      m_Pictures.push_back({icon, kPromos[i].icon});
      m_BannerTexts[static_cast<size_t>(i)] =
          AddLabel(g, n + ".text", {84, 0}, {400, 40}, B, 24, eng::Color::White(), "", kit::Label::Align::Left);
      m_BannerViews[static_cast<size_t>(i)] = g;
    }
    // Has to follow the loop, since it switches every banner view. The pictures themselves are
    // looked up later, in ShowBanner.
    ShowBannerPromotion(Promotion::Album);
    m_Banner->SetActive(false);
    PlaceBanner();
  }
  // Comes last because it writes to the labels of both cards and the banner, which must all exist
  // by now.
  RefreshTexts();
}
