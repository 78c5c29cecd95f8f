// The page's own platform in a real browser: the save on localStorage (over a reload of the store,
// damaged, blocked, full) and the web client on fetch against the test server of run-tests (its
// answers inside the frame loop, errors and time limits as the desktop reports them, the login's
// body decrypted by the server with OpenSSL).
#include <emscripten.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/csSingleton.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "platform/web/browser/BrowserSave.h"
#include "services/WebJsonManager.h"

namespace {

// The scripts below spell this name out in full, so a change here must be made there as well. It
// has to begin with "ringsip.test", the prefix by which SetUp clears what earlier tests left.
constexpr const char* kKey = "ringsip.test.prefs";

// What a script gives, as text; and a script run for what it does.
std::string JsString(const std::string& script) { return emscripten_run_script_string(("String(" + script + ")").c_str()); }
// Takes whole statements, while JsString wraps its script in String(...) and so can take only an
// expression.
void Js(const std::string& script) { emscripten_run_script(script.c_str()); }

// The real storage is kept in window.ringsipRealStorage, so the tests can prepare and read entries
// while window.localStorage itself is replaced.
class BrowserSave : public ::testing::Test {
 protected:
  // The storage is captured once and then reused. The prefix also covers the good copy and the
  // set-aside saves that the damage test makes. Object.keys returns a list of its own, so removing
  // entries while going through it skips none.
  void SetUp() override {
    Js("window.ringsipRealStorage = window.ringsipRealStorage || window.localStorage;"
       "Object.keys(ringsipRealStorage).filter(k => k.startsWith('ringsip.test')).forEach(k => ringsipRealStorage.removeItem(k));");
  }
  // Runs after a failed ASSERT too, so a blocked or full storage does not carry over into the next
  // test.
  void TearDown() override { Unblock(); }

  // Each call builds a new store on a new place with the same key, which stands in for a reload of
  // the page: the second store has to find its values in the storage. A failure is recorded here,
  // but the caller still gets the null pointer.
  std::shared_ptr<eng::SqlitePrefStore> Open() {
    std::string err;
    auto store = eng::SqlitePrefStore::OpenImage(std::make_shared<ringsip::web::LocalStoragePlace>(kKey), &err);
    EXPECT_NE(store, nullptr) << err;
    return store;
  }
  static std::string Stored() {
    return JsString("ringsipRealStorage.getItem('ringsip.test.prefs') === null ? '<none>' : "
                    "ringsipRealStorage.getItem('ringsip.test.prefs')");
  }
  // localStorage throwing on every use, as where site data is blocked.
  static void Block() {
    // The getter throws on the mere mention of localStorage, before any method is reached. Without
    // configurable, Unblock could not define the property again.
    Js("Object.defineProperty(window, 'localStorage', { configurable: true, get: () => {"
       " throw new DOMException('The operation is insecure.', 'SecurityError'); } });");
  }
  // Every save refused, as in a full storage.
  static void Fill() {
    // The patch sits on the prototype, so it also hits writes through ringsipRealStorage; reads
    // and removals still work. The true setItem is kept only the first time, or a second Fill
    // would keep the throwing one in its place.
    Js("window.ringsipRealSetItem = window.ringsipRealSetItem || Storage.prototype.setItem;"
       "Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };");
  }
  // Can be called without a Block or Fill before it: setItem is put back only if Fill has kept
  // one.
  static void Unblock() {
    Js("Object.defineProperty(window, 'localStorage', { configurable: true, get: () => ringsipRealStorage });"
       "if (window.ringsipRealSetItem) Storage.prototype.setItem = ringsipRealSetItem;");
  }
};

TEST_F(BrowserSave, EveryWriteIsInLocalStorageAndComesBackAfterAReload) {
  {
    // The block releases this store before the next one is opened.
    auto store = Open();
    // Opening an empty place writes nothing; the first entry comes with the first value set.
    EXPECT_EQ(Stored(), "<none>");
    store->SetInt("GemCount", 25);
    store->SetString("Nick", "Grüße 世界");
    EXPECT_TRUE(store->canSave());
  }
  // What is stored is the database itself, in Base64.
  EXPECT_EQ(JsString("atob(ringsipRealStorage.getItem('ringsip.test.prefs')).slice(0, 15)"), "SQLite format 3");
  auto again = Open();
  EXPECT_EQ(again->GetInt("GemCount", 0), 25);
  EXPECT_EQ(again->GetString("Nick", ""), "Grüße 世界");
  // Loading and reading must not write the image back.
  EXPECT_EQ(again->imageSaves(), 0);
}

TEST_F(BrowserSave, ADamagedSaveIsKeptAsideAndPlayStartsAfresh) {
  struct Case {
    const char* what;
    const char* stored;  // a script's value for the key
  };
  const Case cases[] = {
      {"not Base64", "'this is not a save'"},
      {"Base64 of something else", "btoa('a file that is not a database at all, whatever its name says, and long enough to look')"},
      {"a database cut short", "btoa(atob(ringsipRealStorage.getItem('ringsip.test.good')).slice(0, 3000))"},
  };
  {
    auto store = Open();
    // 200 values of 40 characters are 8000 bytes of text alone, so the cut at 3000 bytes below is
    // sure to lose part of the database.
    for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
    // The good save is copied to a key of its own because each case overwrites the store's entry,
    // and the last case is cut from this copy.
    Js("ringsipRealStorage.setItem('ringsip.test.good', ringsipRealStorage.getItem('ringsip.test.prefs'));");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's text is pasted in as script, not as a quoted value, so that it can call btoa and
    // read the good copy.
    const std::string set = std::string("ringsipRealStorage.setItem('ringsip.test.prefs', ") + c.stored + ");";
    Js(set);
    // Taken before Open, which moves the entry away.
    const std::string before = Stored();
    eng::LogCapture log;
    auto store = Open();
    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_EQ(log.Count("is damaged"), 1u);
    // Kept beside, under the name the log line gives.
    const std::string aside =
        JsString("Object.keys(ringsipRealStorage).filter(k => k.startsWith('ringsip.test.prefs.corrupt-')).join(',')");
    // Two saves set aside would be joined by a comma into a name that no entry has, and the lookup
    // below would fail, so this also checks that there is just one.
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(log.Contains("moved it to " + aside)) << aside;
    EXPECT_EQ(JsString("ringsipRealStorage.getItem('" + aside + "')"), before);
    // Otherwise the next case would find this one's save in its list.
    Js("ringsipRealStorage.removeItem('" + aside + "')");
    store->SetInt("fresh", 1);
    // The fresh store must save under the original key again, where a second store can read it.
    EXPECT_EQ(Open()->GetInt("fresh", 0), 1);
  }
}

TEST_F(BrowserSave, BlockedStoragePlaysOnInMemoryAndSaysSoOnce) {
  {
    auto store = Open();
    store->SetInt("GemCount", 7);
  }
  const std::string saved = Stored();
  Block();
  eng::LogCapture log;
  auto store = Open();
  ASSERT_TRUE(store);
  // Five writes and a Flush all meet the blocked storage, yet one log line is expected. The last
  // value is 100 + 4 = 104, and it is read back from memory.
  for (int i = 0; i < 5; ++i) store->SetInt("GemCount", 100 + i);
  store->Flush();
  EXPECT_EQ(store->GetInt("GemCount", 0), 104);
  EXPECT_FALSE(store->canSave());
  EXPECT_EQ(log.Count("progress cannot be saved"), 1u);
  EXPECT_TRUE(log.Contains("SecurityError"));
  Unblock();
  EXPECT_EQ(Stored(), saved) << "the save that was there is left alone";
}

TEST_F(BrowserSave, AFullStorageIsSaidOnceAndSavedAgainWhenThereIsRoom) {
  auto store = Open();
  store->SetInt("kept", 1);
  // Comes after the store is open and has saved once, so the refusal strikes a store that was
  // working.
  Fill();
  eng::LogCapture log;
  for (int i = 0; i < 5; ++i) store->SetInt("GemCount", i);
  EXPECT_FALSE(store->canSave());
  EXPECT_EQ(log.Count("refused the save (QuotaExceededError"), 1u);
  Unblock();
  // No value is set after the room is back: Flush alone must write what was refused, so the
  // reopened store finds 4, the last of the values 0 to 4, beside the older "kept".
  store->Flush();
  EXPECT_TRUE(store->canSave());
  auto again = Open();
  EXPECT_EQ(again->GetInt("GemCount", 0), 4);
  EXPECT_EQ(again->GetInt("kept", 0), 1);
}

// ---- the web client on fetch ----

class BrowserWebClient : public ::testing::Test {
 protected:
  void SetUp() override {
    csSingletonBase::ResetForTests();
    manager = WebJsonManager::InitInstance();
    ASSERT_NE(manager, nullptr);
    // The cases give only paths, which then go to the server that served this page.
    origin = JsString("location.origin");
  }
  void TearDown() override { csSingletonBase::ResetForTests(); }

  // Counts instead of flags, so that a callback called twice, or both callbacks called, shows as a
  // sum other than 1.
  struct Outcome {
    int successes = 0, failures = 0, framesBeforeAnswer = 0;
    nlohmann::json answer;
    std::string error;
  };
  // Sends with `send` and runs frames (letting the browser work between them) until it answered.
  Outcome Run(const std::function<void(WebJsonManager::cbSuccessJson, WebJsonManager::cbFailed)>& send) {
    // The callbacks hold this local by reference, so the request must be over before Run returns;
    // the loop below waits for that.
    Outcome o;
    send([&o](const nlohmann::json& j) { ++o.successes, o.answer = j; },
         [&o](const std::string& e) { ++o.failures, o.error = e; });
    EXPECT_EQ(o.successes + o.failures, 0) << "answered inside the call";
    // The sleep hands control to the browser, without which fetch could not make progress, and the
    // frame then lets the manager deliver the answer. 1000 rounds of 5 ms give a request at least
    // about 5 seconds before the test fails instead of hanging.
    for (int i = 0; i < 1000 && manager->IsBusy(); ++i) {
      emscripten_sleep(5);
      scene.Frame(1.0f / 60.0f);
      ++o.framesBeforeAnswer;
    }
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_EQ(o.successes + o.failures, 1);
    return o;
  }

  eng::Scene scene;
  WebJsonManager* manager = nullptr;
  std::string origin;
};

TEST_F(BrowserWebClient, AnswersAndErrorsAsTheDesktopReportsThem) {
  struct Case {
    const char* what;
    const char* path;     // on the test server; a full address when it starts with "http"
    const char* put;      // a body to PUT, or null for a GET
    bool success;
    const char* answerOrError;  // the answer's "got" field, or the start of the error
    long code;
  };
  // The code tells how far a request came: 200 beside a failure means that the body was at fault,
  // and 0 that no response came. A page cannot see the exact status of a redirect it does not
  // follow, hence "3xx" and 300. The size limit is 8 * 1024 * 1024 bytes.
  const Case cases[] = {
      {"a GET", "/api/json", nullptr, true, "get", 200},
      {"a GET that follows a redirect", "/api/moved", nullptr, true, "get", 200},
      {"a PUT with its body and type", "/api/echo", R"({"a":"Grüße"})", true, R"({"a":"Grüße"})", 200},
      {"a PUT does not follow a redirect", "/api/moved", R"({"a":1})", false, "redirect not followed: HTTP/1.1 3xx", 300},
      {"an HTTP error", "/api/missing", nullptr, false, "HTTP/1.1 404 Not Found", 404},
      {"a server error on a PUT", "/api/fail", R"({})", false, "HTTP/1.1 500 Internal Server Error", 500},
      {"an answer that is not JSON", "/api/text", nullptr, false, "answer is not valid JSON: ", 200},
      {"an empty answer", "/api/empty", nullptr, false, "", 200},
      {"an answer too large", "/api/big", nullptr, false, "answer is larger than 8388608 bytes", 200},
      {"no server there", "http://127.0.0.1:9/", nullptr, false, "Failed to connect to 127.0.0.1:9: ", 0},
      {"a scheme that is not http", "ftp://127.0.0.1/x", nullptr, false, "Protocol \"ftp\" not supported", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // rfind with position 0 matches only at the start. The ftp address must pass unchanged too, or
    // it would be appended to the origin and sent as a path.
    const std::string url = std::string(c.path).rfind("http", 0) == 0 || std::string(c.path).rfind("ftp", 0) == 0
                                ? std::string(c.path)
                                : origin + c.path;
    Outcome o = Run([&](auto ok, auto failed) {
      if (c.put) manager->SendReqJson(url, c.put, ok, failed);
      else manager->SendReqJson(url, ok, failed);
    });
    EXPECT_EQ(o.successes, c.success ? 1 : 0) << o.error;
    if (c.success) EXPECT_EQ(o.answer.value("got", std::string()), c.answerOrError);
    else EXPECT_EQ(o.error.rfind(c.answerOrError, 0), 0u) << o.error;
    EXPECT_GE(o.framesBeforeAnswer, 1);
    ASSERT_NE(manager->www(), nullptr);
    EXPECT_EQ(manager->www()->responseCode(), c.code);
  }
}

TEST_F(BrowserWebClient, TimeLimitsEndARequestThatHangs) {
  struct Case {
    const char* what;
    const char* path;
    float total, connect;
    const char* error;
  };
  // The first case sends no headers, so the 0.3 s limit ends it long before 5 s. In the second the
  // headers arrive, so the connect limit no longer applies although the body runs past 0.3 s, and
  // the total of 0.5 s ends it.
  const Case cases[] = {
      {"no headers within the connect limit", "/api/hang", 5.0f, 0.3f, "Connection timed out after "},
      {"a body that never ends", "/api/trickle", 0.5f, 0.3f, "Operation timed out after "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->RequestTimeout = c.total;
    manager->ConnectTimeout = c.connect;
    Outcome o = Run([&](auto ok, auto failed) { manager->SendReqJson(origin + c.path, ok, failed); });
    EXPECT_EQ(o.error.rfind(c.error, 0), 0u) << o.error;
    EXPECT_TRUE(manager->www()->isNetworkError());
  }
  // A request replaced before its answer calls nothing, and its transfer is aborted.
  int calls = 0;
  manager->SendReqJson(origin + "/api/hang", [&](const nlohmann::json&) { ++calls; }, [&](const std::string&) { ++calls; });
  // One frame passes first, so the request is stopped after it has been through a frame, not
  // straight after the call.
  scene.Frame(1.0f / 60.0f);
  manager->StopReq();
  for (int i = 0; i < 20; ++i) {
    emscripten_sleep(5);
    scene.Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(calls, 0);
}

// The login: its id and password encrypted in the page, decrypted by the server on OpenSSL; https
// only, plain http only to this machine with web.allow_local_http, as on the desktop.
TEST_F(BrowserWebClient, TheLoginReachesTheServerOnlyWhereTheDesktopsWould) {
  struct Case {
    const char* what;
    std::string address;
    bool allowLocalHttp;
    const char* error;  // null: the server answers
  };
  // Both cases use the same address, so only the setting decides between refusal and sending.
  const Case cases[] = {
      {"plain http refused", origin + "/", false, "login not sent: the setting web.server_address is not https"},
      {"plain http to this machine when allowed", origin + "/", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    // RequestLogin is given no address or key, so the settings must be loaded before it is called.
    // The server has to hold the same key to decrypt the body.
    const std::string settings = R"({"web": {"server_address": ")" + c.address + R"(", "allow_local_http": )" +
                                 (c.allowLocalHttp ? "true" : "false") +
                                 R"(, "aes_key": "Rk7pQ2vXw9LmT4sZ8aBc1NdE6fGh3JyU"}})";
    ASSERT_TRUE(eng::Settings::LoadFromText(settings, &err)) << err;
    // Run also checks that a refusal, which needs no network, comes in a later frame and not
    // inside the call.
    Outcome o = Run([&](auto ok, auto failed) {
      WebJsonManager::RequestLogin("player.one@example.com", "pässwörd 日本", ok, failed);
    });
    if (c.error) {
      EXPECT_EQ(o.error.rfind(c.error, 0), 0u) << o.error;
      continue;
    }
    EXPECT_EQ(o.successes, 1) << o.error;
    EXPECT_EQ(o.answer.value("id", std::string()), "player.one@example.com");
    EXPECT_EQ(o.answer.value("pw", std::string()), "pässwörd 日本");
  }
}

}  // namespace
