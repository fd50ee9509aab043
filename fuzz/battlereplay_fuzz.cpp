// A battle's replay file: it lives in the player's data folder and is passed around between players,
// so every byte is outside data. The reader must refuse a damaged, cut or edited file with a reason,
// never throw; a replay it accepts must write itself back as a text that reads to the same replay.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "battle/BattleReplay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::BattleReplay replay;
    std::string error;
    if (!game::BattleReplay::FromText(std::string(fuzz::AsText(data, size)), replay, error)) {
        fuzz::Require(!error.empty(), "a refused replay says why");
        return 0;
    }
    const std::string written = replay.ToText();
    game::BattleReplay again;
    fuzz::Require(game::BattleReplay::FromText(written, again, error), "a written replay reads back");
    fuzz::Require(again.ToText() == written, "a written replay reads back to the same replay");
    return 0;
}
