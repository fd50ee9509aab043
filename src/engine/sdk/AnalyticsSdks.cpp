/*
 * Records analytics events as JSON lines in two local files, one for each SDK class. Each class is
 * a static front over one state object holding its switches and its file. An event passes the
 * class's gate, is logged if asked, and then goes to AnalyticsEventFile::Append, which builds the
 * line, renames a full file and writes. The usage side needs Init, then StartSession, before
 * LogEvent records; the attribution side needs only Start with both keys.
 */
#include "engine/sdk/AnalyticsSdks.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"
#include "engine/system/Paths.h"

namespace engine {

namespace {

// This is wall-clock time, so after a change of the system clock a later line may carry an earlier
// time.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct AttributionState {
    bool debug = false;
    bool started = false;
    AnalyticsEventFile file{AttributionSdk::FILE_NAME};
};

struct UsageState {
    bool log = false;
    bool initialised = false;
    bool collecting = false;
    AnalyticsEventFile file{UsageAnalyticsSdk::FILE_NAME};
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed state.
AttributionState& A() {
    static AttributionState s;
    return s;
}

UsageState& U() {
    static UsageState s;
    return s;
}

}  // namespace

std::string AnalyticsEventFile::path() const { return Paths::persistentDataPath() + "/" + fileName_; }

void AnalyticsEventFile::Append(const std::string& eventId, const AnalyticsParams& params) {
    // The ordered type writes the keys in the order they are set here: event, params, time.
    nlohmann::ordered_json line;
    line["event"] = eventId;
    // Made an object before the loop, so an event without parameters is written with {} and not
    // null.
    line["params"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) line["params"][key] = value;
    line["time"] = NowMs();
    // Texts that are not UTF-8 are written with replacement characters rather than refused.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    Paths::EnsurePersistentDataPath();
    std::error_code ec;
    // A missing file sets the error code, which skips the rename; the append below then creates
    // it.
    const std::uintmax_t size = std::filesystem::file_size(path(), ec);
    // The 1 is the newline. With a limit of 100 and a file of 90 bytes, a text of 9 still fits,
    // while one of 10 renames the file first. An empty file is never renamed, so a single line
    // longer than the limit is still written.
    if (!ec && size > 0 && size + text.size() + 1 > maxBytes_) std::filesystem::rename(path(), olderPath(), ec);
    std::ofstream out(path(), std::ios::binary | std::ios::app);
    if (out) out << text << '\n';
    // The stream is tested again after the write, so a failed open and a failed write end in the
    // same warning.
    if (!out && !warned_) {
        warned_ = true;
        Log::Warning("analytics: cannot write " + path());
    }
}

bool AttributionSdk::IsPresent() { return AndroidSettings::GetBool("ATTRIBUTION_SDK_ENABLED", false); }
void AttributionSdk::SetDebugLog(bool on) { A().debug = on; }

void AttributionSdk::Start(const std::string& devKey, const std::string& appId) {
    // A later call decides afresh: an empty key or id stops recording again.
    A().started = !devKey.empty() && !appId.empty();
    if (A().debug) Log::Info("attribution: started for " + appId);
}

bool AttributionSdk::started() { return A().started; }

void AttributionSdk::TrackLaunch() {
    if (A().started) A().file.Append("launch", {});
}

void AttributionSdk::TrackEvent(const std::string& eventId, const AnalyticsParams& params) {
    if (!A().started) return;
    if (A().debug) Log::Info("attribution: " + eventId);
    A().file.Append(eventId, params);
}

std::string AttributionSdk::filePath() { return A().file.path(); }

// Clears the switches and the warning flag only; lines already written stay on disk.
void AttributionSdk::ResetForTests() {
    A().debug = false;
    A().started = false;
    A().file.ResetForTests();
}

bool UsageAnalyticsSdk::IsPresent() { return AndroidSettings::GetBool("USAGE_SDK_ENABLED", false); }
void UsageAnalyticsSdk::SetLogEnabled(bool on) { U().log = on; }

void UsageAnalyticsSdk::Init(const std::string& appKey) {
    U().initialised = !appKey.empty();
    if (U().log) Log::Info("usage analytics: initialised");
}

bool UsageAnalyticsSdk::initialised() { return U().initialised; }

void UsageAnalyticsSdk::StartSession() {
    // A session asked for before Init is ignored, not remembered, so the caller must ask again
    // afterwards.
    if (U().initialised) U().collecting = true;
}

bool UsageAnalyticsSdk::collecting() { return U().collecting; }

void UsageAnalyticsSdk::LogEvent(const std::string& eventId, const AnalyticsParams& params) {
    // Testing this flag alone is enough, as only StartSession sets it, and only after a successful
    // Init.
    if (!U().collecting) return;
    if (U().log) Log::Info("usage analytics: " + eventId);
    U().file.Append(eventId, params);
}

std::string UsageAnalyticsSdk::filePath() { return U().file.path(); }

void UsageAnalyticsSdk::ResetForTests() {
    U().log = false;
    U().initialised = false;
    U().collecting = false;
    U().file.ResetForTests();
}

}  // namespace engine
