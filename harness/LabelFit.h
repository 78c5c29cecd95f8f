#pragma once
// Every text of the main scene in every language fits its box and keeps its room: the scene is
// built as the program builds it, in each of the eleven languages, and each label (on every
// panel, shown or not, on the pop-up's messages, the ad cards and the screens of the local game
// service) must fit at a readable size and keep a margin from the edges of the button, pill or
// card it sits on and from the icons, pills and texts beside it. It measures with the text measure
// installed (kit::SetTextMeasure): the headless estimate, the desktop's font or a browser's canvas
// text, so that the same check holds for each.
#include <sstream>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
namespace kit {
class Label;
}

namespace ringsip {

class ScenarioRunner;

// Below this share of its font size, or below the smallest size the game uses, a text reads as
// squeezed, not fitted.
inline constexpr float kSmallestTextShare = 0.8f;
inline constexpr float kSmallestTextPx = 18;

class LabelFitCheck {
 public:
  // One line for each fault: where ("KO: video Gems: ") and what ("Canvas/.../Label \"...\"
  // squeezed from 28 to 20 px").
  std::vector<std::string> faults;
  // What EveryLanguage checked in each language (by its code, "KO"...) and found there.
  struct Language {
    std::string code;
    int texts = 0;
    size_t faults = 0;
  };
  std::vector<Language> languages;

  // Builds the main scene with the assets in `assets` in each language and checks every label;
  // the number of texts checked.
  int EveryLanguage(const std::string& assets);

  // The checks on one label: it fits its box at a readable size, and on a button, pill or card
  // (a widget of its parent object or below it that holds the label's box) it keeps a margin from
  // that widget's edges and from everything else drawn there. A free text on the screen (the
  // title's name with its shadow and sparkle) only has to fit.
  void Label(const kit::Label& label);

 private:
  // Collects a fault's words; a fault is kept when it was found.
  class Fault {
   public:
    explicit Fault(LabelFitCheck* check) : check_(check) {}
    Fault(Fault&& other) noexcept : check_(other.check_), text_(std::move(other.text_)) { other.check_ = nullptr; }
    ~Fault();
    template <class T>
    Fault& operator<<(const T& v) {
      if (check_) text_ << v;
      return *this;
    }

   private:
    LabelFitCheck* check_;
    std::ostringstream text_;
  };
  // Where the faults found meanwhile are, for as long as it lives.
  class Scope {
   public:
    Scope(LabelFitCheck& check, std::string where);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LabelFitCheck& check_;
  };

  Fault Expect(bool ok) { return Fault(ok ? nullptr : this); }
  void Add(const std::string& what);
  // Every label with a text, shown or not.
  int All(eng::Scene& scene);
  // The labels on screen now under `root`.
  int Shown(const eng::GameObject& root);
  // The texts the game writes when a screen opens: the pop-up's messages, the ad cards with each
  // promotion (counting down and ready), and the game service's screens (every page of the
  // achievements, some earned; the leaderboard empty and full).
  int ScreensAsTheyOpen(ScenarioRunner& runner);

  std::vector<std::string> where_;
};

}  // namespace ringsip
