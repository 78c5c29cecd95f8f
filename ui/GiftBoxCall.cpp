#include "ui/GiftBoxCall.h"

#include <cmath>

#include "engine/Time.h"
#include "kit/Sprite.h"
#include "ui/RandomGiftBox.h"

void GiftBoxCall::Awake() {
  if (!Target) return;
  m_restPos = Target->localPosition;
  m_restScale = Target->localScale;
}

void GiftBoxCall::Rest() {
  m_t = -1;
  m_lift = 0;
  if (!Target) return;
  Target->localPosition = m_restPos;
  Target->localScale = m_restScale;
}

void GiftBoxCall::OnDisable() { Rest(); }

void GiftBoxCall::Update() {
  const bool waiting = Box && Box->m_bShow && !Box->m_bClick && Box->Spr && Box->Spr->enabled();
  if (!waiting) {
    if (m_t >= 0) Rest();
    return;
  }
  if (m_t < 0) m_t = 0;
  m_t += eng::Time::deltaTime;
  // A hop in the first part of every period: up and down along a half sine, a squash as it lands.
  const float phase = std::fmod(m_t, Period);
  float squash = 0;
  m_lift = 0;
  if (phase < HopSeconds) {
    const float u = phase / HopSeconds;
    m_lift = HopPixels * std::sin(u * eng::kPi);
    if (u > 0.8f) squash = 0.08f * std::sin((u - 0.8f) / 0.2f * eng::kPi);
  }
  if (!Target) return;
  // Interface y points down: up is minus.
  Target->localPosition = {m_restPos.x, m_restPos.y - m_lift, m_restPos.z};
  Target->localScale = {m_restScale.x * (1 + squash), m_restScale.y * (1 - squash), m_restScale.z};
}
