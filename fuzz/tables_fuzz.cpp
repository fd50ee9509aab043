// Table texts: the generic loader, the typed Music and ScoreJudge tables (alone and through TableMgr,
// as the game loads them) and the table-check report. Tables ship inside packages, so their text is
// outside data like any other download.
//
// Beyond "never crash, never throw", a table that reads without a single error line (its columns fit
// the row class and every cell converts) must write itself back as a text that reads again to the
// same rows, and writing that second table must give the very same text. A table that logged errors
// is exempt: its rows hold defaults where cells did not convert, and two rows may then share a key.
// So is one whose ids are written alike although their texts differ ("05" and "5" are two rows when
// read, one id when written back).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "tables/CheckInfo.h"
#include "tables/Music_TableItem.h"
#include "tables/ScoreJudge_TableItem.h"
#include "tables/Table.h"
#include "tables/TableCheckCommand.h"
#include "tables/TableLoader.h"
#include "tables/TableMgr.h"
#include "tables/TextDecode.h"

namespace {

// Every table resource answers with the fuzzer's text.
class FixedTextSource : public game::ITableTextSource {
public:
    explicit FixedTextSource(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> LoadText(const std::string&) override { return text_; }

private:
    std::string text_;
};

template <class T>
void ReadTyped(std::string_view text, bool replaceEnter) {
    game::Table<T> table;
    bool clean = false;
    size_t rowCount = 0;
    {
        engine::LogCapture capture;
        clean = table.ReadFromString("Fuzz", text, replaceEnter);
        rowCount = table.Items().size();
        clean = clean && capture.Count(engine::LogLevel::Error) == 0;
    }

    // Row lookups by every key the table holds (a few at most), and by a column that is not there.
    int looked = 0;
    for (const auto& [key, row] : table.ItemDic()) {
        if (++looked > 8) break;
        table.GetItemByID(key);
        table.GetItemValueByName(key, "id");
        table.GetItemValueByName(key, "no_such_column");
    }
    table.Item(1);
    game::CheckInfo info;
    table.Check(info);

    if (!clean) return;
    const std::string written = table.makeTableString();
    std::set<std::string> writtenIds;
    for (const auto& [key, row] : table.ItemDic()) {
        const std::string line = table.makeItemString(key);
        if (!line.empty()) writtenIds.insert(line.substr(0, line.find('\t')));
    }
    if (writtenIds.size() != rowCount) return;
    game::Table<T> again;
    fuzz::Require(again.ReadFromString("Fuzz", written, replaceEnter), "a written table reads back");
    fuzz::Require(again.Items().size() == rowCount, "a written table keeps its rows");
    fuzz::Require(again.makeTableString() == written, "writing a read-back table gives the same text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Text resources are decoded (one byte-order mark dropped) before a table sees them.
    const std::string text = game::StripUtf8Bom(std::string(fuzz::AsText(data, size)));

    {
        game::TableLoader loader;
        loader.ReadFromString("Fuzz", text, false);
        for (const auto& [key, cells] : loader.WaitingRows()) loader.createItemByRowDatas(key);
    }
    ReadTyped<game::Music_TableItem>(text, false);
    ReadTyped<game::ScoreJudge_TableItem>(text, true);

    {
        game::TableMgr mgr;
        mgr.SetTextSource(std::make_shared<FixedTextSource>(text));
        mgr.LoadTables(mgr.CollectTables());
        mgr.InitUnInitTables(game::TableInitType::Client);
        for (game::Music_TableItem* row : mgr.GetMusicTable().Items()) {
            row->mp3();
            row->perfab();
            row->EventTrackName();
        }
        mgr.GetScoreJudgeTable().Items();
    }

    for (const char* schema : {"", "music", "scorejudge"}) {
        std::ostringstream report;
        game::CheckTableText("Fuzz.txt", text, schema, report);
    }
    return 0;
}
