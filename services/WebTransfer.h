#pragma once
// The web client's transfers, moved off the frame: a thread of their own runs libcurl's multi
// interface (connections, TLS handshakes, downloads, decompression) and parses each answer as JSON,
// so the main thread only picks up finished answers. One multi handle serves the whole program:
// its connection cache and its cached trust store (the certificate bundle is read once, not once a
// request) outlive every request.
//
// Where the program has no threads (WebAssembly without them), the same steps run inside Pump,
// which the client calls every frame, without waiting.
//
// A transfer is shared between the client and the transfer thread. The thread fills in the outcome
// and then sets `finished`; only after that does the client read the outcome. A transfer the client
// gives up is cancelled: the thread takes it out of curl and drops it, calling nothing.
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define RINGSIP_WEB_TRANSFER_THREAD 1
#endif

struct WebTransfer {
  WebTransfer() = default;
  ~WebTransfer();
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;

  static size_t OnWrite(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnRead(char* data, size_t size, size_t count, void* self);
  static int OnSeek(void* self, curl_off_t offset, int origin);

  // Set up on the main thread before the transfer starts; the transfer thread's afterwards.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // a PUT's body, wiped when the transfer goes (it may carry credentials)
  size_t bodySent = 0;
  size_t maxAnswerBytes = 0;
  bool parseJson = true;  // an answer that is not an error is parsed on the transfer thread
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The outcome, written by the transfer thread before `finished`.
  std::string response, statusLine;
  bool tooLarge = false;
  CURLcode result = CURLE_OK;
  long responseCode = 0;
  nlohmann::json data;     // the parsed answer
  std::string parseError;  // why the answer did not parse; empty when it did or was not parsed

  std::atomic<bool> finished{false};
  std::atomic<bool> cancelled{false};
};

class WebTransferThread {
 public:
  WebTransferThread() = default;
  ~WebTransferThread();
  WebTransferThread(const WebTransferThread&) = delete;
  WebTransferThread& operator=(const WebTransferThread&) = delete;

  // Hands a transfer over; false when the client could not be set up (nothing runs then).
  bool Start(std::shared_ptr<WebTransfer> transfer);
  // Gives up a transfer that has not finished: it stops without calling anything.
  void Cancel(const std::shared_ptr<WebTransfer>& transfer);
  // Hands over something to be freed away from the frame (a large answer and its parsed tree).
  void Discard(std::shared_ptr<WebTransfer> transfer);
  // Without a thread: moves every transfer as far as it can go now. With one: nothing.
  void Pump();

 private:
  bool EnsureMulti();
  // Adds what was handed over, takes out what was cancelled, lets curl move data and finishes the
  // transfers that completed. Waits up to `waitMs` for data or a wake-up (0: not at all).
  void Step(int waitMs);
  void Finish(WebTransfer& t, CURLcode result);
  void Run();
  void Stop();

  CURLM* m_Multi = nullptr;
  std::mutex m_Mutex;
  std::deque<std::shared_ptr<WebTransfer>> m_Incoming;
  std::vector<std::shared_ptr<WebTransfer>> m_Discarded;
  std::vector<std::shared_ptr<WebTransfer>> m_Running;  // the transfer thread's own
  bool m_Cancelling = false;
  bool m_Stopping = false;
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  std::thread m_Thread;
#endif
};
