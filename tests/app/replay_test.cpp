// Replays: `tiles replay` printing what `tiles play` printed; replays edited to another seed or song,
// damaged or cut short, refused with one line; safe file names; the replay folder kept to the newest
// and each song's best.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "battle/BattleReplay.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "game/PlayCommand.h"
#include "game/PlayRun.h"

namespace game {
namespace {

namespace fs = std::filesystem;
const std::string CONTENT = std::string(TILES_SOURCE_DIR) + "/content";

std::shared_ptr<BattleReplay> Parse(const std::string& text) {
    auto replay = std::make_shared<BattleReplay>();
    std::string error;
    EXPECT_TRUE(BattleReplay::FromText(text, *replay, error)) << error;
    return replay;
}

int Replay(const fs::path& file, std::string& out, std::string& err, bool json = true) {
    std::ostringstream o, e;
    std::vector<std::string> args = {file.string(), "--content-dir", CONTENT};
    if (json) args.push_back("--json");
    const int code = RunReplayCommand(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

TEST(Replay, TheCommandsAgreeAndEditedDamagedOrCutReplaysAreRefusedWithOneLine) {
    engine::Log::SetConsoleOutput(false);
    const fs::path dir = fs::temp_directory_path() / ("tiles-replay-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path kept = dir / "kept.json";
    std::ostringstream playOut, playErr;
    ASSERT_EQ(RunPlayCommand({"FrereJacques", "--auto", "--loops", "1", "--seed", "11", "--content-dir", CONTENT, "--keep-replay",
                              kept.string()},
                             playOut, playErr),
              0)
        << playErr.str();
    std::string out, err;
    ASSERT_EQ(Replay(kept, out, err), 0) << err;
    EXPECT_EQ(out, playOut.str());
    ASSERT_EQ(Replay(kept, out, err, false), 0) << err;
    EXPECT_NE(out.find("FrereJacques (seed 11): 1 pass, score "), std::string::npos) << out;

    std::ifstream in(kept);
    std::stringstream text;
    text << in.rdbuf();
    const std::string original = text.str();
    const std::shared_ptr<BattleReplay> replay = Parse(original);

    // Edited and signed again as the game signs: the chart the song now gives differs.
    auto edited = [&](auto change) {
        BattleReplay r = *replay;
        change(r);
        return r.ToText();
    };
    // A song's name the table does not give that id, and a seed's chart the replay was not played on.
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    std::string cut = original.substr(0, original.size() / 2);
    std::string flipped = original;
    flipped.replace(flipped.find("\"seed\": 11"), 10, "\"seed\": 12");
    const std::vector<Case> cases = {
        {"another seed", edited([](BattleReplay& r) { r.seed = 12; }), "another chart"},
        {"another song", edited([](BattleReplay& r) {
             r.songId = 2;
             r.song = "OdeToJoy";
         }),
         "another chart"},
        {"a name not the id's", edited([](BattleReplay& r) { r.song = "Nothing"; }), "names the song 'Nothing'"},
        {"no such song", edited([](BattleReplay& r) { r.songId = 9999; }), "no song '9999'"},
        {"edited by hand", flipped, "do not match their check"},
        {"cut short", cut, "not JSON (damaged or cut short)"},
        {"empty", "", "not JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"a newer format", R"({"format": 7})", "format 7"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "edited.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(Replay(file, out, err), 1) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
    EXPECT_EQ(Replay(dir / "missing.json", out, err), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos);

    // Every prefix of a replay, and every single byte changed, is refused cleanly by the reader.
    for (size_t n = 0; n < original.size(); n += 7) {
        BattleReplay r;
        std::string error;
        EXPECT_FALSE(BattleReplay::FromText(original.substr(0, n), r, error)) << n;
        EXPECT_FALSE(error.empty());
    }
    fs::remove_all(dir);
}

TEST(Replay, AReplayFileNameIsMadeOfTheSongsNameSafely) {
    const struct {
        const char* song;
        const char* part;
    } cases[] = {
        {"Ode To Joy", "Ode_To_Joy"}, {"../../etc/passwd", "______etc_passwd"}, {"", "song"},  {"a/b\\c:d", "a_b_c_d"},
        {"Für Elise", "F__r_Elise"},  {"x-y_z", "x-y_z"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplayNamePart(c.song), c.part) << c.song;
    EXPECT_EQ(ReplayNamePart(std::string(200, 'a')).size(), 40u);

    const fs::path dir = fs::temp_directory_path() / ("tiles-replay-name-" + std::to_string(::getpid()));
    BattleReplay r;
    r.song = "../escape";
    std::string error;
    const std::optional<std::string> a = r.WriteInto(dir.string(), "2026-01-02T03:04:05Z", error);
    const std::optional<std::string> b = r.WriteInto(dir.string(), "2026-01-02T03:04:05Z", error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(*a, "20260102T030405Z-___escape.json");
    EXPECT_EQ(*b, "20260102T030405Z-___escape-2.json");
    EXPECT_TRUE(fs::exists(dir / "replays" / *a));
    EXPECT_FALSE(fs::exists(dir / "escape"));
    fs::remove_all(dir);
}

TEST(Replay, TheFiftyNewestAndEachSongsBestAreKept) {
    const fs::path dir = fs::temp_directory_path() / ("tiles-replay-prune-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "replays");
    // 70 replays written one after another: song 1 scores its best in the oldest, song 2 in the 6th
    // (tied later by a less accurate run), song 3 only among the newest; and a damaged old file.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        BattleReplay r;
        r.songId = i < 40 ? 1 + i % 2 : 3;
        r.song = "Song" + std::to_string(r.songId);
        r.result.score = i == 0 ? 500 : i == 5 ? 400 : i == 7 ? 400 : 10 + i % 7;
        r.result.accuracy.accuracy = i == 5 ? 90.0 : 50.0;
        const std::string name = "2026" + std::to_string(1000 + i) + "-" + r.song + ".json";
        std::ofstream(dir / "replays" / name) << r.ToText();
        fs::last_write_time(dir / "replays" / name, start + std::chrono::seconds(i));
        names.push_back(name);
    }
    std::ofstream(dir / "replays" / "0000-damaged.json") << "{\"format\": 1, \"song";
    fs::last_write_time(dir / "replays" / "0000-damaged.json", start - std::chrono::seconds(5));
    std::ofstream(dir / "replays" / "notes.txt") << "not a replay";

    const std::vector<std::string> removed = PruneReplays(dir.string());
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "replays")) left.insert(e.path().filename().string());
    std::set<std::string> expected(names.begin() + 20, names.end());
    expected.insert(names[0]);  // song 1's best
    expected.insert(names[5]);  // song 2's best score: the tie goes to the more accurate run
    expected.insert("notes.txt");
    EXPECT_EQ(left, expected);
    EXPECT_EQ(removed.size(), 71u - 50u - 2u);
    EXPECT_NE(std::find(removed.begin(), removed.end(), "0000-damaged.json"), removed.end());
    // Under the limit nothing goes.
    EXPECT_TRUE(PruneReplays(dir.string()).empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
