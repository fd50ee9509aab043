/*
 * Runs HTTP and HTTPS downloads without blocking, all on one curl multi handle. Send() attaches a
 * request to it, and PollAll(), called each frame by a pump component, moves the data, picks out
 * finished and stalled requests and reports them through Finish(). The active list shares
 * ownership of each request, because curl holds raw pointers to it until it is detached. Requests
 * leave the lists before their callbacks run, so a callback may send or abort others. Nothing here
 * locks, so all calls belong on one thread.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
namespace {

// Drives the requests from the engine's update step, so their callbacks run where game code runs.
class WebRequestPump : public Component {
protected:
    void Update() override { WebRequest::PollAll(); }
};

// Only `text` is lowered, so `prefix` must be given in lower case. The cast is needed because
// std::tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::string TrimLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

// The one multi handle of the process and the requests it carries.
struct WebRequestMulti {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active;        // attached to `multi`
    // Send() puts failures here instead of reporting them, so onComplete does not run inside
    // Send().
    std::vector<std::shared_ptr<WebRequest>> failedToStart;  // complete in the next poll
    Ref<Component> pump;

    static WebRequestMulti& Instance() {
        static WebRequestMulti instance;
        return instance;
    }
    WebRequestMulti() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~WebRequestMulti() {
        // Handles must leave the multi handle before clearing the lists, which may destroy the
        // last reference to a request and with it the easy handle. The multi handle goes last. No
        // callbacks run for requests dropped this way.
        for (auto& r : active)
            if (r->easy_) curl_multi_remove_handle(multi, r->easy_);
        active.clear();
        failedToStart.clear();
        curl_multi_cleanup(multi);
    }
    void EnsurePump() {
        // Without an engine no pump is made, and requests advance only when PollAll() is called
        // directly. The next Send() tries again.
        if (!Engine::Current() || pump) return;
        GameObject* go = GameObject::Create("[WebRequests]");
        go->DontDestroyOnLoad();
        pump = Ref<Component>(go->AddComponent<WebRequestPump>());
    }
    // Does nothing for a request that is not active. Erasing may drop the last reference, so
    // callers hold their own shared_ptr if they use the request afterwards.
    void Detach(WebRequest* r) {
        auto it = std::find_if(active.begin(), active.end(), [r](const auto& p) { return p.get() == r; });
        if (it == active.end()) return;
        curl_multi_remove_handle(multi, r->easy_);
        active.erase(it);
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest() {
    // The easy handle lives as long as the request, not just the transfer, which lets PollAll()
    // query it after detaching.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

bool WebRequest::IsHttpUrl(const std::string& url) {
    size_t scheme = 0;
    if (StartsWithNoCase(url, "http://")) scheme = 7;
    else if (StartsWithNoCase(url, "https://")) scheme = 8;
    else return false;
    return url.size() > scheme && url[scheme] != '/' && url[scheme] != '?' && url[scheme] != '#';
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    // The length is unknown until headers arrive, and some responses never give one; progress then
    // stays at 0 until it jumps to 1 at the end. With 512 of 2048 bytes it is 0.25.
    if (expectedBytes_ <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(received_) / static_cast<double>(expectedBytes_)));
}

size_t WebRequest::OnBody(char* ptr, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t n = size * count;
    r->lastArrival_ = std::chrono::steady_clock::now();
    // Checked before storing, so a chunk that crosses the limit is dropped whole: with maxBytes
    // 1000 and 900 received, 200 more stop the transfer, while 100 more still fit.
    if (r->received_ + n > r->maxBytes) {
        r->tooLarge_ = true;
        return 0;  // curl stops the transfer with a write error
    }
    // With onData set the chunks go only there and body_ stays empty. Refusing a chunk ends the
    // transfer with the same curl error as the size limit, so the two flags tell PollAll() which
    // it was.
    if (r->onData) {
        if (!r->onData(ptr, n)) {
            r->storeFailed_ = true;
            return 0;
        }
    } else {
        r->body_.append(ptr, n);
    }
    r->received_ += n;
    return n;
}

size_t WebRequest::OnHeader(char* ptr, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t n = size * count;
    r->lastArrival_ = std::chrono::steady_clock::now();
    // curl passes one header line without a terminating zero, so the length must be given.
    std::string line(ptr, n);
    // After a redirect the last status line is the one that counts.
    if (line.rfind("HTTP/", 0) == 0) r->statusLine_ = TrimLine(line);
    return n;
}

void WebRequest::Send() {
    // A request can be sent once; this holds after a failed start too.
    if (sent_) return;
    sent_ = true;
    auto& m = WebRequestMulti::Instance();
    m.EnsurePump();
    auto self = shared_from_this();
    if (!IsHttpUrl(url_)) {
        // Kept in error_ until PollAll() passes it on to Finish().
        error_ = "Unsupported URL: " + url_;
        m.failedToStart.push_back(self);
        return;
    }
    CURL* easy = curl_easy_init();
    easy_ = easy;
    if (!easy) {
        error_ = "Cannot create request";
        m.failedToStart.push_back(self);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals for its timeouts, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Redirects are limited as well, so a server cannot lead the request to another scheme such as
    // file.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // Limits the whole transfer, however steadily data arrives; stallTimeout limits the silence
    // between arrivals. Zero or less leaves curl without a total limit.
    if (timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout) * 1000L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "tiles/1.0");
    // curl writes here during the transfer, so the buffer has to live as long as the handle; as a
    // member it does.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (curl_multi_add_handle(m.multi, easy) != CURLM_OK) {
        error_ = "Cannot start request";
        m.failedToStart.push_back(self);
        return;
    }
    // Starts the stall clock now, so waiting for the first header counts as silence too.
    lastArrival_ = std::chrono::steady_clock::now();
    m.active.push_back(self);
}

void WebRequest::Abort() {
    if (isDone()) return;
    auto self = shared_from_this();  // keeps this alive while it leaves the lists
    auto& m = WebRequestMulti::Instance();
    m.Detach(this);
    auto& f = m.failedToStart;
    f.erase(std::remove(f.begin(), f.end(), self), f.end());
    // onComplete runs inside Abort(), before it returns.
    Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Finish(Result result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    if (onComplete) {
        // Moved out before the call, so it runs once and the callback may set a new onComplete
        // without destroying the function being executed. The outcome is stored first, ready for
        // it to read.
        auto callback = std::move(onComplete);
        onComplete = nullptr;
        callback(*this);
    }
}

WaitCondition WebRequest::Wait() {
    auto self = shared_from_this();
    // The condition holds a reference, so the request outlives a caller that drops its own. It
    // only watches: PollAll() must keep running.
    return WaitUntil([self] { return self->isDone(); });
}

size_t WebRequest::ActiveCount() {
    auto& m = WebRequestMulti::Instance();
    return m.active.size() + m.failedToStart.size();
}

void WebRequest::AbortAll() {
    auto& m = WebRequestMulti::Instance();
    // A copy, because each Abort() removes from the lists. Requests sent by the callbacks are not
    // in it and go on.
    auto all = m.active;
    all.insert(all.end(), m.failedToStart.begin(), m.failedToStart.end());
    for (auto& r : all) r->Abort();
}

void WebRequest::PollAll() {
    auto& m = WebRequestMulti::Instance();
    // Callbacks may send new requests, so the lists are taken out before anything is reported.
    auto failed = std::move(m.failedToStart);
    m.failedToStart.clear();
    for (auto& r : failed) r->Finish(Result::ConnectionError, r->error_);
    if (m.active.empty()) return;

    int running = 0;
    // Does what is possible without waiting; OnHeader and OnBody are called from in here.
    curl_multi_perform(m.multi, &running);
    struct Done {
        std::shared_ptr<WebRequest> request;
        CURLcode code;
    };
    // Results are copied out first, because removing a handle invalidates the message curl
    // returned for it.
    std::vector<Done> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(m.active.begin(), m.active.end(),
                               [&](const auto& r) { return r->easy_ == msg->easy_handle; });
        if (it == m.active.end()) continue;
        done.push_back({*it, msg->data.result});
    }
    for (auto& d : done) m.Detach(d.request.get());
    // After the transfer step, so bytes that waited in the socket while no frame ran still count.
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<WebRequest>> stalled;
    for (auto& r : m.active) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            r->expectedBytes_ = length;
        // Silence must exceed the limit, and 0 turns the check off. Detaching waits until after
        // the loop, since it would erase from the list being walked.
        if (r->stallTimeout > 0 && now - r->lastArrival_ > std::chrono::seconds(r->stallTimeout)) stalled.push_back(r);
    }
    for (auto& r : stalled) m.Detach(r.get());
    for (auto& d : done) {
        WebRequest& r = *d.request;
        curl_easy_getinfo(static_cast<CURL*>(r.easy_), CURLINFO_RESPONSE_CODE, &r.responseCode_);
        if (d.code == CURLE_OK) {
            // curl counts a 404 as a completed transfer, so HTTP errors are sorted out here. Their
            // body has been delivered like any other.
            if (r.responseCode_ >= 400) {
                // Without a status line the text is built from the code, as in "HTTP 404".
                std::string status = r.statusLine_.empty() ? "HTTP " + std::to_string(r.responseCode_) : r.statusLine_;
                r.Finish(Result::ProtocolError, status);
            } else {
                r.Finish(Result::Success, {});
            }
        } else if (d.code == CURLE_WRITE_ERROR && r.tooLarge_) {
            r.Finish(Result::ConnectionError, "Response larger than " + std::to_string(r.maxBytes) + " bytes");
        } else if (d.code == CURLE_WRITE_ERROR && r.storeFailed_) {
            r.Finish(Result::ConnectionError, "Cannot store the response");
        } else {
            // The buffer holds curl's detailed message when there is one; otherwise the general
            // text for the code is used.
            std::string text = r.errorBuffer_[0] ? std::string(r.errorBuffer_) : curl_easy_strerror(d.code);
            r.Finish(Result::ConnectionError, TrimLine(text));
        }
    }
    for (auto& r : stalled)
        r->Finish(Result::ConnectionError, "No data received for " + std::to_string(r->stallTimeout) + " seconds");
}

}  // namespace engine
