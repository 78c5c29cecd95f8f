#pragma once
// The desktop's own ad service: no network, no ad library, just cards drawn with the widget kit.
//
//   - A placement becomes ready `loadSeconds` (real time) after its initialisation, and again that
//     long after each show.
//   - The interstitial ("video") is a full-screen card over the game; its close button "ad.close"
//     (and the back key) work once it has been up `interstitialCloseDelay` seconds.
//   - The rewarded video ("rewardedVideo") is a card with a progress bar that fills over
//     `rewardedSeconds`; closing it before the bar is full reports skipped, afterwards finished.
//   - The banner ("banner") is a strip anchored at the requested position (bottom centre).
//   - What they show are the game's own house promotions: the album, the avatars and the store,
//     with their pictures from the picture book. Each card that opens shows the promotion after
//     the one the last card showed (album, avatars, store, album, ...); the banner moves on to the
//     next one every `bannerRotateSeconds` (real time) while it is up. Their texts come from the
//     string tables and follow a change of language on the next frame.
//   - While a card is up the game's time stands still (eng::Time::timeScale 0, LocalServicePause.h),
//     as it does on a phone while the ad covers the game.
//
// The mode, from the setting "ads.local_mode" (or `modeOverride`), picks the path to see:
//   "normal"  as above
//   "nofill"  placements load but hold no ad: nothing is shown, and no banner ever appears
//   "fail"    every show fails at once (finished callback: failed), no card
//   "skip"    every show reports skipped at once, no card
// The mode is read when a show is asked for (and for the banner when it has loaded), so changing
// the setting while the game runs takes effect on the next ad.
//
// Results reach the caller's finish callback from the service's next Update, never from inside the
// show or close call itself. The
// cards are built once, on the service's own object that is kept across scene loads, and are only
// switched on and off.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IEscHandler.h"
#include "engine/Object.h"
#include "services/AdService.h"

namespace kit {
class Blocker;
class Button;
class Label;
class ProgressBar;
class Sprite;
}  // namespace kit

class LocalAdService : public eng::Component, public AdService, public IEscHandler {
 public:
  enum class Mode { Normal, NoFill, Fail, Skip };
  enum class Card { None, Interstitial, Rewarded };
  enum class Promotion { Album = 0, Avatars = 1, Store = 2 };
  static constexpr int PromotionCount = 3;

  // Drawing layers: above every panel of the game.
  static constexpr int BannerLayer = 900;
  static constexpr int CardLayer = 910;
  static constexpr float BannerWidth = 640, BannerHeight = 80;

  float loadSeconds = 1.5f;
  float interstitialCloseDelay = 3.0f;
  float rewardedSeconds = 5.0f;
  float bannerRotateSeconds = 8.0f;
  bool pauseGameWhileShowing = true;
  // Wins over the setting when set.
  std::optional<Mode> modeOverride;

  std::string video_id = "video";
  std::string rewardedVideo_id = "rewardedVideo";
  std::string banner_id = "banner";

  LocalAdService();
  ~LocalAdService() override;

  // The service on the object "LocalAdService" of the scene, created (and kept across scene loads)
  // when there is none.
  static LocalAdService* Ensure(eng::Scene& scene);
  // "normal", "nofill", "fail", "skip"; anything else is normal.
  static std::optional<Mode> ParseMode(std::string_view text);
  Mode CurrentMode() const;

  // AdService
  void Initialize(const std::string& gameId, bool testMode) override;
  void InitializeBanner(const std::string& gameId, bool testMode) override;
  bool IsReady(const std::string& placementId) const override;
  std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) override;
  void SetBannerPosition(BannerPosition position) override;
  void ShowBanner(const std::string& placementId) override;
  void HideBanner() override;

  // The card up now and how long it has been up (real seconds).
  Card showing() const { return m_Card; }
  float shownSeconds() const { return m_Shown; }
  // Whether the card up now may be closed.
  bool CanClose() const;
  // What the close button and the back key do.
  void Close();
  bool bannerVisible() const;
  BannerPosition bannerPosition() const { return m_BannerPos; }
  // Centre of the banner strip in interface pixels for an anchor.
  static eng::Vec2 BannerCenter(BannerPosition position);
  // "album", "avatars", "store".
  static const char* PromotionName(Promotion p);
  // The promotion of the card up now (the one the last card showed while none is up), and the
  // banner's.
  Promotion cardPromotion() const { return m_CardPromo; }
  Promotion bannerPromotion() const { return m_BannerPromo; }

  // The widgets, for tests and screenshots.
  kit::Button* closeButton() const { return m_CloseInterstitial; }
  kit::Button* rewardedButton() const { return m_CloseRewarded; }
  kit::ProgressBar* progressBar() const { return m_Progress; }
  kit::Label* interstitialCloseLabel() const { return m_InterstitialCloseText; }
  kit::Label* rewardedButtonLabel() const { return m_RewardedCloseText; }
  eng::GameObject* bannerObject() const { return m_Banner; }

  void OnEscFunc() override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Kind { Interstitial = 0, Rewarded = 1, Banner = 2 };
  class Content;
  struct Placement {
    bool initialized = false;
    float loadLeft = -1;  // real seconds until loaded; below 0 when not loading
    bool filled = false;  // loaded with an ad (the banner: one to show)
    std::shared_ptr<Content> content;
  };
  struct Finish {
    ShowFinishCallback callback;
    ShowResult result;
  };

  void Build();
  // The placement an id names; null for an unknown id.
  const Placement* Find(const std::string& id, Kind* kind = nullptr) const;
  Placement& At(Kind kind) { return m_Placements[static_cast<size_t>(kind)]; }
  void StartLoad(Kind kind);
  void StartShow(Kind kind, ShowFinishCallback finish);
  void Deliver(ShowFinishCallback finish, ShowResult result);
  void OpenCard(Kind kind, ShowFinishCallback finish);
  void RefreshCard();
  // Writes every text of the cards and the banner in the current language.
  void RefreshTexts();
  void ShowPromotion(Promotion p);
  void ResolvePictures();
  void ShowBannerPromotion(Promotion p);
  void PlaceBanner();

  std::array<Placement, 3> m_Placements;
  std::vector<Finish> m_Pending, m_Delivering;
  Card m_Card = Card::None;
  float m_Shown = 0;
  int m_ShownWhole = -1;  // last whole second written to the labels
  ShowFinishCallback m_Finish;
  bool m_Built = false;
  bool m_BannerWanted = false;
  BannerPosition m_BannerPos = BannerPosition::BOTTOM_CENTER;

  eng::GameObject* m_Interstitial = nullptr;
  eng::GameObject* m_Rewarded = nullptr;
  eng::GameObject* m_Banner = nullptr;
  kit::Button* m_CloseInterstitial = nullptr;
  kit::Label* m_InterstitialCloseText = nullptr;
  kit::Button* m_CloseRewarded = nullptr;
  kit::Label* m_RewardedCloseText = nullptr;
  kit::Label* m_RewardedTime = nullptr;
  kit::ProgressBar* m_Progress = nullptr;

  // The house promotions: the one each card and the banner show, how many cards have opened,
  // and how long the banner has shown its promotion.
  Promotion m_CardPromo = Promotion::Album;
  Promotion m_BannerPromo = Promotion::Album;
  int m_CardsOpened = 0;
  float m_BannerShown = 0;
  int m_Lang = -1;  // the language the texts were written in
  struct PromoView {
    eng::GameObject* interstitialArt = nullptr;  // the pictures on the interstitial
    eng::GameObject* rewardedArt = nullptr;      // and on the rewarded card
  };
  std::array<PromoView, PromotionCount> m_PromoViews;
  struct Picture {
    kit::Sprite* sprite;
    const char* name;
  };
  std::vector<Picture> m_Pictures;  // taken from the picture book when a card or the banner shows
  kit::Label* m_InterstitialTitle = nullptr;
  kit::Label* m_InterstitialCaption = nullptr;
  kit::Label* m_InterstitialBody = nullptr;
  kit::Label* m_RewardedTitle = nullptr;
  kit::Label* m_RewardedPromo = nullptr;
  kit::Label* m_RewardedCaption = nullptr;
  std::array<kit::Label*, PromotionCount> m_BannerTexts{};
  std::array<eng::GameObject*, PromotionCount> m_BannerViews{};
  bool m_PicturesResolved = false;
  std::array<kit::Label*, 3> m_Badges{};
};
