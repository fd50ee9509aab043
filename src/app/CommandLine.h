#pragma once
// The `tiles` command line: options for the game itself and the author tools' subcommands.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<int> frames;
    std::optional<uint32_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> screenshot;
    bool gallery = false;
    bool fullscreen = false;
    bool offline = false;
    bool check = false;  // verify the installed content and exit
    // Print the frame statistics as one JSON line at exit.
    bool stats = false;
    // The window's size in points (--window-size WxH).
    std::optional<std::pair<int, int>> windowSize;
    // A subcommand ("chart", "table-check") with its own arguments.
    std::string subcommand;
    std::vector<std::string> subArgs;
    std::string error;  // set when the line could not be understood
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// Reads "WIDTHxHEIGHT" (at least 90x160, at most 16384 each); false when the text is not one.
bool ParseWindowSize(const std::string& text, std::pair<int, int>& size);
std::string HelpText();

}  // namespace game
