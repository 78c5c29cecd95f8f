#pragma once
// What the avatar panel asks of the player line once the profile's chosen avatar has changed:
// show the new avatar, apply its speed factors and count the change.
class IAvatarChange {
 public:
  virtual ~IAvatarChange() = default;
  virtual void AvataChange() = 0;
};
