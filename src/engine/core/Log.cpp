/*
 * Passes each written line to the live captures first and then, if the switches and the level
 * allow it, to a coloured spdlog logger on stderr. All of it shares one state object, whose mutex
 * is held for the whole of a write, so lines from several threads come out one after another.
 * Captures add and remove themselves under that same mutex and guard their own entries with a
 * second one.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// The mutex guards the capture list and the creation of the logger. The switches are atomic, so
// the setters change them without taking it.
struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::atomic<bool> enabled{true};
    std::atomic<bool> console{true};
    std::atomic<int> consoleLevel{0};
    std::shared_ptr<spdlog::logger> logger;

    // Creates the logger on first use and must be called with the mutex held. spdlog refuses a
    // second logger of the same name, so this may happen only once.
    spdlog::logger& Logger() {
        if (!logger) {
            // Log lines go to stderr so tools that print JSON on stdout stay parseable.
            logger = spdlog::stderr_color_mt("tiles");
            logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        }
        return *logger;
    }
};

LogState& State() {
    // Built on the first call, so logging also works while other static objects are being
    // initialised.
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only for a value outside the enum.
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Comes before the switches are checked, so captures get lines that the console drops. The
        // lock also makes a capture's destructor wait until delivery is over.
        for (auto* capture : s.captures) capture->Add(level, text);
        // Levels compare by enum order: with the console level at Warning (1), Info (0) is dropped
        // and Error (2) is printed.
        if (!s.enabled || !s.console || static_cast<int>(level) < s.consoleLevel) return;
        auto& logger = s.Logger();
        switch (level) {
            case LogLevel::Info: logger.info("{}", text); break;
            case LogLevel::Warning: logger.warn("{}", text); break;
            case LogLevel::Error: logger.error("{}", text); break;
        }
    }
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }
void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = static_cast<int>(level); }
void Log::SetConsoleOutput(bool on) { State().console = on; }

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Removes by address, so captures may end in any order.
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while new lines arrive.
    return entries_;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

bool LogCapture::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(part) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
