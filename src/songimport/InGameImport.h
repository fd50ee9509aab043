#pragma once
// The player's own songs inside the game: a MIDI file dropped onto the window is imported while the
// song list is shown (off the frame loop, so the window stays alive), the list then shows it or a
// window says why it was refused; and a song removed from the list takes its package, its row and its
// records with it.
#include <deque>
#include <future>
#include <string>

#include "songimport/SongImporter.h"

namespace game::songimport {

class InGameImport {
public:
    static InGameImport& Instance();

    // Each frame, from the root: takes dropped files, starts the next import, finishes a done one.
    void Update();
    bool Busy() const { return running_.valid(); }
    // Files waiting for the song list (a drop during a battle is imported after it).
    size_t Waiting() const { return waiting_.size(); }

    // Removes song `id` (one of the player's own) with its package, row and records.
    static bool RemoveSong(int id);

private:
    void Finish(const ImportResult& result);
    std::deque<std::string> waiting_;
    std::future<ImportResult> running_;
};

}  // namespace game::songimport
