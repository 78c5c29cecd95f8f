// The web client against a real HTTP server on 127.0.0.1: answers of every kind reach exactly one
// callback from inside a frame, frames keep running while a request is out, released requests stay
// quiet, the login body decrypts back on the server, and no secret reaches the log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/csSingleton.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "services/AESUtil.h"
#include "services/JsonReader.h"
#include "services/WebJsonManager.h"
#include "tests/web_test_support.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// What the callbacks of one request saw.
struct Outcome {
  int successes = 0;
  int failures = 0;
  json data;
  // A marker that tells "no failure was reported" from a failure with an empty error text, which
  // the /empty route is expected to give.
  std::string error = "<none>";
  // Both flags start true and are and-ed with each call, so one bad call leaves them false for
  // good. Without a call they stay true, so they mean something only together with the counts.
  bool onMainThread = true;
  bool insideFrame = true;

  int calls() const { return successes + failures; }
  // The callback keeps pointers to this Outcome and to the scene, so both must outlive the request
  // or its release. The thread id is taken here, when the test builds the callback, and compared
  // when the callback runs.
  WebJsonManager::cbSuccessJson OnSuccess(eng::Scene& scene) {
    return [this, &scene, main = std::this_thread::get_id()](const json& j) {
      ++successes;
      data = j;
      Note(scene, main);
    };
  }
  WebJsonManager::cbFailed OnFailed(eng::Scene& scene) {
    return [this, &scene, main = std::this_thread::get_id()](const std::string& e) {
      ++failures;
      error = e;
      Note(scene, main);
    };
  }

 private:
  void Note(eng::Scene& scene, std::thread::id main) {
    onMainThread = onMainThread && std::this_thread::get_id() == main;
    insideFrame = insideFrame && scene.inFrame();
  }
};

// What the server saw of the last request that carried a body.
struct Seen {
  // The server's handlers write these fields on its own threads while the test reads them on the
  // main thread, so both sides hold mu.
  std::mutex mu;
  std::string method, path, contentType, body, decryptedId, decryptedPw, decryptError;
  int requests = 0;
};

class WebJsonTest : public ::testing::Test {
 protected:
  // The routes are in place before the server starts, and the settings take its base address after
  // that. The singletons are reset before InitInstance, so a test does not go on with the client
  // of an earlier one.
  void SetUp() override {
    AddRoutes(server.svr());
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on the
    // server and the manager.
    ASSERT_TRUE(server.Start());
    settings = std::make_unique<webtest::WebSettings>(server.Base());
    csSingletonBase::ResetForTests();
    manager = WebJsonManager::InitInstance();
    ASSERT_NE(manager, nullptr);
    // Far longer than the 50 to 300 ms that the release tests run frames for, so a request to
    // /slow does not end by its time limit there.
    manager->RequestTimeout = 20.0f;
    scene.Frame(1.0f / 60.0f);
  }
  void TearDown() override {
    // Handlers that still wait in /slow are woken first, since stopping the server would otherwise
    // have to sit out their wait of up to 30 seconds.
    ReleaseSlowAnswers();
    csSingletonBase::ResetForTests();
  }

  // The flag stays true for the rest of the test, so a /slow request that arrives later is
  // answered at once. Several handlers may be waiting, as when one test sends /slow repeatedly,
  // hence notify_all.
  void ReleaseSlowAnswers() {
    {
      std::lock_guard lock(slowMu);
      slowReleased = true;
    }
    slowCv.notify_all();
  }

  // The handlers run on the server's threads, so those that touch the fixture lock slowMu or
  // seen.mu. The GET routes do not count in seen.requests; the two PUT routes do.
  void AddRoutes(httplib::Server& svr) {
    svr.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"name": "ring", "count": 3, "big": 5000000000, "ratio": 2.25, "nested": {"on": true}})",
                      "application/json");
    });
    svr.Get("/fail500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"error": "boom"})", "application/json");
    });
    // A successful status without a body. The client is expected to call this a failure, with an
    // empty error text.
    svr.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/json"); });
    svr.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>oops</html>", "text/html");
    });
    svr.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      // Breaks off inside a string, so the text is sound JSON up to its last byte.
      res.set_content(R"({"name": "ri)", "application/json");
    });
    svr.Get("/deep", [](const httplib::Request&, httplib::Response& res) {
      // A parser that recurses once per bracket could run out of stack on 100000 of them. The
      // expected outcome is the ordinary error for invalid JSON.
      res.set_content(std::string(100000, '['), "application/json");
    });
    svr.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // An empty array padded with blanks: valid JSON, but two bytes longer than MaxAnswerBytes,
      // so size is the one reason to refuse it.
      res.set_content("[" + std::string(WebJsonManager::MaxAnswerBytes, ' ') + "]", "application/json");
    });
    svr.Get("/redirect-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    svr.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      // Leads from http to a local file, so the rule on schemes has to hold for the target of a
      // redirect as well as for the first address.
      res.set_header("Location", "file:///etc/hostname");
    });
    svr.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(slowMu);
      // The predicate covers a release that came before the wait as well as spurious wake-ups.
      // After 30 seconds the handler answers anyway, so it cannot block the server for good.
      slowCv.wait_for(lock, 30s, [this] { return slowReleased; });
      res.set_content(R"({"late": true})", "application/json");
    });
    // Copied into both PUT handlers, but it captures just the fixture's pointer, so both write to
    // the same record. The lock ends with the call, which lets /api_login.php lock the same
    // non-recursive mutex again afterwards.
    auto record = [this](const httplib::Request& req) {
      std::lock_guard lock(seen.mu);
      ++seen.requests;
      seen.method = req.method;
      seen.path = req.path;
      seen.contentType = req.get_header_value("Content-Type");
      seen.body = req.body;
    };
    svr.Put("/echo", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content(json{{"length", req.body.size()}}.dump(), "application/json");
    });
    // The web service's side of the login: the credentials decrypt with the shared key.
    svr.Put("/api_login.php", [this, record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      // With exceptions turned off, a body that does not parse becomes a discarded value instead
      // of throwing inside the handler.
      json body = json::parse(req.body, nullptr, false);
      std::string idErr, pwErr;
      std::string id = AESUtil::Decrypt(JsonReader::ToString(body, "id"), &idErr);
      std::string pw = AESUtil::Decrypt(JsonReader::ToString(body, "pw"), &pwErr);
      {
        std::lock_guard lock(seen.mu);
        seen.decryptedId = id;
        seen.decryptedPw = pw;
        // Joined, so one comparison with an empty text covers both credentials.
        seen.decryptError = idErr + pwErr;
      }
      res.set_content(json{{"result", idErr.empty() && pwErr.empty() ? "ok" : "bad"}}.dump(), "application/json");
    });
  }

  // Sends a GET and runs frames until its callback and a few frames more.
  void Get(const std::string& path, Outcome& out) {
    manager->SendReqJson(server.Url(path), out.OnSuccess(scene), out.OnFailed(scene));
    // A failed ASSERT leaves Get but not the calling test, so the tests go on to check the counts
    // themselves.
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; })) << path << " never answered";
    // A second callback for the same request would arrive in these frames and break the exact
    // counts that the tests expect.
    for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
  }

  // These stand before the server and are therefore destroyed after it, because a handler that is
  // still running uses the lock, the condition and the record.
  std::mutex slowMu;
  std::condition_variable slowCv;
  bool slowReleased = false;
  Seen seen;
  webtest::LoopbackServer server;
  std::unique_ptr<webtest::WebSettings> settings;
  eng::Scene scene;  // goes first: the client closes its connections before the server stops
  // Not owned: the client lives in the scene. After its object is destroyed this pointer is stale
  // until InitInstance is called again.
  WebJsonManager* manager = nullptr;
};

TEST_F(WebJsonTest, EachAnswerCallsExactlyOneCallbackInsideAFrame) {
  struct Case {
    const char* path;
    bool success;
    const char* errorPart;  // failures: a part of the error text; "" for an error text that is empty
  };
  const Case cases[] = {
      {"ok", true, nullptr},
      {"redirect-ok", true, nullptr},
      {"missing", false, "404 Not Found"},
      {"fail500", false, "500"},  // a JSON body does not make an HTTP error a success
      {"empty", false, ""},
      {"garbage", false, "answer is not valid JSON"},
      {"truncated", false, "answer is not valid JSON"},
      {"deep", false, "answer is not valid JSON"},
      {"big", false, "larger than"},
      {"redirect-file", false, "file"},
  };
  // The rows share one client, so each row after the first also shows that the client is usable
  // again after the previous outcome, failures included.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome out;
    Get(c.path, out);
    EXPECT_EQ(out.successes, c.success ? 1 : 0);
    EXPECT_EQ(out.failures, c.success ? 0 : 1);
    EXPECT_TRUE(out.onMainThread);
    EXPECT_TRUE(out.insideFrame);
    if (!c.success) {
      // A failed answer's body is let go at once (a body near the size limit would stay held).
      EXPECT_LE(manager->www()->text().capacity(), std::string().capacity());
      // Searching for an empty text succeeds in any string, so an empty errorPart is checked by
      // equality instead.
      if (*c.errorPart) {
        EXPECT_NE(out.error.find(c.errorPart), std::string::npos) << out.error;
      } else {
        EXPECT_EQ(out.error, "");
      }
    }
    ASSERT_NE(manager->www(), nullptr);  // held until the next request or a release
    EXPECT_TRUE(manager->www()->isDone());
    EXPECT_FALSE(manager->IsBusy());
  }
}

TEST_F(WebJsonTest, SuccessHandsOverTheParsedAnswer) {
  Outcome out;
  Get("ok", out);
  ASSERT_EQ(out.successes, 1);
  EXPECT_EQ(JsonReader::ToString(out.data, "name"), "ring");
  EXPECT_EQ(JsonReader::ToInt(out.data, "count"), 3);
  // 5000000000 is above 2147483647, the largest 32-bit int, so it has to be kept as a Long and
  // read with ToLong.
  EXPECT_EQ(JsonReader::Kind(out.data["big"]), JsonReader::eKind::Long);
  EXPECT_EQ(JsonReader::ToLong(out.data, "big"), 5000000000LL);
  EXPECT_FLOAT_EQ(JsonReader::ToFloat(out.data, "ratio"), 2.25f);
  EXPECT_TRUE(JsonReader::ToBool(out.data["nested"], "on"));
  EXPECT_EQ(manager->www()->responseCode(), 200);
  EXPECT_EQ(manager->www()->error(), "");
  EXPECT_NE(manager->www()->text().find("ring"), std::string::npos);
}

TEST_F(WebJsonTest, HttpAndNetworkErrorsAreToldApart) {
  Outcome http;
  Get("missing", http);
  // The two kinds exclude each other: a 404 is an answer from a server and has a response code,
  // while the refused connection below never gets that far.
  EXPECT_TRUE(manager->www()->isHttpError());
  EXPECT_FALSE(manager->www()->isNetworkError());
  EXPECT_EQ(manager->www()->responseCode(), 404);

  // A port that is bound but not listening refuses every connection.
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, which lets the system pick a free one. getsockname then
  // reads back which it was.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";

  Outcome net;
  // The socket stays open until the request has failed, so that no other program can take the port
  // and answer on it.
  manager->SendReqJson(refused, net.OnSuccess(scene), net.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return net.calls() > 0; }));
  ::close(sock);
  EXPECT_EQ(net.successes, 0);
  EXPECT_EQ(net.failures, 1);
  EXPECT_FALSE(net.error.empty());
  EXPECT_TRUE(manager->www()->isNetworkError());
  EXPECT_FALSE(manager->www()->isHttpError());
}

TEST_F(WebJsonTest, OnlyHttpAndHttpsAreSpoken) {
  // The first three name other schemes and the last has none. The refusal must still arrive
  // through the failure callback, with a text, as for a request that went out.
  const char* urls[] = {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    Outcome out;
    manager->SendReqJson(url, out.OnSuccess(scene), out.OnFailed(scene));
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_FALSE(out.error.empty());
  }
}

TEST_F(WebJsonTest, PutSendsTheBodyAsJson) {
  const std::string body = R"({"name":"été","n":[1,2,3]})";
  Outcome out;
  manager->SendReqJson(server.Url("echo"), body, out.OnSuccess(scene), out.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
  ASSERT_EQ(out.successes, 1) << out.error;
  // size() counts bytes, not letters: é takes two bytes in UTF-8. The length the server saw
  // therefore shows that the text was not cut or re-encoded on the way.
  EXPECT_EQ(JsonReader::ToInt(out.data, "length"), static_cast<int>(body.size()));
  std::lock_guard lock(seen.mu);
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.contentType, "application/json; charset=UTF-8");
}

TEST_F(WebJsonTest, ASlowAnswerTimesOutWhileFramesKeepRunning) {
  // Well below the 20 seconds given to the frame loop and the 30 that /slow waits, so the client's
  // own limit is what ends the request.
  manager->RequestTimeout = 1.5f;
  Outcome out;
  webtest::FrameStats stats;
  manager->SendReqJson(server.Url("slow"), out.OnSuccess(scene), out.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }, 20s, &stats));
  EXPECT_EQ(out.successes, 0);
  EXPECT_EQ(out.failures, 1);
  EXPECT_NE(out.error.find("timed out"), std::string::npos) << out.error;
  // Frames went on while the request waited: no frame sat out the time limit.
  EXPECT_GE(stats.frames, 20);
  // A frame that waited for the request would last about the full 1.5 seconds. Half of that still
  // leaves room for a busy machine.
  EXPECT_LT(stats.longestFrameSeconds, 0.75) << "a frame waited for the network";
}

TEST_F(WebJsonTest, ANewRequestReplacesTheOneInFlightWhoseCallbacksStayQuiet) {
  Outcome first, second;
  manager->SendReqJson(server.Url("slow"), first.OnSuccess(scene), first.OnFailed(scene));
  // Lets the first request get under way. The server holds its answer back, so the client must
  // still be busy when the second one is sent.
  webtest::RunFramesFor(scene, 100ms);
  EXPECT_TRUE(manager->IsBusy());
  manager->SendReqJson(server.Url("ok"), second.OnSuccess(scene), second.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return second.calls() > 0; }));
  ReleaseSlowAnswers();  // the first answer arrives now, to nobody
  // Gives a stray callback of the first request time to show up before the counts are checked.
  webtest::RunFramesFor(scene, 300ms);
  EXPECT_EQ(second.successes, 1);
  EXPECT_EQ(JsonReader::ToString(second.data, "name"), "ring");
  EXPECT_EQ(first.calls(), 0);
}

TEST_F(WebJsonTest, StopClearAndDisposeForgetTheRequestWithoutCallbacks) {
  using Release = void (WebJsonManager::*)();
  // Pointers to members take the three ways of release through the same two steps: once with a
  // request still out, and once after an answer was delivered.
  const std::pair<const char*, Release> releases[] = {
      {"StopReq", &WebJsonManager::StopReq},
      {"Clear", &WebJsonManager::Clear},
      {"DisposeWWW", &WebJsonManager::DisposeWWW},
  };
  for (const auto& [name, release] : releases) {
    SCOPED_TRACE(name);
    // Every step below goes through the client; without one the test fails here, not in a call.
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(WebJsonManager::InitInstance(), manager) << "the client in use is the scene's one instance";
    Outcome inFlight;
    manager->SendReqJson(server.Url("slow"), inFlight.OnSuccess(scene), inFlight.OnFailed(scene));
    webtest::RunFramesFor(scene, 50ms);
    (manager->*release)();
    EXPECT_EQ(manager->www(), nullptr);
    EXPECT_FALSE(manager->IsBusy());
    // A callback set off by the release itself would show in these frames.
    webtest::RunFramesFor(scene, 150ms);
    EXPECT_EQ(inFlight.calls(), 0);

    Outcome done;
    Get("ok", done);
    ASSERT_NE(manager->www(), nullptr);
    (manager->*release)();
    EXPECT_EQ(manager->www(), nullptr);
    // Still one: releasing a finished request must not deliver its answer again.
    EXPECT_EQ(done.successes, 1);
  }
}

TEST_F(WebJsonTest, DestroyingTheClientMidRequestCallsNothingAndANewOneWorks) {
  Outcome out;
  manager->SendReqJson(server.Url("slow"), out.OnSuccess(scene), out.OnFailed(scene));
  webtest::RunFramesFor(scene, 50ms);
  scene.Destroy(&manager->gameObject());
  // A frame runs before HasInstance is checked, so the test does not ask for the removal to be
  // complete as soon as Destroy returns.
  scene.Frame(1.0f / 60.0f);
  EXPECT_FALSE(WebJsonManager::HasInstance());
  ReleaseSlowAnswers();
  webtest::RunFramesFor(scene, 200ms);
  EXPECT_EQ(out.calls(), 0);

  // The member still points to the destroyed client, so it is fetched anew before Get uses it.
  manager = WebJsonManager::InitInstance();
  ASSERT_NE(manager, nullptr);
  Outcome again;
  Get("ok", again);
  EXPECT_EQ(again.successes, 1);
}

TEST_F(WebJsonTest, EmptyCallbacksAreSkipped) {
  const char* paths[] = {"ok", "missing", "garbage"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    manager->SendReqJson(server.Url(path), nullptr, nullptr);
    // With no callback to count, the end of the request is read from IsBusy. An unanswered request
    // would keep it true until the loop gives up.
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return !manager->IsBusy(); }));
    EXPECT_TRUE(manager->www()->isDone());
  }
}

TEST_F(WebJsonTest, ACallbackMaySendTheNextRequest) {
  Outcome second;
  int firstCalls = 0;
  manager->SendReqJson(
      server.Url("ok"),
      [&](const json&) {
        ++firstCalls;
        // Sent while the client is still delivering the first answer. Whatever the client clears
        // or closes for the first request must not touch the second one, or its callback would not
        // come.
        manager->SendReqJson(server.Url("fail500"), second.OnSuccess(scene), second.OnFailed(scene));
      },
      nullptr);
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return second.calls() > 0; }));
  // Further frames, in which the first callback must not run again.
  webtest::RunFramesFor(scene, 50ms);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(second.failures, 1);
  EXPECT_NE(second.error.find("500"), std::string::npos);
}

TEST_F(WebJsonTest, LoginBodyDecryptsOnTheServerToTheIdAndPassword) {
  // The test's server speaks http on 127.0.0.1.
  eng::Settings::Set("web.allow_local_http", "true");
  // The password has letters outside ASCII, so the round trip also covers bytes above 127.
  const std::string id = "player@ringsip", pw = "hunter2-pässwörd";
  // Capturing starts before the first login, so the search at the end covers the lines of both the
  // successful and the failing one.
  eng::LogCapture log;
  Outcome out;
  // A static call: it finds the client itself and takes address and key from the settings, which
  // is why these tests steer it through Settings::Set.
  WebJsonManager::RequestLogin(id, pw, out.OnSuccess(scene), out.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
  ASSERT_EQ(out.successes, 1) << out.error;
  EXPECT_EQ(JsonReader::ToString(out.data, "result"), "ok");
  {
    std::lock_guard lock(seen.mu);
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.path, "/api_login.php");
    EXPECT_EQ(seen.contentType, "application/json; charset=UTF-8");
    EXPECT_EQ(seen.decryptError, "");
    EXPECT_EQ(seen.decryptedId, id);
    EXPECT_EQ(seen.decryptedPw, pw);
    EXPECT_EQ(seen.body.find(pw), std::string::npos) << "the password went out in clear";
    EXPECT_EQ(seen.body.find(id), std::string::npos) << "the id went out in clear";
    // Members in their order, the version first.
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(seen.body);
    std::vector<std::string> keys;
    // ordered_json keeps members as they stand in the text. Plain json would sort them by name and
    // hide a wrong order.
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "token", "id", "pw"}));
    EXPECT_EQ(body["version"], 1);
    // Ten hex digits are the five bytes of the local token; LocalTokenTest below checks what they
    // hold.
    EXPECT_TRUE(std::regex_match(body["token"].get<std::string>(), std::regex("[0-9A-F]{10}")));
  }

  // A failing login (the server has no such page) logs its failure, still without secrets.
  eng::Settings::Set("web.server_address", server.Url("nowhere/"));
  Outcome failed;
  WebJsonManager::RequestLogin(id, pw, failed.OnSuccess(scene), failed.OnFailed(scene));
  ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return failed.calls() > 0; }));
  EXPECT_EQ(failed.failures, 1);
  // Makes sure that the failure was logged, since the search below would pass on an empty log
  // without showing anything.
  EXPECT_TRUE(log.Contains("404"));
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(webtest::kTestKey), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(pw), std::string::npos) << line.text;
    // The ASCII start of the password is searched for on its own, so a line that holds it with ä
    // and ö escaped is found too.
    EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
  }
}

TEST_F(WebJsonTest, ALoginThatCannotBeSentFailsWithoutGoingOut) {
  struct Case {
    const char* what;
    const char* key;      // the web.aes_key setting
    std::string address;  // the web.server_address setting
    bool allowLocalHttp;  // the web.allow_local_http setting
    const char* errorPart;
  };
  const Case cases[] = {
      {"key too short", "short", server.Base(), true, "web.aes_key"},
      {"no address", webtest::kTestKey, "", true, "web.server_address"},
      {"http to a local server, not allowed", webtest::kTestKey, server.Base(), false, "not https"},
      {"http allowed for a local server only", webtest::kTestKey, "http://web.test.invalid/", true, "not https"},
      {"a name that only starts like this machine", webtest::kTestKey, "http://127.0.0.1.example.invalid/", true,
       "not https"},
      {"a user name before another host", webtest::kTestKey, "http://localhost@example.invalid/", true, "not https"},
      {"not a web address", webtest::kTestKey, "ftp://127.0.0.1/", true, "not https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three are set for each row, because a setting left by one row would carry over to the
    // next.
    eng::Settings::Set("web.aes_key", c.key);
    eng::Settings::Set("web.server_address", c.address);
    eng::Settings::Set("web.allow_local_http", c.allowLocalHttp ? "true" : "false");
    eng::LogCapture log;
    Outcome out;
    WebJsonManager::RequestLogin("player", "hunter2", out.OnSuccess(scene), out.OnFailed(scene));
    EXPECT_EQ(out.calls(), 0) << "answers come from a frame";
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_TRUE(out.insideFrame);
    EXPECT_NE(out.error.find(c.errorPart), std::string::npos) << out.error;
    std::lock_guard lock(seen.mu);
    // The count is not reset between rows, so it must still be zero after the last one: no login
    // reached the PUT routes.
    EXPECT_EQ(seen.requests, 0);
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
    }
  }
}

TEST_F(WebJsonTest, ALoginIsNeverSentOnWhereARedirectPoints) {
  // Another server (another port: another origin) that would take the login.
  webtest::LoopbackServer elsewhere;
  // Counted on the threads of the second server, hence a lock of its own.
  int elsewhereRequests = 0;
  std::mutex elsewhereMu;
  elsewhere.svr().Put("/api_login.php", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(elsewhereMu);
    ++elsewhereRequests;
    res.set_content(R"({"result": "ok"})", "application/json");
  });
  // Clients often follow a redirect of another method with a GET, as 303 asks for, so a request of
  // that kind counts as followed too.
  elsewhere.svr().Get("/api_login.php", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(elsewhereMu);
    ++elsewhereRequests;
    res.set_content(R"({"result": "ok"})", "application/json");
  });
  ASSERT_TRUE(elsewhere.Start());
  // The status is taken from the path: /moved307/api_login.php is answered with 307 and a Location
  // on the other server.
  server.svr().Put(R"(/moved(\d+)/api_login.php)", [&](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", elsewhere.Url("api_login.php"));
  });
  eng::Settings::Set("web.allow_local_http", "true");
  // 307 and 308 ask for the same method and body again, so following them would hand the
  // credentials to the other server. The client has to stop at each of the five.
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // The page name is appended to the address, so the address has to end in a slash.
    eng::Settings::Set("web.server_address", server.Url("moved" + std::to_string(status) + "/"));
    Outcome out;
    WebJsonManager::RequestLogin("player", "hunter2", out.OnSuccess(scene), out.OnFailed(scene));
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.failures, 1);
    // The error must name both the status and the redirect, so a failure for another reason does
    // not pass.
    EXPECT_NE(out.error.find(std::to_string(status)), std::string::npos) << out.error;
    EXPECT_NE(out.error.find("redirect"), std::string::npos) << out.error;
    std::lock_guard lock(elsewhereMu);
    EXPECT_EQ(elsewhereRequests, 0) << "the login followed the redirect";
  }
  manager->DisposeWWW();  // closes the connections before `elsewhere` stops
}

TEST_F(WebJsonTest, ALoginOverPlainHttpToThisMachinePassesNoProxy) {
  // A proxy that refuses every connection: a login that went through it would fail.
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  ::setenv("http_proxy", proxy.c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  eng::Settings::Set("web.allow_local_http", "true");
  Outcome login, get;
  WebJsonManager::RequestLogin("player", "hunter2", login.OnSuccess(scene), login.OnFailed(scene));
  // The result is kept and checked later: a fatal assertion at this point would return with
  // http_proxy still set for the tests that follow in this process.
  const bool answered = webtest::RunFramesUntil(scene, [&] { return login.calls() > 0; });
  // A GET carries no secret and takes the proxy it is given.
  manager->SendReqJson(server.Url("ok"), get.OnSuccess(scene), get.OnFailed(scene));
  const bool gotAnswer = webtest::RunFramesUntil(scene, [&] { return get.calls() > 0; });
  ::unsetenv("http_proxy");
  ::close(sock);
  ASSERT_TRUE(answered);
  EXPECT_EQ(login.successes, 1) << login.error;
  ASSERT_TRUE(gotAnswer);
  // The counterpart to the login: the GET has to fail at the proxy, which shows that the login's
  // success came from going around it.
  EXPECT_EQ(get.failures, 1) << "the proxy was not in use at all";
}

TEST_F(WebJsonTest, ALoginWithoutAClientIsAnsweredFromTheNextFrameOnce) {
  // Once the program has begun to quit, no client is handed out.
  csSingletonBase::OnApplicationQuit();
  // The client from SetUp exists, but it is no longer handed out, so RequestLogin has to deliver
  // its failure without one.
  ASSERT_EQ(WebJsonManager::InitInstance(), nullptr);
  Outcome out;
  WebJsonManager::RequestLogin("player", "hunter2", out.OnSuccess(scene), out.OnFailed(scene));
  EXPECT_EQ(out.calls(), 0) << "answers come from a frame";
  // One frame has to be enough, as no network is involved.
  scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(out.failures, 1);
  EXPECT_EQ(out.successes, 0);
  EXPECT_TRUE(out.insideFrame);
  EXPECT_NE(out.error.find("not available"), std::string::npos) << out.error;
  // Whatever delivered the failure must be gone after its first frame and not report again.
  for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(out.calls(), 1);
  std::lock_guard lock(seen.mu);
  EXPECT_EQ(seen.requests, 0);
}

// Counts its updates; placed after the client, it shows whether a frame went on past the client.
struct UpdateCounter : eng::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST_F(WebJsonTest, AThrowingCallbackIsLoggedAndTheFrameAndTheNextRequestGoOn) {
  enum class Throws { OnSuccess, OnFailed, OnLoginWithoutClient };
  struct Case {
    const char* what;
    Throws where;
  };
  const Case cases[] = {
      {"a success callback throws", Throws::OnSuccess},
      {"a failure callback throws something that is not an exception", Throws::OnFailed},
      // Last: once quitting has begun, the client is not handed out again.
      {"a login without a client fails and its callback throws", Throws::OnLoginWithoutClient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* after = scene.CreateObject("after the client")->AddComponent<UpdateCounter>();
    eng::LogCapture log;
    Outcome second;
    int thrown = 0;
    // The callback sends the next request, then throws.
    auto sendNextThenThrow = [&] {
      ++thrown;
      // Sent before the throw, so the new request has to survive the exception that leaves the
      // callback it was sent from.
      manager->SendReqJson(server.Url("ok"), second.OnSuccess(scene), second.OnFailed(scene));
      // An int is not a std::exception, so a handler for that type alone would let it through. It
      // carries no text either, which is why the check for the message at the end leaves this case
      // out.
      if (c.where == Throws::OnFailed) throw 7;
      throw std::runtime_error("boom in a callback");
    };
    if (c.where == Throws::OnSuccess) {
      manager->SendReqJson(server.Url("ok"), [&](const json&) { sendNextThenThrow(); }, nullptr);
    } else if (c.where == Throws::OnFailed) {
      manager->SendReqJson(server.Url("missing"), nullptr, [&](const std::string&) { sendNextThenThrow(); });
    } else {
      // InitInstance returns null from here on, but manager still points to the living client, so
      // the callback can send the next request through it.
      csSingletonBase::OnApplicationQuit();
      WebJsonManager::RequestLogin("player", "hunter2", nullptr, [&](const std::string&) { sendNextThenThrow(); });
    }
    int frames = 0;
    bool escaped = false, leftMidFrame = false;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Frames are run by hand here, so that each can be guarded by its own try and counted. The
    // deadline ends the loop if the second request is not answered.
    while (second.calls() == 0 && std::chrono::steady_clock::now() < deadline) {
      try {
        scene.Frame(1.0f / 60.0f);
      } catch (...) {
        escaped = true;
      }
      // Counted even if the frame threw, so a frame that was cut short shows up as a difference
      // from the counter's updates.
      ++frames;
      // A scene that is still in a frame after Frame has ended would mean that an exception
      // skipped the end of the frame.
      leftMidFrame = leftMidFrame || scene.inFrame();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(escaped) << "the exception left the frame";
    EXPECT_FALSE(leftMidFrame);
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(second.successes, 1) << second.error;
    EXPECT_EQ(after->updates, frames) << "a frame stopped at the client";
    std::vector<std::string> errors;
    // Lines of other levels do not matter here; the one throw must give exactly one error line.
    for (const auto& line : log.Lines())
      if (line.level == eng::LogLevel::Error) errors.push_back(line.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("callback"), std::string::npos) << errors[0];
    if (c.where != Throws::OnFailed) {
      EXPECT_NE(errors[0].find("boom in a callback"), std::string::npos) << errors[0];
    }
    scene.Destroy(&after->gameObject());
  }
}

// ---- TLS: a peer whose certificate nobody vouches for is refused ----

TEST(WebJsonTls, AnUntrustedCertificateFailsTheRequest) {
  webtest::SelfSigned tls1;
  ASSERT_TRUE(tls1.ok());
  auto tls = std::make_unique<httplib::SSLServer>(tls1.cert.get(), tls1.key.get());
  ASSERT_TRUE(tls->is_valid());
  tls->Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"trusted": true})", "application/json");
  });
  webtest::LoopbackServer server(std::move(tls), "https");
  ASSERT_TRUE(server.Start());
  {
    // The scene, and the client with it, ends inside this block, so its connections are closed
    // before the server outside the block stops.
    eng::Scene scene;
    csSingletonBase::ResetForTests();
    WebJsonManager* manager = WebJsonManager::InitInstance();
    ASSERT_NE(manager, nullptr);
    Outcome out;
    manager->SendReqJson(server.Url("ok"), out.OnSuccess(scene), out.OnFailed(scene));
    ASSERT_TRUE(webtest::RunFramesUntil(scene, [&] { return out.calls() > 0; }));
    EXPECT_EQ(out.successes, 0) << "the certificate was not checked";
    EXPECT_EQ(out.failures, 1);
    // The text has to name the certificate, so a connection that failed for another reason does
    // not pass as a refusal.
    EXPECT_NE(out.error.find("certificate"), std::string::npos) << out.error;
  }
  csSingletonBase::ResetForTests();
}

// ---- the local token ----

class LocalTokenTest : public ::testing::Test {
 protected:
  // The clock is shared by the whole process, so the manual one is taken out again after each
  // test.
  ~LocalTokenTest() override { eng::Clock::Set(nullptr); }
  std::string TokenAt(eng::DateTime utc) {
    eng::Clock::Set(std::make_shared<eng::ManualClock>(utc, 0));
    return WebJsonManager::GetLocalToken();
  }
  // A byte is two hex digits: index 3 reads characters 6 and 7.
  static int Byte(const std::string& token, int index) { return std::stoi(token.substr(2 * index, 2), nullptr, 16); }
};

TEST_F(LocalTokenTest, SecondFirstThenTheAgreedOrderForOddAndEvenSeconds) {
  struct Case {
    eng::DateTime utc;
    int day, hour, minute;
    int positions[4];  // the byte that holds the day, the hour, the minute and the letter
  };
  // The parity of the second picks the order. At second 9 the token is 09 04 0D 07 and then the
  // letter: second, day, hour, minute. At second 10 it is 0A, the letter, then 07 04 0D: minute,
  // day, hour. The last two rows try the largest and smallest values.
  const Case cases[] = {
      {{2016, 5, 4, 13, 7, 9}, 4, 13, 7, {1, 2, 3, 4}},     // odd second
      {{2016, 5, 4, 13, 7, 10}, 4, 13, 7, {3, 4, 2, 1}},    // even second
      {{2020, 12, 31, 23, 59, 59}, 31, 23, 59, {1, 2, 3, 4}},
      {{2021, 1, 1, 0, 0, 0}, 1, 0, 0, {3, 4, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utc.ToIso());
    std::string token = TokenAt(c.utc);
    // Ten digits are needed at midnight too, so each byte is padded: a zero is written as 00.
    ASSERT_TRUE(std::regex_match(token, std::regex("[0-9A-F]{10}"))) << token;
    EXPECT_EQ(Byte(token, 0), c.utc.second);
    EXPECT_EQ(Byte(token, c.positions[0]), c.day);
    EXPECT_EQ(Byte(token, c.positions[1]), c.hour);
    EXPECT_EQ(Byte(token, c.positions[2]), c.minute);
    int letter = Byte(token, c.positions[3]);
    // 65 to 90 are the ASCII codes of A to Z. The letter is random, so only its range can be
    // checked here.
    EXPECT_GE(letter, 65);
    EXPECT_LE(letter, 90);
  }
}

TEST_F(LocalTokenTest, EveryLetterTurnsUpAndNoneOutsideAToZAndPlayIsLeftAlone) {
  eng::Random::SeedPlay(7);
  // The state is taken before the first token and compared after the last. A single draw from the
  // stream of play in between would change it, and with it the course of a game that is replayed
  // from its seed.
  const auto play = eng::Random::Play().State();
  std::array<int, 128> seen{};
  // If the 26 letters are equally likely, a given one is missing from 2000 tokens with a chance of
  // (25/26)^2000, about 1 in 10^34, so the test does not fail by bad luck.
  for (int i = 0; i < 2000; ++i) {
    std::string token = TokenAt({2016, 5, 4, 13, 7, 9});
    // Second 9 is odd, so the letter is in the last byte.
    int letter = Byte(token, 4);
    ASSERT_GE(letter, 65);
    ASSERT_LE(letter, 90);
    ++seen[static_cast<size_t>(letter)];
  }
  for (int l = 65; l <= 90; ++l) {
    EXPECT_GT(seen[static_cast<size_t>(l)], 0) << static_cast<char>(l);
  }
  EXPECT_EQ(eng::Random::Play().State(), play) << "a token does not draw from the stream of play";
}

TEST(WebJsonSettings, TheShippedAddressIsHttpsAndEndsInASlash) {
  std::string err;
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  std::string address = WebJsonManager::webServerAddress();
  // rfind with position 0 looks at the start alone, so this is a test for a prefix.
  EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
  // Fatal, because back() on an empty string is undefined.
  ASSERT_FALSE(address.empty());
  // The login's page name is appended directly; without the slash it would run into the end of the
  // address.
  EXPECT_EQ(address.back(), '/');
}

}  // namespace
