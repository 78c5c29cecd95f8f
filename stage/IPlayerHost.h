#pragma once
// What the player line asks of the main scene controller: refresh the HUD after a pickup changed
// the profile. The controller installs itself as `Player::Host`.
class IPlayerHost {
 public:
  virtual ~IPlayerHost() = default;
  // The HUD's item counts.
  virtual void UpdateUserItem() = 0;
  // The coin and gem display.
  virtual void UpdateUserCoinGem() = 0;
};
