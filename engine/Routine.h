#pragma once
// Cooperative routines: C++20 coroutines owned by a component. A routine awaits game time, the next
// frame or a condition; the scene resumes it after the frame's updates. It stops (is destroyed
// without resuming) when its object is switched off or destroyed, or when its component goes.
//
//   eng::Routine Blink() {
//     while (true) { co_await eng::WaitSeconds(0.5f); Toggle(); }
//   }
//   StartRoutine(Blink());
//
// An exception that leaves a routine's body is kept by its promise; the routine then ends at its
// final suspend point as if it had returned, and Resume throws the exception to its caller once the
// coroutine has suspended there. Rethrowing from inside the coroutine machinery instead leaves it
// to the compiler how the frame's locals are destroyed, and compilers differ (clang 14 destroys
// them twice).
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind { None, Seconds, UnscaledSeconds, Frame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double remaining = 0;
    std::function<bool()> until;
    std::exception_ptr failure;  // what left the body, until Resume hands it on
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  // Resumes `h` until its next suspension; when its body has thrown, throws that exception now,
  // with the coroutine suspended at its final point (done, to be destroyed by its owner).
  static void Resume(Handle h) {
    h.resume();
    if (h.done() && h.promise().failure) std::rethrow_exception(std::exchange(h.promise().failure, nullptr));
  }

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  promise_type& Promise() { return h_.promise(); }
  void Resume() {
    if (h_ && !h_.done()) Resume(h_);
  }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  // Hands the coroutine over without destroying it; the caller owns it from now on.
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_{};
};

// Waits the given seconds of scaled game time.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().remaining = seconds;
  }
  void await_resume() const noexcept {}
};

// Waits the given seconds of real time, whatever the time scale.
struct WaitRealSeconds {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::UnscaledSeconds;
    h.promise().remaining = seconds;
  }
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

// Waits until the condition holds; it is tested at once and then once per frame. An empty
// condition holds.
struct WaitUntil {
  std::function<bool()> cond;
  explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
  bool await_ready() const { return !cond || cond(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    h.promise().until = std::move(cond);
  }
  void await_resume() const noexcept {}
};

}  // namespace eng
