#pragma once
// Desktop stand-in for the configuration service on the phone's Android side, where a deployment
// keeps its SDK keys and switches. Here the record is one JSON object in the streaming assets,
// "settings.json" (content/StreamingAssets/settings.json in the source tree), and every setting is
// looked up by the upper-case form of its name, as the phone's service does. The file is read on first
// use and kept; Reload() reads it again.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class AndroidSettings {
public:
    static constexpr const char* FILE_NAME = "settings.json";

    // The file the record is read from: the override when one is set, else the streaming assets'.
    static std::string path();
    // False when the record cannot be read (no file, not JSON, not an object).
    static bool Available();
    // A setting's text; numbers and booleans are given as their JSON text. Empty when absent or null.
    static std::string GetString(std::string_view name);
    // A switch: true/false, or a number (non-zero is on), or the texts "true"/"false"; `def` otherwise.
    static bool GetBool(std::string_view name, bool def);
    // A number, or `def` when the setting is absent or not a number.
    static float GetFloat(std::string_view name, float def);

    static std::string UpperName(std::string_view name);

    // Reads the file again on next use.
    static void Reload();
    // Tests point the service at their own file (an empty path goes back to the streaming assets').
    static void SetPathForTests(const std::string& path);

private:
    static const nlohmann::json* Find(std::string_view name);
    static const std::optional<nlohmann::json>& Record();
};

}  // namespace engine
