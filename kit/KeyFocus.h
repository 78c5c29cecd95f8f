#pragma once
// The keyboard's way through the interface: a highlight on one button that the arrow keys and Tab
// move and that Space or Enter presses. Put one on a scene object drawn over everything; it reads
// the keys at the frame's input step, as kit::UIInput reads the pointer, and draws the highlight
// as a ring around the highlighted button.
//
// Which buttons it reaches: the named buttons a touch could press now (UIInput::ReachableButtons:
// on, visible, switched on, not on a panel shrinking away and not under a blocker), so only the
// panel on top. The hold area of play (`playArea`) is never one of them: while it is on and no
// screen (below) is up, the keys belong to play (Space and Enter hold the line, see playing())
// and nothing is highlighted; a screen up over play (the pause panel) takes them. A window up over
// play that leaves the hold area free (the gift box's) takes all but Space, which goes on holding
// the line (TakesKey).
//
//   Up, Down, Left, Right   to the nearest button in that direction: one that lies across from
//                           this one (their extents overlap across the move) before any other,
//                           then the one whose near edge is closest; one off to the side counts
//                           only if it lies more that way than sideways; nothing there, it stays
//   Tab, Shift+Tab          the next or the previous button in reading order (rows from the top,
//                           each from the left), going round at either end
//   Space, Enter            press the highlighted button when the key goes down and click it when
//                           the key comes up (if a touch could still press it then): one click per
//                           press, however long it is held
//
// Screens and their first highlight: each screen added with AddScreen lists the buttons that
// stand for it, its main free action first. Nothing is highlighted while no screen is up, or
// while the only ones up are shrinking away. A screen opens when one of them comes on; its first
// listed button that can be pressed is then highlighted (and again while the player has not moved
// the highlight himself, so a button that comes in a little later, such as the result's next, still
// gets it). When the highlighted button can no longer be pressed (its panel closed), the highlight
// goes back to the last one before it that can, else to the first listed of the newest open screen,
// else (unless a screen is still shrinking away) to the first button in reading order among those
// drawn on top.
//
// A press of the pointer hides the ring (the player is using the mouse or a finger); the next key
// that would move or press brings it back where it was and does nothing else.
//
// Nothing is allocated in a frame once the scene runs: the lists are sized when it starts.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "kit/Widget.h"

namespace kit {

class KeyFocus : public Widget, public eng::FrameHook {
 public:
  enum class Move { Up, Down, Left, Right, Next, Previous };

  KeyFocus();
  ~KeyFocus() override;

  // The hold area of play, if any (see above).
  Button* playArea = nullptr;

  // The ring: `ringColor` between two thin bands of `edgeColor`, `gap` pixels outside the button,
  // with an optional soft `glowColor` band around it all; the dark bands let it read on a white
  // card, the bright ring on the dark field. All of it stays within 12 pixels of the button, less
  // than the room between two buttons of a row.
  eng::Color ringColor = eng::Color::Hex(0x3DDCFF);
  eng::Color edgeColor = eng::Color::Hex(0x1B1640, 0.9f);
  eng::Color glowColor = eng::Color::Hex(0x3DDCFF, 0.28f);
  float ringWidth = 5;
  float edgeWidth = 2;
  float glowWidth = 0;
  float gap = 3;
  // A key's move slides the ring from the last button to the new one over this long.
  float glideSeconds = 0.09f;

  // A screen: the names of the buttons that stand for it, the first highlight first. Call before
  // the scene starts. With a `scope`, the keys reach only the buttons below it while this screen
  // is the newest one up (a window over play that leaves the play's own buttons touchable).
  void AddScreen(std::vector<std::string> names, eng::GameObject* scope = nullptr);

  // The highlighted button, or null (during play, or when nothing can be pressed). It may be
  // hidden (shown() is false) after the pointer was used.
  Button* focus() const { return focus_; }
  // The ring is drawn now.
  bool shown() const { return focus_ && !hidden_; }
  // The name of the button the ring is drawn around, or empty.
  std::string_view shownName() const { return shown() ? std::string_view(focus_->name) : std::string_view{}; }
  // Whether the keys belong to play now (no highlight).
  bool playing() const { return playing_; }
  // Whether a play key (Space or Enter) presses the highlight now rather than holding the line:
  // the play keys' holder asks this.
  bool TakesKey(eng::KeyCode key) const;

  // Brings the highlight up to date with what is on screen (also done every frame).
  void Refresh();
  // Moves the highlight as the key would; false when it stays where it was.
  bool MoveFocus(Move move);
  // Highlights `b` if a key could reach it now (as if the player had moved there); else false.
  bool SetFocus(Button* b);

  void Step(eng::Scene& scene) override;
  void Emit(eng::DrawList& out) const override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Screen {
    std::vector<std::string> names;
    std::vector<Button*> buttons;  // in the order of `names`; a name may stand for several
    eng::GameObject* scope = nullptr;
    bool open = false;
    bool live = false;             // open and not shrinking away
  };

  void ResolveScreens();
  void TrackScreens();
  bool CanPress(const Button* b) const;
  Button* FirstOf(const Screen& s) const;
  Button* Fallback();
  void Candidates();
  // Where the ring lies around a button: centre, the inside of its bands, corner radius.
  struct RingShape {
    eng::Vec2 centre{};
    eng::Vec2 inner{};
    float radius = 0;
    float rotation = 0;
    float scale = 1;
    bool circle = false;
  };
  RingShape ShapeOf(const Button& b) const;
  void Glide(const Button* from);
  void PressKey(eng::KeyCode key);
  void ReleaseKey(bool click);

  std::vector<Screen> screens_;
  bool resolved_ = false;
  std::vector<int> openOrder_;        // open screens, oldest first
  int pending_ = -1;                  // the screen whose first button the highlight goes to
  std::vector<Button*> history_;      // highlights before the current one, newest last
  std::vector<Button*> candidates_;   // scratch: the buttons a key could reach now
  std::vector<Button*> order_;        // scratch: the same in reading order
  Button* focus_ = nullptr;
  Button* pressed_ = nullptr;         // pressed by a key that is still down
  eng::KeyCode pressKey_ = eng::KeyCode::Enter;
  bool hidden_ = false;
  bool gliding_ = false;
  RingShape glideFrom_;
  double glideStart_ = 0;
  bool playing_ = false;
  bool spaceToPlay_ = false;          // Space holds the line (the hold area can be touched)
  bool anyLive_ = false;              // a screen is open and not shrinking away
  bool closing_ = false;              // a screen is open and shrinking away
  eng::Scene* hooked_ = nullptr;
};

}  // namespace kit
