// What a download and a start cost in memory and time: a package file streamed to disk while it is
// hashed (peak memory growth of the process over the transfer), and the start-up hash check of the
// downloaded files, cold (every file read) and warm (sizes and times unchanged, nothing read).
// The file server is Python's http.server on 127.0.0.1 in its own process (so its memory is not
// counted), stopped by the benchmark and by a time limit of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "resources/FileHashMemo.h"
#include "resources/VersionContorller.h"

namespace {

namespace fs = std::filesystem;

fs::path TempDir(const char* what) {
    auto dir = fs::temp_directory_path() / (std::string("tiles-bench-") + what + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteBytes(const fs::path& path, size_t mib) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk(1u << 20, '\0');
    for (size_t m = 0; m < mib; ++m) {
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131u + m) >> 5);
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
}

// Resident and peak resident memory of this process in KiB.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// python3 -m http.server on 127.0.0.1, gone after 300 s whatever happens.
class PythonServer {
public:
    explicit PythonServer(const fs::path& root) : port_(FreePort()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string port = std::to_string(port_);
            ::execlp("timeout", "timeout", "300", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1",
                     "--directory", root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it answers.
        for (int i = 0; i < 200; ++i) {
            auto probe = engine::WebRequest::Get(base() + "/");
            probe->Send();
            while (!probe->isDone()) {
                engine::WebRequest::PollAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (probe->result() == engine::WebRequest::Result::Success) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PythonServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int port_;
    pid_t pid_ = -1;
};

void BM_DownloadToDisk(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const size_t mib = static_cast<size_t>(state.range(0));
    const fs::path dir = TempDir("download");
    WriteBytes(dir / "pack", mib);
    PythonServer server(dir);
    engine::Engine eng(std::make_unique<engine::HeadlessBackend>());
    long growth = 0;
    for (auto _ : state) {
        fs::remove(dir / "out");
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        auto task = game::VersionContorller::DownloadTask::Create(server.base() + "/pack");
        task->savePath = (dir / "out").string();
        task->Start();
        while (!task->isDone) eng.Frame();
        if (!task->error.empty()) state.SkipWithError(task->error.c_str());
        growth = std::max(growth, StatusKb("VmHWM:") - before);
    }
    state.counters["peak_growth_MB"] = static_cast<double>(growth) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(mib << 20));
    fs::remove_all(dir);
}
BENCHMARK(BM_DownloadToDisk)->Arg(64)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The start-up check's hashing of 4 downloaded files of 75 MiB (300 MiB in all).
void BM_StartHashCheck(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    const fs::path dir = TempDir("hash");
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back((dir / ("f" + std::to_string(i))).string());
        WriteBytes(files.back(), 75);
    }
    const std::string memo = (dir / game::FileHashMemo::FILE_NAME).string();
    if (warm) {
        game::FileHashMemo::Open(memo);
        game::FileHashMemo::Refresh(files);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) fs::remove(memo);
        game::FileHashMemo::Reset();
        state.ResumeTiming();
        game::FileHashMemo::Open(memo);
        game::FileHashMemo::Refresh(files);
    }
    state.counters["files_read"] = game::FileHashMemo::FilesHashed();
    game::FileHashMemo::Reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_StartHashCheck)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
