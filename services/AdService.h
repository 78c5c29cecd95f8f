#pragma once
// What the game needs of an ad service: initialisation with the game's identifier (once for the
// video placements, once for the banner), readiness per placement, the content of a ready video
// placement with a show that reports failed, skipped or finished, and a banner that is anchored,
// shown and hidden.
//
// Every call and every answer happens on the main thread; a service delivers its finish callbacks
// from inside a frame, never from another thread.
#include <functional>
#include <memory>
#include <string>

// How a shown video ended. The numbers are the ad service's own.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// Where the banner is anchored on the screen.
enum class BannerPosition { TOP_LEFT, TOP_CENTER, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_CENTER, BOTTOM_RIGHT, CENTER };

using ShowFinishCallback = std::function<void(ShowResult)>;

class ShowAdPlacementContent;

// What a ready placement holds. Only some content is an ad that can be shown.
class PlacementContent {
 public:
  virtual ~PlacementContent() = default;
  // The showable ad, or null when this content is something else.
  virtual ShowAdPlacementContent* AsShowAd() { return nullptr; }
};

class ShowAdPlacementContent : public PlacementContent {
 public:
  ShowAdPlacementContent* AsShowAd() override { return this; }
  // Shows the ad; `finish` (may be empty) is called once when it has ended.
  virtual void Show(ShowFinishCallback finish) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  // Video placements (interstitial and rewarded).
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // The banner placement.
  virtual void InitializeBanner(const std::string& gameId, bool testMode) = 0;
  // Whether an ad is ready for the placement now. Called every few frames while the game waits,
  // so it must be cheap and allocate nothing.
  virtual bool IsReady(const std::string& placementId) const = 0;
  // The content of a placement; null when it has none.
  virtual std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& placementId) = 0;
  // Hides the banner without destroying it; ShowBanner brings it back.
  virtual void HideBanner() = 0;
};
