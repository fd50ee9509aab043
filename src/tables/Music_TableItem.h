#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tables/FieldPairTable.h"
#include "tables/TableItem.h"

namespace game {

// How a song is unlocked (the value of the Music table's open_type column).
enum class MusicOpenType : int32_t {
    None = 0,       // playable from the start
    Vedio = 1,      // a rewarded video before the first play
    Gold = 2,       // open_value gold before the first play
    Random = 3,     // treated like None
    Star = 4,       // playable once the total stars reach open_value
    VedioOnce = 5,  // a rewarded video before every play until the song's three crowns are earned
    Crown = 6,      // playable once the total crowns reach open_value
};

// One song of the Music table.
class Music_TableItem : public TableItem {
public:
    int32_t id = 0;
    std::string name;
    MusicOpenType open_type = MusicOpenType::None;
    int32_t open_value = 0;
    std::string singer;
    float basebeat = 0.0f;

    // Songs the player imported have ids from here on; they live in the data folder, not the packages.
    static constexpr int32_t FIRST_LOCAL_ID = 10000;
    bool IsLocal() const { return id >= FIRST_LOCAL_ID; }

    // The song's audio clip.
    std::string mp3() const { return "MP3/" + name; }
    // The song's template; instantiating it brings the song's timing data into the battle scene.
    std::string perfab() const { return "Music/Music_" + name; }
    // The event track the chart is generated from.
    std::string EventTrackName() const { return "Level_" + name; }

    void CollectFields(FieldPairTable& fields) override;
    const std::vector<FieldInfo>& Fields() const override;
};

}  // namespace game
