#pragma once
// Desktop stand-ins for the two analytics SDKs the game's analytics bridge supports: an attribution
// tracker and a usage-analytics collector. Neither sends anything anywhere; each appends the events it
// is given to a JSON-lines file in the persistent folder, one object per line:
//   {"event":"Enter_Level_All_3","params":{"from":"MainList"},"time":1767052800123}
// ("time" is milliseconds since 1970). That keeps what the game reports visible and testable.
//
// Whether a stand-in is part of this deployment is its switch in engine::AndroidSettings
// ("ATTRIBUTION_SDK_ENABLED", "USAGE_SDK_ENABLED"; absent means not present). Like the phone SDKs,
// neither records anything before it has been given its keys: the attribution tracker after Start, the
// usage collector after Init and StartSession.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Event parameters: text to text, in the order they were added.
using AnalyticsParams = nlohmann::ordered_map<std::string, std::string>;

// Appends one event line to a file of the persistent folder; a failed write is logged once per sink
// and otherwise ignored (analytics must never disturb the game). A file that would grow past
// `maxBytes` (10 MiB) is first renamed to its name with ".1" (replacing the older one there), so each
// sink keeps at most its current file and one older file.
class AnalyticsEventFile {
public:
    static constexpr std::uintmax_t MAX_FILE_BYTES = 10u << 20;

    explicit AnalyticsEventFile(std::string fileName, std::uintmax_t maxBytes = MAX_FILE_BYTES)
        : fileName_(std::move(fileName)), maxBytes_(maxBytes) {}
    std::string path() const;
    std::string olderPath() const { return path() + ".1"; }
    void Append(const std::string& eventId, const AnalyticsParams& params);
    void ResetForTests() { warned_ = false; }

private:
    std::string fileName_;
    std::uintmax_t maxBytes_;
    bool warned_ = false;
};

class AttributionSdk {
public:
    static constexpr const char* FILE_NAME = "analytics_attribution.jsonl";

    // Part of this deployment (the settings switch "ATTRIBUTION_SDK_ENABLED").
    static bool IsPresent();
    static void SetDebugLog(bool on);
    static void Start(const std::string& devKey, const std::string& appId);
    static bool started();
    // The phone build reports the launch itself on one platform only; here it is a line in the file.
    static void TrackLaunch();
    static void TrackEvent(const std::string& eventId, const AnalyticsParams& params);
    static std::string filePath();
    static void ResetForTests();
};

class UsageAnalyticsSdk {
public:
    static constexpr const char* FILE_NAME = "analytics_usage.jsonl";

    // Part of this deployment (the settings switch "USAGE_SDK_ENABLED").
    static bool IsPresent();
    static void SetLogEnabled(bool on);
    static void Init(const std::string& appKey);
    static bool initialised();
    // Starts collecting; events before this are dropped, as the phone SDK drops them.
    static void StartSession();
    static bool collecting();
    static void LogEvent(const std::string& eventId, const AnalyticsParams& params);
    static std::string filePath();
    static void ResetForTests();
};

}  // namespace engine
