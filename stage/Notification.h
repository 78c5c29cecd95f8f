#pragma once
// A list of argument-free callbacks that gameplay raises upwards ("enemy hit", "stage clear").
// Any number of parties subscribe; raising with no subscriber does nothing. Raise never allocates:
// handlers added while a raise is running wait in a side list until it ends, and handlers removed
// during a raise are only blanked and swept afterwards.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class Notification {
 public:
  using Handler = std::function<void()>;
  using Token = int;

  // Subscribes `fn`; the token removes it again. `owner` (optional) lets RemoveAll drop every
  // handler of one subscriber.
  Token Add(Handler fn, const void* owner = nullptr) {
    if (!fn) return 0;
    const Token id = ++nextId_;
    Entry e{id, owner, std::move(fn)};
    if (raising_ > 0)
      pending_.push_back(std::move(e));
    else
      entries_.push_back(std::move(e));
    return id;
  }

  // Subscribes a member function of `obj` (with `obj` as owner).
  template <class T>
  Token Add(T* obj, void (T::*fn)()) {
    return Add([obj, fn] { (obj->*fn)(); }, obj);
  }

  void Remove(Token id) {
    if (id == 0) return;
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (e.id == id) Drop(e);
    Sweep();
  }

  void RemoveAll(const void* owner) {
    if (!owner) return;
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (e.owner == owner) Drop(e);
    Sweep();
  }

  void Clear() {
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list) Drop(e);
    Sweep();
  }

  // Calls every handler subscribed when the raise began, in subscription order.
  void Raise() {
    ++raising_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      if (entries_[i].id != 0) entries_[i].fn();
    }
    --raising_;
    Sweep();
  }

  // Live subscribers.
  int Count() const {
    int n = 0;
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (e.id != 0) ++n;
    return n;
  }

 private:
  struct Entry {
    Token id;
    const void* owner;
    Handler fn;
  };

  void Drop(Entry& e) {
    e.id = 0;
    e.owner = nullptr;
    // The handler object may be the one running right now: only let go of it outside a raise.
    if (raising_ == 0) e.fn = nullptr;
  }

  void Sweep() {
    if (raising_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    std::erase_if(pending_, [](const Entry& e) { return e.id == 0; });
    for (auto& e : pending_) entries_.push_back(std::move(e));
    pending_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  Token nextId_ = 0;
  int raising_ = 0;
};
