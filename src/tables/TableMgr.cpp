/*
 * Holds the game's tables and takes them through loading and a later initialisation. Every table
 * reads from one shared text source. LoadTables reads and checks the tables and queues them, and
 * InitUnInitTables must follow to run their Init. The display helpers prefer the song info texts
 * over those of the music row.
 */
#include "tables/TableMgr.h"

#include <algorithm>

namespace game {

TableMgr::TableMgr(std::filesystem::path contentFolder) { SetContentFolder(contentFolder); }

// Affects later reads only; rows already loaded stay as they are.
void TableMgr::SetTextSource(std::shared_ptr<ITableTextSource> source) {
    textSource = std::move(source);
    MusicTable.SetTextSource(textSource);
    ScoreJudgeTable.SetTextSource(textSource);
    SongInfoTable.SetTextSource(textSource);
}

std::string TableMgr::DisplayTitle(const Music_TableItem& row) {
    const SongInfo_TableItem* info = SongInfoTable.GetItemByID(row.id);
    // The row's own name is used when the song has no info row or its title there is empty.
    return info && !info->title.empty() ? info->title : row.name;
}

std::string TableMgr::DisplayComposer(const Music_TableItem& row) {
    const SongInfo_TableItem* info = SongInfoTable.GetItemByID(row.id);
    return info && !info->composer.empty() ? info->composer : row.singer;
}

void TableMgr::SetContentFolder(const std::filesystem::path& contentFolder) {
    SetTextSource(std::make_shared<ContentFolderTextSource>(contentFolder));
}

std::vector<TableMgr::TableLoader> TableMgr::CollectTables() {
    // The entries point at this manager's own members, so the list must not outlive it.
    return {
        {tablePath + "Music", &MusicTable, false},
        {tablePath + "ScoreJudge", &ScoreJudgeTable, false},
        {tablePath + "SongInfo", &SongInfoTable, false},
    };
}

bool TableMgr::LoadTables(const std::vector<TableLoader>& loaders) {
    CheckInfo info;
    bool result = true;
    for (const TableLoader& loader : loaders) {
        if (loader.mTable == nullptr) continue;
        // A failed read does not stop the loop: the remaining tables are still read, and this one
        // is still checked and queued.
        const bool ok = loader.mTable->Read(transePath(loader.mFileName), loader.mNeedReplaceEnter);
        if (!ok) result = false;
        loader.mTable->Check(info);
        // A table loaded twice before initialisation is queued once, so its Init runs once.
        if (std::find(notInitTables.begin(), notInitTables.end(), loader.mTable) == notInitTables.end()) {
            notInitTables.push_back(loader.mTable);
        }
    }
    return result;
}

void TableMgr::InitUnInitTables(TableInitType type) {
    // The full qualification is needed because TableMgr has its own nested TableLoader, which
    // hides the reader class.
    for (::game::TableLoader* table : notInitTables) table->Init(type);
    // Emptied so that a further call initialises only tables loaded since.
    notInitTables.clear();
}

}  // namespace game
