#pragma once
#include <string>

namespace engine {

// Small stored settings (the quality level, switches), kept as JSON in the persistent folder in
// "preferences.json". Written on Save() and when the game quits. A damaged file is logged, renamed to
// "preferences.json.damaged" beside it, and the defaults apply.
class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
    // Forgets what was read, so the next access reads the file of the current persistent folder.
    static void Reload();
    // Counts Reload calls: settings cached elsewhere read again when it changes.
    static unsigned generation();
};

// Writes `bytes` to `path` through a temporary file in the same folder that is flushed and renamed
// into place, then flushes the folder: a crash leaves either the old file or the new one, never half.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace engine
