#pragma once
// A listener without arguments: an operation of a target, or a plain function. Two are equal when
// they have the same target and operation. The game service's front keeps a list of them and
// calls them when the service confirms an achievement (the header refreshes its counters).
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "engine/Object.h"

class AchievementCallback {
 public:
  AchievementCallback() = default;
  template <class T>
  AchievementCallback(T* target, void (T::*op)());
  explicit AchievementCallback(void (*fn)()) : fn_(fn) {}

  explicit operator bool() const { return fn_ || invoke_; }
  void operator()() const {
    if (fn_)
      fn_();
    else if (invoke_)
      invoke_(*this);
  }
  bool operator==(const AchievementCallback& o) const;
  // The scene object of a target that is a component; null otherwise.
  eng::GameObject* object() const { return object_; }

 private:
  struct Probe {};
  using AnyOp = void (Probe::*)();

  void* target_ = nullptr;
  void (*fn_)() = nullptr;
  const std::type_info* type_ = nullptr;
  alignas(AnyOp) unsigned char op_[sizeof(AnyOp)] = {};
  void (*invoke_)(const AchievementCallback&) = nullptr;
  bool (*sameOp_)(const AchievementCallback&, const AchievementCallback&) = nullptr;
  eng::GameObject* object_ = nullptr;
};

template <class T>
AchievementCallback::AchievementCallback(T* target, void (T::*op)()) {
  using Op = void (T::*)();
  static_assert(sizeof(Op) <= sizeof(op_), "member pointer too large");
  if (!target || !op) return;
  target_ = target;
  type_ = &typeid(T);
  std::memcpy(op_, &op, sizeof(Op));
  invoke_ = [](const AchievementCallback& c) {
    Op m;
    std::memcpy(&m, c.op_, sizeof(Op));
    (static_cast<T*>(c.target_)->*m)();
  };
  sameOp_ = [](const AchievementCallback& a, const AchievementCallback& b) {
    Op x, y;
    std::memcpy(&x, a.op_, sizeof(Op));
    std::memcpy(&y, b.op_, sizeof(Op));
    return x == y;
  };
  if constexpr (std::is_base_of_v<eng::Component, T>) object_ = &target->gameObject();
}
