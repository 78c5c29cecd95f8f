/*
 * Chooses the language, loads its string table and tells registered components when the language
 * changes. Startup settles the code, then loadString finds a table for it and fills stringList,
 * from which GetString serves lines by index. ChangeNationCode reloads the table before it runs
 * the callbacks, so they already read the new strings. Each callback entry shares a flag with a
 * watch component on its target's object, and entries whose flag has gone false are skipped and
 * then erased.
 */
#include "core/LangManager.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <utility>

#include "core/GlobalData.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace {

// Ties a code to the name used in logs and parsing, and to the suffix GetNation adds to a table
// name. Codes with an empty suffix, such as EN, GB and CA, all read the base table.
struct NationEntry {
  eNATIONCODE code;
  std::string_view name;
  std::string_view suffix;
};

constexpr std::array<NationEntry, 19> kNations{{
    {eNATIONCODE::KO, "KO", "_ko"},
    {eNATIONCODE::EN, "EN", ""},
    {eNATIONCODE::JP, "JP", "_jp"},
    {eNATIONCODE::CN, "CN", "_cn"},
    {eNATIONCODE::TW, "TW", "_tw"},
    {eNATIONCODE::RU, "RU", "_ru"},
    {eNATIONCODE::SP, "SP", "_sp"},
    {eNATIONCODE::FR, "FR", "_fr"},
    {eNATIONCODE::TR, "TR", "_tr"},
    {eNATIONCODE::DE, "DE", "_de"},
    {eNATIONCODE::ID, "ID", "_id"},
    {eNATIONCODE::GB, "GB", ""},
    {eNATIONCODE::AU, "AU", ""},
    {eNATIONCODE::IE, "IE", ""},
    {eNATIONCODE::CA, "CA", ""},
    {eNATIONCODE::NZ, "NZ", ""},
    {eNATIONCODE::MAX, "MAX", ""},
    {eNATIONCODE::eNATIONCODE_ALL, "eNATIONCODE_ALL", ""},
    {eNATIONCODE::eNATIONCODE_NONE, "eNATIONCODE_NONE", ""},
}};

// Searches by code, not by position, so the row order is free. A value without a row, which a cast
// from a saved number can produce, gives null, and the callers then use "?" or no suffix.
const NationEntry* FindNation(eNATIONCODE code) {
  for (const auto& n : kNations)
    if (n.code == code) return &n;
  return nullptr;
}

// Sits on every object whose components registered for language changes; tells the entries when
// the object goes away so that no callback reaches a freed component.
class LangChangeWatch : public eng::Component {
 public:
  // The flag is shared with the list entries, so they can still read it after this component is
  // freed.
  LangChangeWatch() : alive_(std::make_shared<bool>(true)) {}
  // Clears the flag here as well as in OnDestroy, so it goes false even if the component is freed
  // without that call.
  ~LangChangeWatch() override { *alive_ = false; }
  std::shared_ptr<const bool> alive() const { return alive_; }

 protected:
  void OnDestroy() override { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace

std::string_view NationCodeName(eNATIONCODE code) {
  const NationEntry* n = FindNation(code);
  return n ? n->name : std::string_view("?");
}

// Ignores the case of ASCII letters, so "ko" and "KO" both give KO. The loop steps through the
// enum as integers, so the codes from KO to ID must stay next to each other there.
std::optional<eNATIONCODE> NationCodeFromName(std::string_view name) {
  // The languages with a table of their own come first, KO to ID.
  for (int i = static_cast<int>(eNATIONCODE::KO); i <= static_cast<int>(eNATIONCODE::ID); ++i) {
    const auto code = static_cast<eNATIONCODE>(i);
    const std::string_view known = NationCodeName(code);
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      char c = name[k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == known[k];
    }
    if (same) return code;
  }
  return std::nullopt;
}

std::string_view NationCodeSuffix(eNATIONCODE code) {
  const NationEntry* n = FindNation(code);
  return n ? n->suffix : std::string_view();
}

LangManager::~LangManager() {
  if (Manager == this) Manager = nullptr;
}

// Startup runs on every call, not just the first: a repeated call is what clears the old callbacks
// once the manager has started.
void LangManager::Init() {
  if (!Manager) {
    eng::Scene* scene = eng::Scene::Current();
    if (!scene) {
      eng::Log::Error("LangManager.Init: no scene");
      return;
    }
    Manager = scene->FindObjectOfType<LangManager>(true);
    if (!Manager) Manager = scene->CreateObject("LangManager")->AddComponent<LangManager>();
  }
  Manager->Startup();
}

void LangManager::Startup() {
  if (bStartup) {
    // The main scene was loaded again: its old labels are gone.
    LangChangeList.clear();
    return;
  }
  bStartup = true;
  scene().DontDestroyOnLoad(&gameObject());
  SetEnabled(false);
  // A code set for this run wins over the saved one, and the device language counts only when
  // nothing is saved. None of the three is written back to the preferences here.
  if (RunNationCode)
    NationCode = *RunNationCode;
  else if (eng::Prefs::HasKey(PrefKey))
    NationCode = static_cast<eNATIONCODE>(eng::Prefs::GetInt(PrefKey, static_cast<int>(eNATIONCODE::EN)));
  else
    NationCode = GetSystemNationCode();
  eng::Log::Info(std::string("lang : ") + std::string(NationCodeName(NationCode)));
  loadString();
}

// The view points into stringList and is valid only until the table is next loaded; copy the text
// to keep it longer. Without a manager, or with an index outside the table, it is empty.
std::string_view LangManager::GetString(int index) {
  return Manager ? Manager->GetLangString(index) : std::string_view();
}

std::string_view LangManager::GetLangString(int index) const {
  if (index < 0 || index >= static_cast<int>(stringList.size())) return {};
  return stringList[static_cast<size_t>(index)];
}

eNATIONCODE LangManager::GetGameNationCode() { return Manager ? Manager->NationCode : eNATIONCODE::EN; }

eNATIONCODE LangManager::GetSystemNationCode() {
  const std::string lang = eng::Device::SystemLanguage();
  if (lang == "Korean") return eNATIONCODE::KO;
  if (lang == "Japanese") return eNATIONCODE::JP;
  if (lang == "Chinese") return eNATIONCODE::CN;
  if (lang == "Spanish") return eNATIONCODE::SP;
  if (lang == "French") return eNATIONCODE::FR;
  // Every device language not listed above starts in English.
  return eNATIONCODE::EN;
}

void LangManager::ChangeNationCode(eNATIONCODE newcode) {
  // Choosing the current language again saves nothing, reloads nothing and runs no callbacks.
  if (newcode == NationCode) return;
  NationCode = newcode;
  eng::Prefs::SetInt(PrefKey, static_cast<int>(newcode));
  eng::Prefs::Save();
  loadString();
  RunLangChangeEvent();
}

// Components on the same object share one watch, so their entries all lapse together when it goes.
// Registering twice adds two entries, and the callback then runs twice per change.
void LangManager::AddLangChangeEvent(eng::Component* target, std::string methodName, std::function<void()> fn) {
  if (!target || !fn) return;
  eng::GameObject& obj = target->gameObject();
  auto* watch = obj.GetComponent<LangChangeWatch>();
  if (!watch) watch = obj.AddComponent<LangChangeWatch>();
  LangChangeList.push_back({target, std::move(methodName), std::move(fn), watch->alive()});
}

void LangManager::RunLangChangeEvent() {
  // Indexed: a callback may register further labels while the list runs.
  for (size_t i = 0; i < LangChangeList.size(); ++i) {
    const LangChangeEvent& e = LangChangeList[i];
    if (e.alive && *e.alive && e.fn) {
      auto fn = e.fn;  // the entry may move if the list grows during the call
      fn();
    }
  }
  // Dead entries are erased only after the loop, so the indices stay valid while callbacks run.
  std::erase_if(LangChangeList, [](const LangChangeEvent& e) { return !e.alive || !*e.alive; });
}

// With KO, "lang/str" becomes "lang/str_ko"; with EN it stays as it is.
std::string LangManager::GetNation(std::string_view defaultname) const {
  std::string name(defaultname);
  name += NationCodeSuffix(NationCode);
  return name;
}

void LangManager::loadString() {
  // Emptied first, so if no table can be loaded every lookup gives an empty text and not one in
  // the previous language.
  stringList.clear();
  const std::string wanted = GetNation(TableName);
  std::optional<std::string> text = eng::Resources::LoadText(wanted);
  if (!text) {
    // The English table under its own name; and, since the shipped English table is the base
    // "lang/str", that one last, so a language without a table reads English instead of nothing.
    std::string used(FallbackTableName);
    text = eng::Resources::LoadText(used);
    // When the wanted table is the base table itself, it has already failed above and is not tried
    // again.
    if (!text && wanted != TableName) {
      used = TableName;
      text = eng::Resources::LoadText(used);
    }
    if (text)
      eng::Log::Warning("lang : no table " + wanted + ", using " + used);
    else
      eng::Log::Error("lang : no table " + wanted + " nor " + std::string(FallbackTableName) + ", texts stay empty");
  }
  if (text) ParseTable(*text);
}

void LangManager::ParseTable(std::string_view text) {
  stringList.reserve(static_cast<size_t>(eStringIndex::Max));
  ReadTable(text, stringList);
}

// Appends to lines without clearing it, and a line's position becomes its string id. From
// "a\r\nb\n\nc" it reads a and b, then stops at the empty line, so c is left out.
void LangManager::ReadTable(std::string_view text, std::vector<std::string>& lines) {
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first string.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.empty()) break;  // an empty line ends the table
    lines.emplace_back(line);
    // A line ends at LF, CR or CR LF.
    pos = end;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      // CR LF must count as one line end; otherwise the LF would look like an empty line and end
      // the table after its first entry.
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size()) {
      ++pos;
    }
  }
}

// Replaces only the first "{0}", so "Level {0}" with 12 becomes "Level 12". Text without the mark
// is left alone and gives false.
bool ReplaceNumber(std::string& text, int64_t number) {
  const size_t at = text.find("{0}");
  if (at == std::string::npos) return false;
  // The longest int64_t takes 20 characters with its sign, so r.size never exceeds the buffer.
  char digits[24];
  const auto r = fmt::format_to_n(digits, sizeof digits, "{}", number);
  text.replace(at, 3, digits, r.size);
  return true;
}

// Call this before GlobalData::Init, which skips a slot that is still empty. Later
// GlobalData::Init calls run the same step again and reach Startup's already-started branch.
void RegisterLangManagerStartup() { GlobalData::SetManagerStartup(GlobalData::Step::LangManager, &LangManager::Init); }
