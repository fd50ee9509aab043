#pragma once
// One MIDI file made into a song in the data folder: read, planned (or refused with one line naming
// the reason and the bar), rendered, packed and put in place; replaces an earlier import of the same
// title.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "songimport/SongPlan.h"

namespace game::songimport {

struct ImportRequest {
    std::filesystem::path file;
    std::optional<int> track;
    std::optional<std::string> title;
    std::optional<std::string> composer;
    std::filesystem::path dataFolder;
    // Names the new song must not take (the shipped songs), compared without case.
    std::vector<std::string> takenNames;
    // Set from outside (a signal) to stop; the import then leaves nothing behind.
    const std::atomic<bool>* cancel = nullptr;
};

struct ImportResult {
    bool ok = false;
    std::string refusal;  // why not, one line (when !ok)
    int id = 0;
    std::string title, composer;
    bool replaced = false;
    SongPlan plan;
};

ImportResult ImportSong(const ImportRequest& request);

// The shipped song names of a content folder's song table.
std::vector<std::string> ShippedSongNames(const std::filesystem::path& contentFolder);

}  // namespace game::songimport
