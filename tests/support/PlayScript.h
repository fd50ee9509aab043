#pragma once
// Scripts of presses for `tiles play` made by tests.
#include <algorithm>
#include <vector>

#include "game/PlayCommand.h"

namespace game::testplayer {

// In the order the battle plays them: by pass, then by moment on the music; a release and a press at
// the same moment release first.
inline void InPlayOrder(std::vector<PlayScriptEntry>& script) {
    std::stable_sort(script.begin(), script.end(), [](const PlayScriptEntry& a, const PlayScriptEntry& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.ms != b.ms) return a.ms < b.ms;
        return !a.down && b.down;
    });
}

}  // namespace game::testplayer
