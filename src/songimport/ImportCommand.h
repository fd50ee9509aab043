#pragma once
// `tiles import FILE.mid [--track N] [--title T] [--composer C] [--data-dir DIR] [--content-dir DIR]`:
// makes a player's MIDI file a song in the data folder; says which track became the melody, or why the
// file was refused (one line, exit 1).
#include <ostream>
#include <string>
#include <vector>

namespace game {

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace game
