#pragma once
// What the store asks of the main scene controller after a purchase: refresh whatever shows the
// wallet (the header's coins and gems, the HUD's item counts).
class IWalletView {
 public:
  virtual ~IWalletView() = default;
  virtual void UpdateUserCoinGem() = 0;
  virtual void UpdateUserItem() = 0;
};
