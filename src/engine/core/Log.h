#pragma once
// The engine's log. Game code writes information, warnings and errors here with the game's fixed
// texts; spdlog prints them, and tests install a LogCapture to assert the exact texts written.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // The root can switch the engine's log output off; captures still see every line so tests do not
    // depend on that switch.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Prints nothing below this level (captures are unaffected). Tests lower the noise with it.
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleOutput(bool on);
};

// Collects every line written while it is alive (nested captures all receive the lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    bool Contains(LogLevel level, std::string_view text) const;   // exact text
    bool ContainsSubstring(std::string_view part) const;          // any level
    size_t Count(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
