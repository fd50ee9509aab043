#pragma once
// The player's own songs in the data folder:
//
//   <data>/LocalSongs/Music.txt          the local song table (the shipped table's columns), ids from 10000
//   <data>/LocalSongs/<id>/song.pack     the song's package: its template, clip and timing file
//
// A song is written into a hidden folder beside them and renamed into place, and the table is
// replaced whole by a rename, so a refused, failed or interrupted import leaves nothing the game reads;
// Tidy() removes what an interrupted one left.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables/Music_TableItem.h"

namespace game {
class TableMgr;
}

namespace game::songimport {

constexpr int FIRST_LOCAL_ID = Music_TableItem::FIRST_LOCAL_ID;

struct LocalSongRow {
    int id = 0;
    std::string name;      // the title: shown in the list, and the song's resource key
    std::string singer;    // the composer
    std::string basebeat;  // as the table writes it
};

class LocalSongStore {
public:
    explicit LocalSongStore(std::filesystem::path dataFolder);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path TablePath() const { return folder_ / "Music.txt"; }
    std::filesystem::path SongFolder(int id) const { return folder_ / std::to_string(id); }
    std::filesystem::path PackagePath(int id) const { return SongFolder(id) / "song.pack"; }

    // The rows of the local table in file order; empty when there is none (a damaged table is logged).
    std::vector<LocalSongRow> Rows() const;
    const LocalSongRow* Find(int id, const std::vector<LocalSongRow>& rows) const;

    // Replaces the table by a rename. False with `error` when it cannot be written.
    bool WriteRows(const std::vector<LocalSongRow>& rows, std::string& error) const;

    // Puts a built song folder in place as song `id` with its row (replacing a song of that id), or
    // leaves everything as it was.
    bool Commit(const std::filesystem::path& builtFolder, const LocalSongRow& row, std::string& error) const;

    // Removes the song's row and its package. False when there is no such local song.
    bool Remove(int id, std::string& error) const;

    // Deletes what interrupted imports and removals left: hidden work folders, song folders without a row.
    void Tidy() const;

    // A fresh hidden work folder for one import (created).
    std::optional<std::filesystem::path> MakeWorkFolder(std::string& error) const;

private:
    std::filesystem::path folder_;
};

// A title or composer from outside (a MIDI file, the command line) made safe for the table and for
// resource names: printable ASCII letters, digits and a few marks; runs of anything else become one
// space; trimmed; at most 40 characters. The composer keeps any printable UTF-8 but no tabs or breaks.
std::string SafeTitle(const std::string& text);
std::string SafeComposer(const std::string& text);

// Adds the local songs to the game's song table after the shipped ones (a local song named like a
// shipped one is left out with a warning), and puts the local packages in front of the package
// loader. Safe to call again after an import or a removal.
// `tidy` false reads without touching the folder (tiles play reads a player's songs, never writes).
void AddLocalSongs(TableMgr& tables, const std::filesystem::path& dataFolder, bool tidy = true);
void InstallLocalSongResources(const std::filesystem::path& dataFolder);

}  // namespace game::songimport
