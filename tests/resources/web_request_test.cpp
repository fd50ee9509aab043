// engine::WebRequest against the local server: bodies, status failures, timeouts, refused addresses,
// size limits, and completion through callbacks and awaiting routines, all advanced by the frame.
#include "engine/net/WebRequest.h"
#include "resources/DownloadFixture.h"
#include "resources/RoutineHost.h"

using engine::WebRequest;

// Builds on DownloadTest for its server, its folders and the helpers that run frames.
class WebRequestTest : public DownloadTest {
protected:
    // Sets the timeout before sending and returns the request for polling. Tests that need
    // onComplete or maxBytes build their request by hand, since those too are set before Send.
    std::shared_ptr<WebRequest> Send(const std::string& url, int timeout = 5) {
        auto r = WebRequest::Get(url);
        r->timeout = timeout;
        r->Send();
        return r;
    }
};

TEST_F(WebRequestTest, BodyArrivesThroughTheFrameAndItsCallback) {
    // The explicit length 3 keeps the zero byte, at which a plain C string would end. The body is
    // 3 + 70000 bytes and must arrive unchanged.
    restest::WriteFile(server / "dir/file.bin", std::string("a\0b", 3) + std::string(70000, 'z'));
    StartServer();
    auto r = WebRequest::Get(http->base() + "/dir/file.bin");
    int calls = 0;
    r->onComplete = [&](WebRequest& done) {
        ++calls;
        EXPECT_EQ(&done, r.get());
    };
    r->Send();
    r->Send();  // once only
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }, 10));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_TRUE(r->error().empty());
    EXPECT_EQ(r->data(), std::string("a\0b", 3) + std::string(70000, 'z'));
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(http->CountOf("/dir/file.bin"), 1);
    // A finished request leaves the active list even while the test still holds it.
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(WebRequestTest, StatusErrorsAndTransportFailuresAreFailures) {
    StartServer();
    http->SetFault("/boom", restest::LocalHttpServer::Fault::ServerError);
    restest::WriteFile(server / "big", std::string(5000, 'b'));
    auto missing = Send(http->base() + "/missing");
    auto boom = Send(http->base() + "/boom");
    auto big = WebRequest::Get(http->base() + "/big");
    big->maxBytes = 1000;
    big->Send();
    ASSERT_TRUE(RunUntil([&] { return missing->isDone() && boom->isDone() && big->isDone(); }, 10));
    // A status error is a ProtocolError, because the server did answer. A body over the limit or a
    // refused connection is a ConnectionError.
    EXPECT_EQ(missing->result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(boom->result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(boom->error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(big->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(big->error(), "Response larger than 1000 bytes");
    EXPECT_LE(big->downloadedBytes(), 1000u);

    http->Stop();
    auto refused = Send(http->base() + "/x");
    ASSERT_TRUE(RunUntil([&] { return refused->isDone(); }, 10));
    EXPECT_EQ(refused->result(), WebRequest::Result::ConnectionError);
    // The wording of a refused connection isn't fixed here, only that there is one.
    EXPECT_FALSE(refused->error().empty());
}

TEST_F(WebRequestTest, SilentServerTimesOut) {
    StartServer();
    http->SetFault("/slow", restest::LocalHttpServer::Fault::NoAnswer);
    auto r = Send(http->base() + "/slow", 1);
    // Started after Send, so slightly less than the full second may be measured; hence the lower
    // bound of 0.9. The upper bound of 4 would catch the helper's default of 5 being used.
    auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }, 10));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 4.0);
}

TEST_F(WebRequestTest, OnlyHttpAddressesAreFetchedAndFailLikeOthers) {
    // Covers other schemes, a bare path, an empty string and an address without a host. All must
    // fail with the same prefix followed by the address as given.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "/Android/x", "", "http://", "gopher://127.0.0.1"}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        bool called = false;
        r->onComplete = [&](WebRequest&) { called = true; };
        r->Send();
        EXPECT_FALSE(r->isDone());  // reported from the frame, never from inside Send
        Frames(2);
        EXPECT_TRUE(called);
        EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
        EXPECT_EQ(r->error(), std::string("Unsupported URL: ") + url);
    }
    EXPECT_TRUE(WebRequest::IsHttpUrl("HTTPS://host/x"));
    EXPECT_FALSE(WebRequest::IsHttpUrl("https:///x"));
}

TEST_F(WebRequestTest, RoutineAwaitsAndAbortEndsARequest) {
    restest::WriteFile(server / "a", "alpha");
    StartServer();
    http->SetFault("/hang", restest::LocalHttpServer::Fault::NoAnswer);
    std::string got;
    bool finished = false;
    // The lambda needs a name: a coroutine reaches its captures through the closure object, which
    // therefore has to outlive the routine.
    auto routine = [&]() -> engine::Routine {
        // Held in the coroutine's own frame, so the request stays alive while the routine is
        // suspended.
        auto r = WebRequest::Get(http->base() + "/a");
        r->Send();
        co_await r->Wait();
        got = r->text();
        finished = true;
    };
    ASSERT_TRUE(game::RoutineHost::Start(routine()));
    ASSERT_TRUE(RunUntil([&] { return finished; }, 10));
    EXPECT_EQ(got, "alpha");

    // Sent with timeout 0 and still pending after three frames. Abort then ends it within the
    // call, with no further frame needed.
    auto hang = Send(http->base() + "/hang", 0);
    Frames(3);
    EXPECT_FALSE(hang->isDone());
    hang->Abort();
    EXPECT_TRUE(hang->isDone());
    EXPECT_EQ(hang->error(), "Request aborted");
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);

    auto a = Send(http->base() + "/hang", 0);
    auto b = Send("ftp://127.0.0.1/x");
    // The refused address counts as active too, because its failure is reported only by a later
    // frame. AbortAll has to end both kinds.
    EXPECT_EQ(WebRequest::ActiveCount(), 2u);
    WebRequest::AbortAll();
    EXPECT_TRUE(a->isDone() && b->isDone());
    EXPECT_EQ(a->error(), "Request aborted");
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}
