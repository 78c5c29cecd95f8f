#include "ui/RewardFlights.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Time.h"
#include "kit/FeelReport.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "ui/UiHelpers.h"

namespace {

// The source of this frame's credit.
eng::Vec2 g_from{};
int64_t g_fromFrame = -1;

constexpr std::string_view kKindNames[2] = {"coins", "gems"};

void SetCount(kit::Label* label, int value) {
  if (!label) return;
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  label->SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Restart(kit::Tweener* tw) {
  if (!tw) return;
  tw->Play(true);
  tw->ResetToBeginning();
  tw->Play(true);
}

float Smooth(float u) { return u * u * (3 - 2 * u); }

}  // namespace

void RewardFlights::From(eng::Vec2 at) {
  g_from = at;
  g_fromFrame = eng::Time::frameCount;
}

void RewardFlights::From(const eng::GameObject* at) {
  if (!at) return;
  const eng::Vec3 p = at->transform.position();
  From(eng::Vec2{p.x, p.y});
}

void RewardFlights::From(const eng::Component* at) {
  if (at) From(&at->gameObject());
}

void RewardFlights::ResetSource() { g_fromFrame = -1; }

void RewardFlights::Awake() {
  // A source told to another scene (or to a header without flights) is not this one's.
  ResetSource();
  m_flights.assign(Icons.size(), Flight{});
  for (kit::Sprite* icon : Icons)
    if (icon) icon->gameObject().SetActive(false);
  // What the wallet holds when the scene starts is shown as it is.
  if (const UserInfo* user = UserInfo::Manager) {
    m_shown = m_target = {user->CashCount, user->GemCount};
    m_known = {true, true};
  }
}

int RewardFlights::inFlight(Kind kind) const {
  int n = 0;
  for (size_t i = 0; i < m_flights.size(); ++i)
    if (Icons[i] && Icons[i]->gameObject().activeSelf() && m_flights[i].kind == kind) ++n;
  return n;
}

int RewardFlights::iconsInFlight() const { return inFlight(Coins) + inFlight(Gems); }

int RewardFlights::Notice(Kind kind, int wallet) {
  if (!m_known[kind]) {
    m_known[kind] = true;
    m_shown[kind] = m_target[kind] = wallet;
    return wallet;
  }
  const int delta = wallet - m_target[kind];
  m_target[kind] = wallet;
  if (delta < 0) {
    // Spent: shown at once, and never above what the wallet holds.
    m_shown[kind] = std::min(m_shown[kind], wallet);
  } else if (delta > 0) {
    if (g_fromFrame == eng::Time::frameCount)
      Launch(kind, delta, g_from);
    else if (inFlight(kind) == 0)
      m_shown[kind] = wallet;
    // Otherwise the icons on their way bring it along: the last one lands on the wallet's value.
  }
  if (inFlight(kind) == 0) m_shown[kind] = wallet;
  return m_shown[kind];
}

void RewardFlights::Launch(Kind kind, int amount, eng::Vec2 from) {
  // Free icons of the pool, up to one per unit of the credit.
  const int want = std::clamp(amount, 1, MaxIcons);
  size_t picked[MaxIcons];
  int n = 0;
  for (size_t i = 0; i < Icons.size() && n < want; ++i)
    if (Icons[i] && !Icons[i]->gameObject().activeSelf()) picked[n++] = i;
  if (n == 0) {  // every icon is busy: the counter shows it at once
    if (inFlight(kind) == 0) m_shown[kind] = m_target[kind];
    return;
  }
  for (int k = 0; k < n; ++k) {
    Flight& f = m_flights[picked[k]];
    f.kind = kind;
    f.t = -Stagger * static_cast<float>(k);
    f.share = amount / n + (k < amount % n ? 1 : 0);
    f.last = k == n - 1;
    f.from = from;
    f.to = Targets[kind];
    kit::Sprite* icon = Icons[picked[k]];
    icon->picture = pictures[kind];
    icon->alpha = 0;
    icon->transform().localPosition = {from.x, from.y, 0};
    icon->gameObject().SetActive(true);
  }
  kit::FeelEvent e;
  e.name = "flight";
  e.kind = kKindNames[kind];
  e.amount = amount;
  e.icons = n;
  e.counter = m_shown[kind];
  e.wallet = m_target[kind];
  e.frame = eng::Time::frameCount;
  kit::ReportFeel(e);
}

void RewardFlights::Update() {
  // Real time: a flight also runs while the game stands still under an ad or a panel.
  const float dt = eng::Time::unscaledDeltaTime;
  for (size_t i = 0; i < m_flights.size(); ++i) {
    kit::Sprite* icon = Icons[i];
    if (!icon || !icon->gameObject().activeSelf()) continue;
    Flight& f = m_flights[i];
    f.t += dt;
    if (f.t < 0) continue;
    if (f.t >= FlightSeconds) {
      Land(i);
      continue;
    }
    // Up and over in an arc, quick at the start and settling into the counter.
    const float u = f.t / FlightSeconds;
    const float e = Smooth(u);
    const eng::Vec2 mid{(f.from.x + f.to.x) * 0.5f + (f.from.y - f.to.y) * 0.25f, std::min(f.from.y, f.to.y) - 60};
    const eng::Vec2 a = f.from + (mid - f.from) * e, b = mid + (f.to - mid) * e;
    const eng::Vec2 at = a + (b - a) * e;
    icon->transform().localPosition = {at.x, at.y, 0};
    const float s = 1.0f + 0.35f * std::sin(u * eng::kPi) - 0.25f * u;
    icon->transform().localScale = {s, s, 1};
    icon->alpha = std::min(1.0f, u * 8.0f);
  }
}

void RewardFlights::Land(size_t i) {
  Flight& f = m_flights[i];
  Icons[i]->gameObject().SetActive(false);
  const Kind kind = f.kind;
  m_shown[kind] = std::min(m_shown[kind] + f.share, m_target[kind]);
  if (inFlight(kind) == 0) m_shown[kind] = m_target[kind];
  Show(kind);
  Restart(Punch[kind]);
  PlayUiSound(eSound::count);
  if (f.last) {
    kit::FeelEvent e;
    e.name = "arrive";
    e.kind = kKindNames[kind];
    e.counter = m_shown[kind];
    e.wallet = m_target[kind];
    e.frame = eng::Time::frameCount;
    kit::ReportFeel(e);
  }
}

void RewardFlights::Show(Kind kind) { SetCount(Counters[kind], m_shown[kind]); }
