#pragma once
// HTTP(S) GET requests on libcurl's multi interface, without threads. Every request in flight is
// advanced by `WebRequest::PollAll()`, which a hidden component calls once per frame from the engine's
// update step while an engine runs (code without an engine calls it itself). Completion is reported on
// the main thread: through `onComplete`, by polling `isDone()`, or by awaiting `Wait()` in a routine.
//
//   auto req = engine::WebRequest::Get("https://files.example/Android/x");
//   req->timeout = 10;
//   req->Send();
//   co_await req->Wait();
//   if (req->result() == engine::WebRequest::Result::Success) Use(req->data());
//
// Only http and https addresses are fetched (also across redirects). A status of 400 or above is a
// failure, as is a body cut short, a timeout, a stall or a body larger than `maxBytes`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError };

    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings, read when the request is sent.
    int timeout = 0;                       // seconds for the whole request; 0: no limit
    // Seconds without a single byte arriving (from sending on) after which the request fails; a slow
    // transfer that keeps arriving is never cut short by it. 0: no limit.
    int stallTimeout = 0;
    size_t maxBytes = 512u * 1024u * 1024u;  // a longer body fails the request
    std::function<void(WebRequest&)> onComplete;
    // When set, the body is handed over piece by piece as it arrives instead of being kept (text()
    // and data() stay empty); answering false fails the request with "Cannot store the response".
    std::function<bool(const char* bytes, size_t size)> onData;

    // Starts the request (later calls do nothing). A request that cannot start (an address that is
    // not http or https, for one) still completes in the next poll, with its error.
    void Send();
    // Stops a request in flight; it completes at once as a connection error "Request aborted".
    void Abort();

    const std::string& url() const { return url_; }
    bool isSent() const { return sent_; }
    bool isDone() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    // Empty on success; curl's description of a transport failure, or the server's status line.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    // 0..1 of the announced body size (0 while the size is unknown), 1 once done.
    float downloadProgress() const;
    uint64_t downloadedBytes() const { return received_; }
    const std::string& text() const { return body_; }
    const std::string& data() const { return body_; }

    // Resumes the awaiting routine in the first routine step after the request completed.
    WaitCondition Wait();

    // Advances every request in flight and completes those that finished. Called once per frame.
    static void PollAll();
    // Requests sent and not yet completed.
    static size_t ActiveCount();
    // Aborts every request in flight (shutting down, or a test leaving its engine).
    static void AbortAll();
    // True when the address is an http or https URL with a host part.
    static bool IsHttpUrl(const std::string& url);

private:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    friend struct WebRequestMulti;
    static size_t OnBody(char* ptr, size_t size, size_t count, void* self);
    static size_t OnHeader(char* ptr, size_t size, size_t count, void* self);
    void Finish(Result result, std::string error);

    std::string url_;
    void* easy_ = nullptr;  // CURL*
    bool sent_ = false;
    bool tooLarge_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    std::string statusLine_;
    long responseCode_ = 0;
    int64_t expectedBytes_ = -1;
    std::string body_;
    uint64_t received_ = 0;
    bool storeFailed_ = false;
    std::chrono::steady_clock::time_point lastArrival_;
    char errorBuffer_[256] = {};
};

}  // namespace engine
