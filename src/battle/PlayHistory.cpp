/*
 * Turns finished plays into JSON lines, appends them to one file and reads them back. Append
 * formats with ToLine and writes through a raw descriptor so that it can call fsync; Read splits
 * the file at line breaks and hands each piece to FromLine. BestAccuracyOf lays a cache over Read
 * and BestAccuracy, kept in a function-local static and checked against the file's size and time
 * on every call.
 */
#include "battle/PlayHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace game {

std::string PlayHistory::PathIn(const std::string& folder) { return (std::filesystem::path(folder) / FILE_NAME).string(); }

std::string PlayHistory::NowUtc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string PlayHistory::ToLine(const PlayHistoryEntry& e) {
    nlohmann::ordered_json j;
    j["time"] = e.time;
    j["songId"] = e.songId;
    j["song"] = e.song;
    j["passes"] = e.passes;
    j["score"] = e.score;
    j["medal"] = e.medal;
    WriteAccuracyJson(j, e.accuracy);
    j["replay"] = e.replay;
    return j.dump();
}

// Fields are stored as they are checked, so a false result can leave the entry half filled. Read
// therefore starts each line with a fresh one.
bool PlayHistory::FromLine(const std::string& line, PlayHistoryEntry& e, std::string& error) {
    // The last argument turns parser exceptions off; malformed text comes back as a discarded
    // value instead.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    auto text = [&](const char* key, std::string& to) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        to = it->get<std::string>();
        return true;
    };
    auto whole = [&](const char* key, int32_t& to) {
        auto it = j.find(key);
        // A number written as 3.0 parses as a float, so it is refused here just like a string.
        if (it == j.end() || !it->is_number_integer()) return false;
        to = it->get<int32_t>();
        return true;
    };
    if (!text("time", e.time) || !whole("songId", e.songId) || !text("song", e.song) || !whole("passes", e.passes) ||
        !whole("score", e.score) || !whole("medal", e.medal) || !text("replay", e.replay) || !ReadAccuracyJson(j, e.accuracy)) {
        error = "a field is missing or of the wrong kind";
        return false;
    }
    return true;
}

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again. A
            // short write is no failure either: the loop goes on from the bytes already done.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool PlayHistory::Append(const std::string& folder, const PlayHistoryEntry& entry, std::string& error) {
    const std::string path = PathIn(folder);
    // Read access is needed for the pread of the last byte below, and O_APPEND puts each write at
    // the file's current end.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes = ToLine(entry) + "\n";
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') bytes.insert(bytes.begin(), '\n');
    }
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The message is built before close, which could overwrite errno.
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
}

std::vector<PlayHistoryEntry> PlayHistory::Read(const std::string& folder, std::vector<std::string>& warnings) {
    std::vector<PlayHistoryEntry> entries;
    const std::string path = PathIn(folder);
    std::ifstream in(path, std::ios::binary);
    // A history that cannot be opened, such as before the first play, reads as empty and gives no
    // warning.
    if (!in) return entries;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    size_t from = 0;
    int number = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        // Missing a final line break alone does not reject a line: if its JSON is complete, the
        // entry is kept. The flag only changes the wording of the warning.
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        // Blank lines are passed over silently but still counted, so the numbers in warnings match
        // the file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        PlayHistoryEntry entry;
        std::string problem;
        if (FromLine(line, entry, problem)) {
            entries.push_back(std::move(entry));
            continue;
        }
        const std::string warning = lastLine ? path + ": the torn last line " + std::to_string(number) + " was skipped (" + problem + ")"
                                             : path + ": line " + std::to_string(number) + " was skipped (" + problem + ")";
        engine::Log::Warning(warning);
        warnings.push_back(warning);
    }
    return entries;
}

std::vector<std::pair<int32_t, double>> PlayHistory::BestAccuracy(const std::vector<PlayHistoryEntry>& entries) {
    std::map<int32_t, double> best;
    for (const PlayHistoryEntry& e : entries) {
        // emplace leaves an existing value alone, so accuracies 0.8, 0.95 and 0.9 for one song end
        // as 0.95.
        auto [it, added] = best.emplace(e.songId, e.accuracy.accuracy);
        if (!added && e.accuracy.accuracy > it->second) it->second = e.accuracy.accuracy;
    }
    return {best.begin(), best.end()};
}

std::optional<double> PlayHistory::BestAccuracyOf(const std::string& folder, int32_t songId) {
    struct Cache {
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        std::map<int32_t, double> best;
    };
    static Cache cache;
    const std::string path = PathIn(folder);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // Size and time were taken before the read. If a line is appended in between, the stored size
    // is the older one and the next call reads again. Only one folder is held at a time, so asking
    // for another replaces it.
    if (cache.path != path || cache.size != size || cache.time != time) {
        std::vector<std::string> warnings;
        const auto best = BestAccuracy(Read(folder, warnings));
        cache = Cache{path, size, time, std::map<int32_t, double>(best.begin(), best.end())};
    }
    auto it = cache.best.find(songId);
    if (it == cache.best.end()) return std::nullopt;
    return it->second;
}

}  // namespace game
