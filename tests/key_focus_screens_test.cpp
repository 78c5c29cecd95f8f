// The keyboard's highlight in the program itself, through scenario scripts: each screen opens with
// its main free action (or its close button) highlighted; during play nothing is highlighted,
// Space and Enter hold the line and press no button, and a panel over play takes them; a window
// over play that leaves the hold area free takes Enter while Space still holds the line; and the
// whole way from the start through two stages, a result, a failure, the store, the avatars and
// the album to quitting goes by keys alone (tests/scenarios/keyboard_journey.txt).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "engine_temp_dir.h"
#include "program_run.h"

namespace {

using json = nlohmann::json;

using programrun::Outcome;

Outcome RunFile(const std::string& path, const std::string& args) { return programrun::RunScriptFile(path, args); }

Outcome RunText(const engtest::TempDir& dir, const std::string& script, const std::string& args = "") {
  const std::string path = dir / "script.txt";
  std::ofstream(path) << script;
  return RunFile(path, args);
}

// The first stage cleared by holding Space, the second held into its arc until it fails.
const char* kClearFirst = "wait 0.5\ntap title.play\npress\nwait 3\nrelease\nwait 3\n";
const char* kFailSecond = "wait 0.8\npress\nwait 4\nrelease\nwait 1.5\n";

TEST(KeyFocusScreens, EachScreenOpensWithItsMainButtonHighlighted) {
  enum class Save { Fresh, SecondStart, AllLetters };
  const struct {
    const char* screen;
    std::string script;  // ends with the screen up and a dump
    const char* panel;   // the dump's panel that must be up
    const char* focus;
    Save save = Save::Fresh;
    const char* args = "";
  } cases[] = {
      {"title", "wait 1\n", "title", "title.play"},
      {"result", kClearFirst, "result", "result.next"},
      {"fail", std::string(kClearFirst) + "tap result.next\n" + kFailSecond, "fail", "fail.home"},
      {"pause", "wait 0.5\ntap title.play\nwait 1\ntap header.pause\nwait 0.2\n", "pause", "pause.continue"},
      {"exit question during play", "wait 0.5\ntap title.play\nwait 1\nback\nwait 0.6\n", "exit", "exit.cancel"},
      {"exit question at the title", "wait 0.5\nback\nwait 0.6\n", "exit", "exit.cancel"},
      {"options", "wait 0.5\ntap title.option\nwait 0.6\n", "options", "option.close"},
      {"store", "wait 0.5\ntap title.store\nwait 0.6\n", "store", "store.close"},
      {"message over the store", "wait 0.5\ntap title.store\nwait 0.6\ntap store.buy2\nwait 0.6\n", "popup",
       "popup.close"},
      {"avatars", "wait 0.5\ntap title.avatar\nwait 0.6\n", "avatar", "avatar.close"},
      {"album", "wait 0.5\ntap title.collection\nwait 0.6\n", "collection", "collection.close"},
      {"daily reward", "wait 0.8\n", "daily", "daily.close", Save::SecondStart, "--clock 2024-06-01T13:00:00"},
      {"gift box's window", "wait 0.5\ntap title.play\nwait 19\ntap gift.open\nwait 0.5\n", "giftwindow",
       "gift.video", Save::Fresh, "--seed 11"},
      {"jackpot", "wait 0.5\ntap title.play\nwait 8\n", "jackpot", "jackpot.return", Save::AllLetters},
      {"rating prompt",
       "wait 1\ntap title.play\nautoplay 10\nwait 3\ntap result.next\nautoplay 10\nwait 3\ntap result.next\n"
       "autoplay 10\nwait 3\ntap result.next\nautoplay 10\nwait 3\ntap result.next\nautoplay 10\nwait 3\n"
       "tap result.next\nwait 0.6\n",
       "rating", "rating.later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    engtest::TempDir dir;
    std::string args = std::string("--prefs ") + (dir / "prefs.db") + " " + c.args;
    if (c.save == Save::SecondStart) {
      ASSERT_EQ(RunText(dir, "wait 0.1\n", "--prefs " + (dir / "prefs.db")).code, 0);
    }
    if (c.save == Save::AllLetters) programrun::SaveWithAllLetters(dir / "prefs.db");
    const Outcome r = RunText(dir, c.script + "dump\n", args);
    ASSERT_EQ(r.code, 0);
    const std::vector<json> d = r.Dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["panels"][c.panel], true);
    EXPECT_EQ(d[0]["focus"], c.focus);
  }
}

TEST(KeyFocusScreens, DuringPlaySpaceAndEnterHoldTheLineAndPressNoButton) {
  engtest::TempDir dir;
  const Outcome r = RunText(dir,
                        "wait 0.5\ntap title.play\nwait 0.5\n"
                        // Space held, then Enter pressed: the line grows, nothing else happens.
                        "press\nwait 0.3\ndump\nrelease\nwait 0.6\n"
                        "key enter\nwait 0.1\ndump\nwait 0.6\n"
                        // The pause panel takes the keys: Enter presses continue once.
                        "tap header.pause\nwait 0.3\ndump\nkey enter\nwait 0.1\ndump\n");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i ? "Enter" : "Space");
    EXPECT_EQ(d[i]["phase"], "game");
    EXPECT_EQ(d[i]["focus"], nullptr);
    EXPECT_EQ(d[i]["panels"]["hud"], true);
    for (const char* panel : {"pause", "store", "exit", "menu", "title"}) EXPECT_EQ(d[i]["panels"][panel], false);
  }
  EXPECT_EQ(d[0]["line"]["pressed"], true);
  EXPECT_GT(d[0]["line"]["length"].get<double>(), 0.0);
  EXPECT_EQ(d[1]["profile"]["items"], d[0]["profile"]["items"]) << "no item button pressed";
  EXPECT_EQ(d[2]["panels"]["pause"], true);
  EXPECT_EQ(d[2]["focus"], "pause.continue");
  EXPECT_EQ(d[3]["panels"]["pause"], false);
  EXPECT_EQ(d[3]["line"]["pressed"], false) << "the Enter that pressed continue does not hold the line";
  int pauses = 0;
  for (const json& j : r.lines)
    if (j.value("type", "") == "panel" && j["name"] == "pause" && j["shown"] == true) ++pauses;
  EXPECT_EQ(pauses, 1) << "continue pressed once, the pause not opened again";
}

TEST(KeyFocusScreens, AWindowOverPlayTakesEnterWhileSpaceStillHoldsTheLine) {
  engtest::TempDir dir;
  const Outcome r = RunText(dir,
                        "wait 0.5\ntap title.play\nwait 19\ntap gift.open\nwait 0.3\n"
                        "press\nwait 0.3\ndump\nrelease\nwait 0.3\n"
                        "key up\nwait 0.1\ndump\nkey enter\nwait 0.1\ndump\n",
                        "--seed 11");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["panels"]["giftwindow"], true);
  EXPECT_EQ(d[0]["line"]["pressed"], true) << "Space holds the line beside the window";
  EXPECT_EQ(d[0]["focus"], "gift.video");
  EXPECT_EQ(d[1]["focus"], "gift.close");
  EXPECT_EQ(d[2]["panels"]["giftwindow"], false) << "Enter pressed the window's close button";
  EXPECT_EQ(d[2]["line"]["pressed"], false);
  EXPECT_EQ(d[2]["phase"], "game");
}

TEST(KeyFocusScreens, FromTheStartToQuittingWithTheKeyboardAlone) {
  const std::string path = std::string(RINGSIP_SOURCE_ASSETS) + "/../tests/scenarios/keyboard_journey.txt";
  // The script itself uses keys and waits only: no taps, no auto-player.
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string verb = line.substr(0, line.find(' '));
    EXPECT_TRUE(verb == "key" || verb == "press" || verb == "release" || verb == "back" || verb == "wait" ||
                verb == "dump")
        << line;
  }
  const Outcome r = RunFile(path, "");
  ASSERT_EQ(r.code, 0);
  // Each stop on the way: what is up and what is highlighted.
  const struct {
    const char* phase;
    const char* panel;
    const char* focus;  // null: nothing
  } stops[] = {
      {"title", "title", "title.play"},
      {"game", "hud", nullptr},
      {"clear", "result", "result.next"},
      {"fail", "fail", "fail.home"},
      {"title", "title", "title.play"},
      {"title", "title", "title.store"},
      {"title", "store", "store.close"},
      {"title", "store", "store.buy0"},
      {"title", "popup", "popup.close"},
      {"title", "store", "store.buy0"},
      {"title", "title", "title.store"},
      {"title", "title", "title.avatar"},
      {"title", "avatar", "avatar.close"},
      {"title", "avatar", "avatar.item1"},
      {"title", "popup", "popup.close"},
      {"title", "avatar", "avatar.item1"},
      {"title", "avatar", "avatar.close"},
      {"title", "title", "title.avatar"},
      {"title", "title", "title.collection"},
      {"title", "collection", "collection.close"},
      {"title", "title", "title.collection"},
      {"title", "exit", "exit.cancel"},
      {"title", "exit", "exit.ok"},
  };
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), std::size(stops)) << "the dump after quitting is never reached";
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE("stop " + std::to_string(i + 1));
    EXPECT_EQ(d[i]["phase"], stops[i].phase);
    EXPECT_EQ(d[i]["panels"][stops[i].panel], true);
    if (stops[i].focus)
      EXPECT_EQ(d[i]["focus"], stops[i].focus);
    else
      EXPECT_EQ(d[i]["focus"], nullptr);
  }
  // The stages were played, the store and the avatars asked their price, and the game quit.
  EXPECT_EQ(d[2]["profile"]["stage"], 0);
  EXPECT_EQ(d[3]["profile"]["stage"], 1);
  EXPECT_TRUE(r.Has("quit"));
  EXPECT_EQ(r.lines.back().value("type", ""), "end");
}

}  // namespace
