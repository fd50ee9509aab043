/*
 * A background thread accepts loopback connections one by one and answers with a file from the
 * root folder or with the fault set for the path. The constructor binds the port and starts the
 * thread, so ok() has to hold before port() or base() is used. For a request, Serve logs the path,
 * picks the fault, reads the file and then replies. The fault table and the request log are shared
 * with the test thread under one mutex, while the stop flag and the connection count are atomic.
 */
#pragma once
// A tiny HTTP/1.1 file server on 127.0.0.1 for the download tests: serves a folder, records every
// path asked for, and can be told to misbehave for one path (404, 500, a body cut short, damaged
// bytes, no answer, a body trickled out in small pieces). It answers one request per connection on its own thread, and stops by itself
// after `maxSeconds` or `maxRequests`, whichever comes first, or when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace restest {

class LocalHttpServer {
public:
    // ServerError and NoAnswer work for a path with no file behind it; Truncate, Corrupt and
    // Trickle need the file and otherwise end in a 404.
    enum class Fault { NotFound, ServerError, Truncate, Corrupt, NoAnswer, Trickle };

    // Trickle: the body goes out in `trickleParts` pieces, `trickleGapMs` apart.
    int trickleParts = 16;
    // The server thread reads both values without the lock, so set them before sending the request
    // they are meant for.
    int trickleGapMs = 150;

    explicit LocalHttpServer(std::filesystem::path root, double maxSeconds = 60, int maxRequests = 400)
        : root_(std::move(root)), maxRequests_(maxRequests) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(maxSeconds * 1000));
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Bound to loopback, so other machines cannot connect.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // a free port
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0) {
            ::close(listen_);
            // A failed start leaves port_ at 0, so ok() is false, and no thread exists for Stop to
            // join.
            listen_ = -1;
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        // Port 0 made the system choose, so the real number has to be read back from the socket.
        port_ = ntohs(addr.sin_port);
        // Started last, because Loop reads the socket and the deadline set above.
        thread_ = std::thread([this] { Loop(); });
    }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // `times` < 0: every request for `path`; otherwise the next `times` requests.
    void SetFault(const std::string& path, Fault fault, int times = -1) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces an earlier rule for the path along with what was left of its count. With times
        // 0 the rule is stored but does not fire.
        faults_[path] = {fault, times};
    }
    void ClearFaults() {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.clear();
    }
    // Returns a copy, so the caller can walk it while the server keeps logging.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int CountOf(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        // Compares the whole request path, so a query string would make it a different one.
        for (auto& r : requests_) n += r == path;
        return n;
    }
    void ClearRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }

    // Closes the port: later connections are refused.
    void Stop() {
        stop_ = true;
        // Joining comes before closing, since the loop still polls the socket until it sees the
        // flag. The wait lasts as long as the reply in progress.
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
        // Makes a second Stop harmless, such as the destructor's after an explicit one.
        listen_ = -1;
    }

private:
    struct FaultRule {
        Fault fault;
        int times;
    };

    bool Expired() const { return stop_ || std::chrono::steady_clock::now() > deadline_ || served_ >= maxRequests_; }

    void Loop() {
        while (!Expired()) {
            pollfd p{listen_, POLLIN, 0};
            // Waits at most 20 ms, so the loop gets back to Expired() even when nobody connects;
            // accept alone would block.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // Counts connections, including those that close before sending a full request.
            ++served_;
            Serve(fd);
            ::close(fd);
        }
    }

    static void SendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a signal that would end the test
            // process.
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    void Serve(int fd) {
        std::string request;
        char buf[2048];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The headers may arrive in pieces and end at the blank line. After two seconds the code
        // goes on with whatever has come.
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        size_t sp1 = request.find(' ');
        // Takes what lies between the first two spaces: "GET /a/b HTTP/1.1" gives "/a/b".
        size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
        if (sp2 == std::string::npos) return;
        std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        std::optional<Fault> fault;
        {
            // The lock ends before the file is read and the reply sent, so a slow answer does not
            // block a test that asks for the log.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            auto it = faults_.find(path);
            if (it != faults_.end() && it->second.times != 0) {
                fault = it->second.fault;
                // With times 2 the count goes 2, 1, 0, and the third request is answered normally.
                if (it->second.times > 0) --it->second.times;
            }
        }
        std::string body;
        bool found = false;
        // A path with ".." is not looked up at all and ends as a 404.
        if (path.find("..") == std::string::npos) {
            // The leading slash is dropped because joining an absolute path would discard root_.
            std::ifstream in(root_ / path.substr(1), std::ios::binary);
            // A folder can sometimes be opened as a stream, so the kind is checked as well.
            if (in && std::filesystem::is_regular_file(root_ / path.substr(1))) {
                body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                found = true;
            }
        }
        // The announced length is separate from the content, which lets Truncate promise more than
        // it sends.
        auto reply = [&](const std::string& status, const std::string& content, size_t announced) {
            SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(announced) +
                            "\r\nConnection: close\r\n\r\n" + content);
        };
        if (fault == Fault::NoAnswer) {
            // Holds the connection without a word until the client gives up or the server stops.
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!Expired() && std::chrono::steady_clock::now() < end) {
                pollfd p{fd, POLLIN, 0};
                // A result of 0 or less from recv means the client has gone; further bytes from it
                // are read and ignored.
                if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
            }
            return;
        }
        if (fault == Fault::Trickle && found) {
            SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
            const size_t parts = static_cast<size_t>(std::max(trickleParts, 1));
            // Rounds up so that the pieces cover the body: 40000 bytes in 16 parts give 2500 each,
            // and 20 bytes give pieces of 2, so just 10 go out.
            const size_t piece = (body.size() + parts - 1) / parts;
            // Checking Expired() between pieces keeps Stop from waiting for the whole trickle.
            for (size_t at = 0; at < body.size() && !Expired(); at += piece) {
                std::this_thread::sleep_for(std::chrono::milliseconds(trickleGapMs));
                SendAll(fd, body.substr(at, piece));
            }
            return;
        }
        if (fault == Fault::ServerError) return reply("500 Internal Server Error", "oops", 4);
        if (!found || fault == Fault::NotFound) return reply("404 Not Found", "not found", 9);
        // For a body of 40000 bytes, 20000 go out under a Content-Length of 40000, and then the
        // connection closes.
        if (fault == Fault::Truncate) return reply("200 OK", body.substr(0, body.size() / 2), body.size());
        // XOR with a non-zero value is sure to change the byte while the length stays right, so
        // the damage shows only in the content.
        if (fault == Fault::Corrupt && !body.empty()) body[0] = static_cast<char>(body[0] ^ 0x5a);
        reply("200 OK", body, body.size());
    }

    std::filesystem::path root_;
    int maxRequests_;
    std::chrono::steady_clock::time_point deadline_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::map<std::string, FaultRule> faults_;
};

}  // namespace restest
