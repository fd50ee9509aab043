// The song list as a player uses it in the window: a tap on a song's card (beside its buttons) selects
// the song and plays its preview, whichever song it is. Heard through the mixer: the voices it mixes
// and the sound they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "support/GameFlow.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "progress/PlayerDataMgr.h"
#include "tables/TableMgr.h"

namespace {

using sdlflow::SongEntry;
using sdlflow::WindowOpen;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The loudest sample the mixer makes, over a tenth of a second, of the playing voices whose clip is
// song `name`'s.
float Loudness(const std::string& name) {
    std::vector<std::shared_ptr<engine::Voice>> voices;
    for (const auto& v : engine::AudioSystem::Voices()) {
        const auto clip = v->clip.load();
        if (v->playing && !v->paused && clip && Lower(clip->name).find(Lower(name)) != std::string::npos) voices.push_back(v);
    }
    if (voices.empty()) return 0.0f;
    // A copy at the same places, so the game's own voices are not moved on.
    std::vector<std::shared_ptr<engine::Voice>> copies;
    for (const auto& v : voices) {
        auto c = std::make_shared<engine::Voice>();
        c->clip.store(v->clip.load());
        c->playing.store(true);
        c->position.store(v->position.load());
        c->volume.store(v->volume.load());
        c->loop.store(v->loop.load());
        copies.push_back(c);
    }
    engine::Mixer mixer(48000, 2);
    std::vector<float> out(4800 * 2, 0.0f);
    mixer.Mix(out.data(), 4800, copies, 0.0);
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
}

class SongListFlowTest : public sdlflow::GameFlowTest {
protected:
    void LaunchToTheSongList() {
        Launch();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunUntil([] { return game::TableMgr::singleton() && game::TableMgr::singleton()->GetMusicTable().GetItemByID(1); }, 600));
        // Song 1 played before: the game opens on the song list.
        ASSERT_TRUE(game::PlayerDataMgr::singleton()->EnterStage(1));
        ASSERT_TRUE(RunUntil([] { return sdlflow::InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 20));
    }
    static const std::string& NameOf(int id) { return game::TableMgr::singleton()->GetMusicTable().GetItemByID(id)->name; }
};

TEST_F(SongListFlowTest, TappingACardSelectsTheSongAndPlaysItsPreview) {
    LaunchToTheSongList();
    if (HasFatalFailure()) return;
    const std::string second = NameOf(2), third = NameOf(3);
    EXPECT_EQ(Loudness(second), 0.0f) << "nothing of song 2 plays before its card is tapped";

    game::SongUI* card = SongEntry(2);
    ASSERT_NE(card, nullptr);
    Click(card->gameObject(), "song 2's card");
    ASSERT_TRUE(RunUntil([&] { return Loudness(second) > 0.01f; }, 120)) << "song 2's preview is heard";
    EXPECT_TRUE(card->selectedObj->activeSelf()) << "the card shows it is selected";
    EXPECT_TRUE(WindowOpen("MainUI")) << "a tap on the card does not start the song";

    // Another card: its preview takes over, and the first card is no longer selected.
    game::SongUI* next = SongEntry(3);
    ASSERT_NE(next, nullptr);
    Click(next->gameObject(), "song 3's card");
    ASSERT_TRUE(RunUntil([&] { return Loudness(third) > 0.01f; }, 120)) << "song 3's preview is heard";
    EXPECT_EQ(Loudness(second), 0.0f) << "song 2's preview stopped";
    EXPECT_FALSE(card->selectedObj->activeSelf());
    EXPECT_TRUE(next->selectedObj->activeSelf());

    // The card's own PLAY button still starts its song.
    ASSERT_NE(SongEntry(1), nullptr);
    Click(SongEntry(1)->playBtn.get(), "song 1's PLAY");
    EXPECT_TRUE(RunUntil([] { return sdlflow::InScene("BattleScene"); }, 60 * 20)) << "PLAY starts the song";
}

}  // namespace
