// Accuracy figures from known presses, and the play history: lines appended and read back, a torn
// last line (a crash while writing) or a damaged line skipped with a warning, a later append after a
// torn line standing on its own line, the best accuracy per song.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "battle/BattleAccuracy.h"
#include "battle/PlayHistory.h"
#include "engine/core/Log.h"

namespace game {
namespace {

// Two parts are checked here: a counter that turns presses into a summary, and a history file
// holding one entry per line. In the history tests an entry goes through Append into the file and
// comes back through Read, which returns what it could parse and reports the rest in a list of
// warnings. The fixture gives each test an empty temporary folder, and its Write bypasses Append
// so that damaged contents can be put in place.
TEST(BattleAccuracy, MeanFactorWithMissesAsZeroAndOffsetFigures) {
    BattleAccuracy a;
    EXPECT_EQ(a.Summary().accuracy, 0.0) << "nothing judged";
    a.AddPress(TouchJudgeQuality::Perfect, 1.0f, -10.0);
    a.AddPress(TouchJudgeQuality::Great, 0.8f, 30.0);
    a.AddPress(TouchJudgeQuality::NotBad, 0.3f, 0.0);
    a.AddPress(TouchJudgeQuality::Undefine, 1.0f, 99.0);  // not a graded press: ignored
    a.AddMiss();
    a.AddError();
    a.AddBreak();
    a.NoteCombo(4);
    a.NoteCombo(2);
    const BattleAccuracySummary s = a.Summary();
    EXPECT_EQ(s.perQuality, (std::array<int32_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(s.Judged(), 4) << "three presses and the miss; the wrong touch and the broken hold are counted apart";
    EXPECT_NEAR(s.accuracy, 100.0 * (1.0 + 0.8f + 0.3f) / 4.0, 1e-9);
    EXPECT_NEAR(s.offsetMeanMs, 20.0 / 3.0, 1e-12);
    // Population spread of -10, 30, 0 around 20/3.
    EXPECT_NEAR(s.offsetSdMs, 16.996731711975948, 1e-9);
    EXPECT_EQ(s.early, 1);
    EXPECT_EQ(s.late, 1) << "an offset of exactly 0 is neither early nor late";
    EXPECT_EQ(s.longestCombo, 4);
    EXPECT_EQ(s.misses + s.errors + s.breaks, 3);
}

// The folder name carries the process ID, so test processes running at the same time do not share
// a file. Within one process the name repeats, which is why both SetUp and TearDown remove the
// folder.
class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleOutput(false);
        folder = std::filesystem::temp_directory_path() / ("tiles-history-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Only the song and the accuracy vary. The other fields set here get values that differ from
    // zero or empty, so one lost on the way through the file would show up in the round trip.
    static PlayHistoryEntry Entry(int32_t song, double accuracy) {
        PlayHistoryEntry e;
        e.time = "2026-12-25T18:00:00Z";
        e.songId = song;
        e.song = "Song " + std::to_string(song);
        e.passes = 2;
        e.score = 140;
        e.medal = 5;
        e.accuracy.accuracy = accuracy;
        e.accuracy.perQuality = {90, 8, 1, 1};
        e.accuracy.misses = 1;
        e.accuracy.offsetMeanMs = -3.25;
        e.accuracy.offsetSdMs = 12.5;
        e.accuracy.early = 60;
        e.accuracy.late = 39;
        e.replay = "replays/20261225T180000Z-song.json";
        return e;
    }
    // Binary mode keeps line ends as they are on disk, which matters for the check on the last
    // byte.
    std::string Text() const {
        std::ifstream in(PlayHistory::PathIn(folder.string()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Truncating replaces the whole file, so each damage case starts from its own text alone.
    void Write(const std::string& text) const {
        std::ofstream out(PlayHistory::PathIn(folder.string()), std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::filesystem::path folder;
};

TEST_F(HistoryFile, LinesAppendAndReadBackWithTheirFigures) {
    std::vector<std::string> warnings;
    EXPECT_TRUE(PlayHistory::Read(folder.string(), warnings).empty()) << "no file yet: no entries, no warning";
    EXPECT_TRUE(warnings.empty());
    std::string error;
    ASSERT_TRUE(PlayHistory::Append(folder.string(), Entry(1, 91.5), error)) << error;
    // A second, better play of song 1: both lines stay in the history, and only BestAccuracy
    // reduces them to 97.25.
    ASSERT_TRUE(PlayHistory::Append(folder.string(), Entry(1, 97.25), error)) << error;
    ASSERT_TRUE(PlayHistory::Append(folder.string(), Entry(3, 60.0), error)) << error;
    const auto entries = PlayHistory::Read(folder.string(), warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(entries.size(), 3u);
    // The entries are compared through ToLine, so this covers the fields that ToLine writes.
    EXPECT_EQ(PlayHistory::ToLine(entries[0]), PlayHistory::ToLine(Entry(1, 91.5))) << "every field survives the round trip";
    EXPECT_EQ(PlayHistory::BestAccuracy(entries), (std::vector<std::pair<int32_t, double>>{{1, 97.25}, {3, 60.0}}));
}

TEST_F(HistoryFile, TornAndDamagedLinesAreSkippedWithAWarningAndTheRestKept) {
    const std::string good = PlayHistory::ToLine(Entry(2, 80.0));
    // A null "says" means that no warning at all is expected.
    struct Case {
        std::string text;
        size_t kept;
        const char* says;
    };
    const Case cases[] = {
        {good + "\n" + good.substr(0, good.size() / 2), 1, "torn last line 2"},
        {good + "\n{\"time\": 5}\n" + good + "\n", 2, "line 2 was skipped"},
        {"\x01\x02garbage\n" + good + "\n", 1, "line 1 was skipped"},
        {good + "\n\n" + good + "\n", 2, nullptr},
    };
    for (const Case& c : cases) {
        Write(c.text);
        std::vector<std::string> warnings;
        EXPECT_EQ(PlayHistory::Read(folder.string(), warnings).size(), c.kept) << c.text;
        if (c.says) {
            ASSERT_EQ(warnings.size(), 1u) << c.text;
            EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
    // A battle finished after the crash: its line starts on a line of its own and is read.
    Write(good + "\n" + good.substr(0, 17));
    std::string error;
    // The file now ends with 17 characters of an unfinished line. Append has to close that line
    // first; otherwise the new entry would be glued to the fragment and both would be unreadable.
    ASSERT_TRUE(PlayHistory::Append(folder.string(), Entry(4, 99.0), error)) << error;
    std::vector<std::string> warnings;
    const auto entries = PlayHistory::Read(folder.string(), warnings);
    // The entries kept are the good first line and the new one; the fragment between them yields
    // the single warning.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].songId, 4);
    EXPECT_EQ(warnings.size(), 1u) << "the torn line is now a damaged middle line";
    EXPECT_EQ(Text().back(), '\n');
}

TEST_F(HistoryFile, AFolderThatCannotBeWrittenGivesOneLine) {
    std::string error;
    // The subfolder was never created, and Append reports failure instead of creating it.
    EXPECT_FALSE(PlayHistory::Append((folder / "missing").string(), Entry(1, 1.0), error));
    EXPECT_NE(error.find("history.jsonl"), std::string::npos) << error;
}

}  // namespace
}  // namespace game
