#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "tables/Music_TableItem.h"
#include "tables/ScoreJudge_TableItem.h"
#include "tables/SongInfo_TableItem.h"
#include "tables/Table.h"
#include "tables/TableTextSource.h"

namespace game {

// Owns the game's data tables and loads them once the resources are ready.
class TableMgr : public Singleton<TableMgr> {
public:
    // One registry entry: the resource path of a table text, the table, and whether "\n" in its
    // string cells becomes a line break.
    struct TableLoader {
        std::string mFileName;
        ::game::TableLoader* mTable = nullptr;
        bool mNeedReplaceEnter = false;
    };

    // The built-in table texts are read from <contentFolder>/Resources until another text source is set.
    explicit TableMgr(std::filesystem::path contentFolder = "content");
    ~TableMgr() override = default;

    Table<Music_TableItem> MusicTable;
    Table<ScoreJudge_TableItem> ScoreJudgeTable;
    Table<SongInfo_TableItem> SongInfoTable;
    // Tables read but whose Init hook has not run yet, in the order they were read.
    std::vector<::game::TableLoader*> notInitTables;
    std::string tablePath = "Table/";

    std::vector<TableLoader> CollectTables();
    // True only when every table read succeeded; one failing table does not stop the others.
    bool LoadTables(const std::vector<TableLoader>& loaders);
    void InitUnInitTables(TableInitType type);

    Table<Music_TableItem>& GetMusicTable() { return MusicTable; }
    Table<ScoreJudge_TableItem>& GetScoreJudgeTable() { return ScoreJudgeTable; }

    // What players read for a song: the SongInfo table's title and composer, else the Music table's
    // name and singer.
    std::string DisplayTitle(const Music_TableItem& row);
    std::string DisplayComposer(const Music_TableItem& row);

    // Maps a registry path to the path actually read.
    virtual std::string transePath(const std::string& path) { return path; }

    // Every table reads its text through this source (the package facade plugs in here).
    void SetTextSource(std::shared_ptr<ITableTextSource> source);
    const std::shared_ptr<ITableTextSource>& GetTextSource() const { return textSource; }
    // Shorthand for a ContentFolderTextSource on that folder.
    void SetContentFolder(const std::filesystem::path& contentFolder);

private:
    std::shared_ptr<ITableTextSource> textSource;
};

}  // namespace game
