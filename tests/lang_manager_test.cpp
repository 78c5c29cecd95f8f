// Localisation: which table a device language or a saved choice loads, the fallbacks when a
// table is missing, reading a table (byte-order mark, line ends, the empty line that ends it),
// lookups beyond the table, labels filled and refreshed on a language change, and the shipped
// English table.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "assets_test_support.h"
#include "kit/Label.h"

namespace {

// Drives the language manager through its static entry points, with small string tables written to
// test assets, a fake device language and saved preferences, then checks the strings, labels and
// log lines that result. Most tests go the same way: write the tables, start the manager, build
// labels in a scene, run one frame so that they fill and register, then change something and look
// again. The manager is static state shared by the whole program, so it is dropped after each
// fixture test and between the cases of a loop. The last part reads the shipped English table
// straight from the source tree.
constexpr float kStep = 1.0f / 60.0f;

// 46 lines "en0".."en45" (or with another prefix).
std::string Table(const std::string& prefix, int lines = static_cast<int>(eStringIndex::Max)) {
  // Each line carries its own id, so a wrong index or a stale table shows in the text itself: id 3
  // of Table("fr") is "fr3".
  std::string t;
  for (int i = 0; i < lines; ++i) t += prefix + std::to_string(i) + "\n";
  return t;
}

class LangManagerTest : public ::testing::Test {
 protected:
  // The manager is static and would outlive the fixture. Tests that expect none at their start,
  // such as the lookups without a manager, depend on this reset.
  void TearDown() override { LangManager::ResetForTests(); }

  // Call this after the table is written and the device language set, because Init picks and loads
  // the table at once. A further Init with a manager in place does not load again.
  LangManager* StartManager() {
    LangManager::Init();
    return LangManager::Manager;
  }
  // Makes an object with a label and the script that fills it. The text "unset" matches no table
  // line, so a label that was never filled can be told from one that was. TextID is assigned while
  // the build scope is still open, which ends only on return. Filling and registering come later,
  // with a frame or a call to Prepare.
  GlobalTextScript* MakeLabel(int id, kit::Label** label = nullptr) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Text" + std::to_string(id));
    auto* l = o->AddComponent<kit::Label>();
    l->SetText("unset");
    if (label) *label = l;
    auto* t = o->AddComponent<GlobalTextScript>();
    t->TextID = id;
    return t;
  }

  // Members are destroyed in reverse order, so the scene and its components go before the assets
  // and the environment.
  coretest::FoundationEnv env;
  assettest::Assets assets;
  eng::Scene scene;
};

// No manager is started here, as the mapping needs only the device. German and Russian give EN
// although both have codes of their own: those are reached by a saved choice or a run language,
// not by the device.
TEST_F(LangManagerTest, DeviceLanguageMapsToItsCode) {
  struct Case {
    const char* language;
    eNATIONCODE code;
  } cases[] = {
      {"Korean", eNATIONCODE::KO},  {"Japanese", eNATIONCODE::JP}, {"Chinese", eNATIONCODE::CN},
      {"Spanish", eNATIONCODE::SP}, {"French", eNATIONCODE::FR},   {"English", eNATIONCODE::EN},
      {"German", eNATIONCODE::EN},  {"Russian", eNATIONCODE::EN},  {"Unknown", eNATIONCODE::EN},
      {"", eNATIONCODE::EN},
  };
  for (const auto& c : cases) {
    env.device->language = c.language;
    EXPECT_EQ(LangManager::GetSystemNationCode(), c.code) << c.language;
  }
}

TEST_F(LangManagerTest, StartupPicksTheTableOfTheSavedChoiceOrTheDevice) {
  // Each table's first line is its own resource name, so firstString tells which file was read. A
  // language whose table is missing tries lang/str_en and then lang/str, with one log line. GB
  // goes straight to the base table and logs nothing missing. The code stays as saved even when
  // the text comes from a fallback: saved 9 with only lang/str keeps DE.
  struct Case {
    const char* name;
    const char* device;
    std::optional<int> saved;
    std::vector<const char*> tables;  // resources present
    eNATIONCODE code;
    const char* firstString;  // "" for an empty table
    const char* logLine;
    size_t missingLines;  // log lines about a missing table
  } cases[] = {
      {"Korean device", "Korean", {}, {"lang/str", "lang/str_ko"}, eNATIONCODE::KO, "lang/str_ko", "lang : KO", 0},
      {"German device", "German", {}, {"lang/str", "lang/str_ko"}, eNATIONCODE::EN, "lang/str", "lang : EN", 0},
      {"saved German", "Korean", 9, {"lang/str", "lang/str_ko", "lang/str_de"}, eNATIONCODE::DE, "lang/str_de",
       "lang : DE", 0},
      {"saved German, no table", "Korean", 9, {"lang/str", "lang/str_en"}, eNATIONCODE::DE, "lang/str_en",
       "lang : DE", 1},
      // The English table ships as the base table only: a language without its own reads it.
      {"saved German, base only", "English", 9, {"lang/str"}, eNATIONCODE::DE, "lang/str", "lang : DE", 1},
      {"saved GB", "Korean", 11, {"lang/str", "lang/str_ko"}, eNATIONCODE::GB, "lang/str", "lang : GB", 0},
      {"saved outside the codes", "Korean", 300, {"lang/str", "lang/str_ko"}, static_cast<eNATIONCODE>(300),
       "lang/str", "lang : ?", 0},
      {"no table at all", "Korean", {}, {}, eNATIONCODE::KO, "", "lang : KO", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set of assets for each case keeps earlier tables out; the last case needs there to be
    // none at all.
    assettest::Assets local;
    for (const char* t : c.tables) local.Write(t, std::string(t) + "\nsecond\n");
    env.device->language = c.device;
    // Without this the last case, which saves nothing, would still find the 300 of the case before
    // it and not take Korean from the device.
    eng::Prefs::DeleteAll();
    if (c.saved) eng::Prefs::SetInt("lang", *c.saved);
    eng::Scene s;
    // The capture has to be open before Init, which writes the "lang : " line.
    eng::LogCapture log;
    // Init keeps a manager that already exists, so without the reset each case would see the
    // language of the first.
    LangManager::ResetForTests();
    LangManager::Init();
    LangManager* m = LangManager::Manager;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NationCode, c.code);
    EXPECT_EQ(LangManager::GetGameNationCode(), c.code);
    EXPECT_EQ(LangManager::GetString(eStringIndex::Ok), c.firstString);
    EXPECT_EQ(log.Count(c.logLine), 1u);
    // A missing table costs one log line, not one per lookup.
    LangManager::GetString(1);
    EXPECT_EQ(log.Count("no table"), c.missingLines);
  }
}

// The whole name has to match, apart from case: "D" is too short, "DEU" too long, and the space in
// "de " is not trimmed. GB is a real code but is refused, having no table of its own.
TEST(LangNationCodeName, ReadsTheElevenTableLanguagesInAnyCase) {
  struct Case {
    const char* name;
    std::optional<eNATIONCODE> code;
  } cases[] = {
      {"KO", eNATIONCODE::KO}, {"en", eNATIONCODE::EN}, {"Jp", eNATIONCODE::JP}, {"cn", eNATIONCODE::CN},
      {"TW", eNATIONCODE::TW}, {"ru", eNATIONCODE::RU}, {"SP", eNATIONCODE::SP}, {"fr", eNATIONCODE::FR},
      {"tR", eNATIONCODE::TR}, {"DE", eNATIONCODE::DE}, {"id", eNATIONCODE::ID},
      // Codes without a table of their own, names that are not codes.
      {"GB", std::nullopt},    {"MAX", std::nullopt},  {"", std::nullopt},     {"D", std::nullopt},
      {"DEU", std::nullopt},   {"de ", std::nullopt},  {"eNATIONCODE_NONE", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NationCodeFromName(c.name), c.code) << '"' << c.name << '"';
}

TEST_F(LangManagerTest, RunLanguageWinsOverTheSavedChoiceAndIsNotSaved) {
  struct Case {
    const char* name;
    std::optional<int> saved;
  } cases[] = {{"saved Korean", 0}, {"nothing saved", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    assettest::Assets local;
    for (const char* t : {"lang/str", "lang/str_ko", "lang/str_de"}) local.Write(t, std::string(t) + "\n");
    env.device->language = "Korean";
    eng::Prefs::DeleteAll();
    if (c.saved) eng::Prefs::SetInt("lang", *c.saved);
    eng::Scene s;
    LangManager::ResetForTests();
    // Set for this one Init and cleared right after it, since the static value would otherwise
    // override the language in later tests. The checks below run after the clearing, so they also
    // show that the manager keeps the language it started with.
    LangManager::RunNationCode = eNATIONCODE::DE;
    LangManager::Init();
    LangManager::RunNationCode.reset();
    ASSERT_NE(LangManager::Manager, nullptr);
    EXPECT_EQ(LangManager::GetGameNationCode(), eNATIONCODE::DE);
    EXPECT_EQ(LangManager::GetString(eStringIndex::Ok), "lang/str_de");
    // The key must stay absent if it was absent, so a run language leaves no trace in the
    // preferences.
    EXPECT_EQ(eng::Prefs::HasKey("lang"), c.saved.has_value());
    if (c.saved) {
      // The default -1 cannot be mistaken for a saved value, whereas 0 is Korean.
      EXPECT_EQ(eng::Prefs::GetInt("lang", -1), *c.saved);
    }
  }
}

TEST_F(LangManagerTest, InitTakesTheSceneManagerOrMakesOneThatLivesOnAndSleeps) {
  assets.Write("lang/str", Table("en"));
  eng::Scene s;
  LangManager* placed = nullptr;
  {
    eng::Scene::BuildScope build(s);
    // Placed on an object with another name, so the name check further down can tell a manager
    // made by Init from this one.
    placed = s.CreateObject("Holder")->AddComponent<LangManager>();
  }
  LangManager::Init();
  EXPECT_EQ(LangManager::Manager, placed);
  EXPECT_TRUE(placed->gameObject().persistent());
  EXPECT_FALSE(placed->enabled());

  // Forgets the placed manager; otherwise the next Init would keep it and not have to make its
  // own.
  LangManager::ResetForTests();
  eng::Scene empty;
  LangManager::Init();
  ASSERT_NE(LangManager::Manager, nullptr);
  EXPECT_EQ(LangManager::Manager->gameObject().name, "LangManager");
  EXPECT_EQ(LangManager::GetString(3), "en3");
}

TEST_F(LangManagerTest, TableReadingHonoursMarkLineEndsAndTheEndingEmptyLine) {
  // CR LF counts as one line end, but a CR without LF ends a line by itself. So "a\r\rb" reads as
  // "a", then an empty line that stops the reading, and "b" is lost. A last line needs no line
  // end, and spaces, braces and a written backslash-n come through untouched.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> strings;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFOK\nCancel\n", {"OK", "Cancel"}},
      {"CR LF", "OK\r\nCancel\r\nFailed", {"OK", "Cancel", "Failed"}},
      {"CR alone", "OK\rCancel\r", {"OK", "Cancel"}},
      {"mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"empty line ends it", "a\nb\n\nc\nd\n", {"a", "b"}},
      {"CR LF empty line", "a\r\n\r\nb\r\n", {"a"}},
      {"CR CR is an empty line", "a\r\rb", {"a"}},
      {"starts empty", "\nOK\n", {}},
      {"kept as written", "  spaced  \n{0} Gems\nA\\nB\n", {"  spaced  ", "{0} Gems", "A\\nB"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    assets.Write("lang/str", c.text);
    eng::Scene s;
    // The same resource is rewritten for each case, and only a newly made manager reads it again
    // in Init.
    LangManager::ResetForTests();
    LangManager::Init();
    EXPECT_EQ(LangManager::Manager->stringList, c.strings);
  }
}

TEST_F(LangManagerTest, IdsBeyondTheLoadedLinesGiveTheEmptyString) {
  // Line 20 (id 19) empty: ids 19 and above are not loaded.
  std::string cut;
  // Ids count from 0, so the empty line at i = 19 leaves the 19 strings "s0" to "s18"; the lines
  // after it exist in the file but are not loaded.
  for (int i = 0; i < 46; ++i) cut += (i == 19 ? std::string() : "s" + std::to_string(i)) + "\n";
  assets.Write("lang/str", cut);
  LangManager* m = StartManager();
  EXPECT_EQ(m->stringList.size(), 19u);
  EXPECT_EQ(m->GetLangString(18), "s18");
  for (int id : {19, 20, 45, 46, 1000}) EXPECT_EQ(m->GetLangString(id), "") << id;

  assets.Write("lang/str", Table("en"));
  m->loadString();
  // Loading replaces the old list. Had it appended to the 19 strings already there, id 45 would
  // give "en26".
  EXPECT_EQ(m->GetLangString(45), "en45");
  // Max is one past the last id, so it is the first index outside a full table.
  EXPECT_EQ(m->GetLangString(static_cast<int>(eStringIndex::Max)), "");
  EXPECT_EQ(m->GetLangString(-1), "");
}

// Before any start-up, lookups must still answer: an empty string and English, with no manager
// made on the way.
TEST_F(LangManagerTest, LookupsWithoutAManagerAreEmpty) {
  EXPECT_EQ(LangManager::GetString(0), "");
  EXPECT_EQ(LangManager::GetGameNationCode(), eNATIONCODE::EN);
}

TEST_F(LangManagerTest, LabelShowsBackslashNAsALineBreakWhileLookupsKeepIt) {
  assets.Write("lang/str", "OK\nA\\nB\n");
  StartManager();
  kit::Label* label = nullptr;
  MakeLabel(1, &label);
  // The label is filled when its script starts, which takes a frame.
  scene.Frame(kStep);
  EXPECT_EQ(label->text(), "A\nB");
  EXPECT_EQ(label->LineCount(), 2);
  EXPECT_EQ(LangManager::GetString(1), "A\\nB");
  EXPECT_EQ(GlobalTextScript::ReplaceLineBreaks("\\n\\\\nx\\"), "\n\\\nx\\");
}

TEST_F(LangManagerTest, LabelsWithoutIdOrWithoutLabelDoNothingAndAllSleep) {
  assets.Write("lang/str", Table("en"));
  LangManager* m = StartManager();
  kit::Label* unset = nullptr;
  GlobalTextScript* none = MakeLabel(-1, &unset);
  GlobalTextScript* bare = nullptr;
  {
    eng::Scene::BuildScope build(scene);
    bare = scene.CreateObject("Bare")->AddComponent<GlobalTextScript>();
    bare->TextID = 2;
  }
  GlobalTextScript* shown = MakeLabel(2);
  scene.Frame(kStep);
  EXPECT_EQ(unset->text(), "unset");
  EXPECT_EQ(bare->m_Label, nullptr);
  EXPECT_EQ(shown->m_Label->text(), "en2");
  // Only the script with both an id and a label registers for language changes; the other two
  // would have nothing to refresh.
  EXPECT_EQ(m->LangChangeList.size(), 1u);
  for (auto* t : {none, bare, shown}) EXPECT_FALSE(t->enabled());
}

TEST_F(LangManagerTest, ChangingTheLanguageReloadsSavesAndRefreshesLiveLabelsInOrder) {
  assets.Write("lang/str", Table("en"));
  assets.Write("lang/str_fr", Table("fr"));
  env.device->language = "English";
  LangManager* m = StartManager();
  kit::Label *first = nullptr, *second = nullptr, *gone = nullptr;
  MakeLabel(0, &first);
  MakeLabel(1, &second);
  MakeLabel(2, &gone);
  std::vector<std::string> order;
  // A listener that is not a label, to show that any component's method can be registered beside
  // the labels' own.
  struct Recorder : eng::Component {
    std::vector<std::string>* out = nullptr;
    void Note() { out->push_back("recorder"); }
  };
  Recorder* rec = nullptr;
  {
    eng::Scene::BuildScope build(scene);
    rec = scene.CreateObject("Recorder")->AddComponent<Recorder>();
    rec->out = &order;
  }
  scene.Frame(kStep);
  // Added after the frame in which the labels registered, so it is the last of four entries and
  // entry 0 is a label's.
  m->AddLangChangeEvent(rec, &Recorder::Note, "Note");
  ASSERT_EQ(m->LangChangeList.size(), 4u);
  EXPECT_EQ(m->LangChangeList[0].methodName, "OnSetText");

  // No frame runs between this and the language change, so the change itself has to cope with the
  // entry of a destroyed label: it is skipped and dropped, and 4 entries become 3.
  scene.Destroy(&gone->gameObject());
  m->ChangeNationCode(eNATIONCODE::FR);
  EXPECT_EQ(m->NationCode, eNATIONCODE::FR);
  EXPECT_EQ(eng::Prefs::GetInt("lang", -1), static_cast<int>(eNATIONCODE::FR));
  EXPECT_EQ(first->text(), "fr0");
  EXPECT_EQ(second->text(), "fr1");
  EXPECT_EQ(order, std::vector<std::string>{"recorder"});
  EXPECT_EQ(m->LangChangeList.size(), 3u);  // the destroyed label is forgotten

  // The same code again: nothing is reloaded and no callback runs.
  assets.Write("lang/str_fr", Table("changed"));
  // The French table now holds other text, so a reload would show as "changed0".
  m->ChangeNationCode(eNATIONCODE::FR);
  EXPECT_EQ(first->text(), "fr0");
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(LangManager::GetString(0), "fr0");
}

TEST_F(LangManagerTest, ALaterStartupOnlyForgetsTheRegisteredLabels) {
  assets.Write("lang/str", Table("en"));
  LangManager* m = StartManager();
  MakeLabel(0);
  scene.Frame(kStep);
  ASSERT_EQ(m->LangChangeList.size(), 1u);
  // The table is changed before the second Init, so a reload would give "other0". The old text and
  // the absent log line show that only the list was cleared.
  assets.Write("lang/str", Table("other"));
  eng::LogCapture log;
  LangManager::Init();
  EXPECT_TRUE(m->LangChangeList.empty());
  EXPECT_EQ(LangManager::GetString(0), "en0");
  EXPECT_FALSE(log.Contains("lang : "));
  m->RunLangChangeEvent();  // an empty list does nothing
}

TEST_F(LangManagerTest, GlobalStartUpBringsUpLocalisationOnceRegistered) {
  assets.Write("lang/str", Table("en"));
  GlobalData::Init();
  EXPECT_EQ(LangManager::Manager, nullptr);  // the slot is empty until registered

  // Takes the start-up back to its beginning, so the next Init is again a first one and runs with
  // the localisation slot filled.
  GlobalData::ResetForTests();
  RegisterLangManagerStartup();
  eng::Scene s;
  GlobalData::Init();
  ASSERT_NE(LangManager::Manager, nullptr);
  EXPECT_EQ(LangManager::GetString(0), "en0");
  // The start-up of a later scene load runs only the localisation slot: the label list empties.
  LangManager::Manager->LangChangeList.push_back({});
  // The blank entry pushed just before makes the list non-empty; otherwise an Init that did
  // nothing would pass too.
  GlobalData::Init();
  EXPECT_TRUE(LangManager::Manager->LangChangeList.empty());
}

// The shipped English table: 46 strings in id order, none empty, the format strings with "{0}".
TEST(LangTableAsset, EnglishTableHoldsEveryStringInOrder) {
  // Opened in binary so that a stray carriage return reaches the check below on platforms whose
  // text mode would drop it.
  std::ifstream in(std::string(RINGSIP_SOURCE_ASSETS) + "/lang/str", std::ios::binary);
  ASSERT_TRUE(in) << "assets/lang/str missing";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<std::string> lines;
  std::string line;
  std::istringstream ls(text);
  while (std::getline(ls, line)) lines.push_back(line);
  // An assertion that stops the test, because the lookups below index the lines by id and would
  // run past a shorter table.
  ASSERT_EQ(lines.size(), static_cast<size_t>(eStringIndex::Max));
  for (size_t i = 0; i < lines.size(); ++i) {
    // Splitting with getline carries on past an empty line, where the manager would stop, so a gap
    // is reported with its id and not just as a short table.
    EXPECT_FALSE(lines[i].empty()) << "id " << i;
    EXPECT_EQ(lines[i].find('\r'), std::string::npos) << "id " << i;
  }
  // A few known strings spread over the ids. If a line were inserted or removed with the count
  // kept, the strings between would shift and some of these would no longer match.
  struct Fixed {
    eStringIndex id;
    const char* text;
  } fixed[] = {{eStringIndex::Ok, "OK"},           {eStringIndex::Cancel, "Cancel"},
               {eStringIndex::Fail, "Failed"},     {eStringIndex::Home, "Home"},
               {eStringIndex::Retry, "Retry"},     {eStringIndex::Continue, "Continue"},
               {eStringIndex::ItemBomb, "Bomb"},   {eStringIndex::ST_Day, "Day {0}"}};
  for (const auto& f : fixed) EXPECT_EQ(lines[static_cast<size_t>(f.id)], f.text);
  for (eStringIndex id : {eStringIndex::ST_CoinPieces, eStringIndex::ST_GemPieces, eStringIndex::ST_Day})
    EXPECT_NE(lines[static_cast<size_t>(id)].find("{0}"), std::string::npos) << static_cast<int>(id);
  // Only the format strings hold braces, and no string is the same as another.
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only ids below the first format string must be free of braces; from there on nothing is said
    // about them here.
    if (i < static_cast<size_t>(eStringIndex::ST_CoinPieces)) {
      EXPECT_EQ(lines[i].find('{'), std::string::npos) << "id " << i;
    }
    // Starting at i + 1 compares each pair once and never a line with itself. A repeated string
    // often means a line was pasted over its neighbour.
    for (size_t j = i + 1; j < lines.size(); ++j) EXPECT_NE(lines[i], lines[j]) << i << " and " << j;
  }
}

// Labels set up ahead of their first showing (hidden ones included) are filled and follow a language
// change; one without a text yet is set up when it starts, with the text chosen meanwhile, once.
TEST_F(LangManagerTest, LabelsPreparedAheadFollowTheLanguageAndOnesWithoutATextWaitForTheirStart) {
  assets.Write("lang/str", Table("en"));
  assets.Write("lang/str_fr", Table("fr"));
  env.device->language = "English";
  LangManager* m = StartManager();
  kit::Label *hidden = nullptr, *later = nullptr;
  GlobalTextScript* ahead = MakeLabel(3, &hidden);
  GlobalTextScript* chosen = MakeLabel(-1, &later);
  // Both are hidden before any frame has run, so neither script has started and whatever happens
  // next is the work of Prepare alone.
  ahead->gameObject().SetActive(false);
  chosen->gameObject().SetActive(false);
  ahead->Prepare();
  // With TextID still -1 this must neither fill the label nor count as done, or the id chosen
  // later would be ignored at the start.
  chosen->Prepare();
  EXPECT_EQ(hidden->text(), "en3");
  EXPECT_EQ(later->text(), "unset");
  ASSERT_EQ(m->LangChangeList.size(), 1u);

  chosen->TextID = 4;
  chosen->gameObject().SetActive(true);
  ahead->gameObject().SetActive(true);
  // Both scripts start in this frame. The one without a text until now fills and registers; the
  // prepared one must not add a second entry, or each language change would refresh it twice.
  scene.Frame(kStep);
  EXPECT_EQ(later->text(), "en4");
  EXPECT_EQ(m->LangChangeList.size(), 2u);  // the label prepared ahead did not register again
  ahead->Prepare();
  EXPECT_EQ(m->LangChangeList.size(), 2u);

  // Both ways of setting up, ahead of time and at the start, must end in a registration that this
  // change reaches.
  m->ChangeNationCode(eNATIONCODE::FR);
  EXPECT_EQ(hidden->text(), "fr3");
  EXPECT_EQ(later->text(), "fr4");
}

}  // namespace
