/*
 * Turns one MIDI file into a playable song package and registers it in the local song table.
 * ImportSong runs the steps in order: read the bytes, parse, plan, choose title and id, render,
 * encode the clip, pack, and commit. A failing step puts one line in the refusal and returns. From
 * the rendering on, intermediate output lives in a hidden work folder that a scope guard deletes
 * on each way out, and Commit comes last. The helpers build the JSON texts and the ZIP that go
 * into the package.
 */
#include "songimport/SongImporter.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "songimport/LocalSongStore.h"
#include "songimport/MidiReader.h"
#include "songimport/SongRender.h"
#include "tables/Table.h"
#include "tables/Music_TableItem.h"
#include "tables/TableTextSource.h"

namespace game::songimport {
namespace fs = std::filesystem;
namespace {

// Larger than any song's MIDI by far; a bigger file is not read into memory.
constexpr uintmax_t MAX_FILE_BYTES = 32u << 20;

// The unsigned char parameter matters: tolower is undefined for the negative values a plain char
// can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Removes the work folder (its song was moved out when it was put in place), and the song folder
// itself when this import was to be its first song.
struct WorkFolder {
    // Declared right after the folder is made, so each later return cleans up. The error_code
    // overloads keep the destructor from throwing, and is_empty gives false on an error, so a
    // parent that cannot be examined stays.
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        if (path.empty()) return;
        fs::remove_all(path, ec);
        if (fs::is_empty(path.parent_path(), ec)) fs::remove(path.parent_path(), ec);
    }
};

// Positions are samples counted at SAMPLE_RATE. One tempo section starting at sample 0 covers the
// whole clip, so the song has a single tempo and beat count per measure.
std::string TimingText(const SongPlan& plan, const std::string& name) {
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (int64_t s : plan.events) events.push_back({{"startSample", s}});
    nlohmann::ordered_json doc;
    doc["sampleRate"] = SAMPLE_RATE;
    doc["lengthSamples"] = plan.lengthSamples;
    doc["tempoSections"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"startSample", 0},
                                                                                 {"bpm", plan.bpm},
                                                                                 {"samplesPerBeat", plan.samplesPerBeat},
                                                                                 {"beatsPerMeasure", plan.beatsPerMeasure}}});
    doc["tracks"] = nlohmann::ordered_json{{"Level_" + name, events}};
    return doc.dump(1);
}

// The references keep the title's case and carry no file extension: for "Blue Sky" the clip is
// "Music/Blue Sky", while ImportSong stores it as "music/blue sky.ogg". Change the two together.
std::string TemplateText(const std::string& name) {
    nlohmann::ordered_json doc{
        {"root",
         {{"name", "Music_" + name},
          {"components",
           nlohmann::ordered_json::array(
               {nlohmann::ordered_json{{"type", "AudioSource"}, {"settings", {{"playOnAwake", false}}}},
                nlohmann::ordered_json{{"type", "MusicTimingBinder"},
                                       {"settings", {{"id", name}, {"timing", "Music/" + name + ".timing"}, {"clip", "Music/" + name}}}}})}}}};
    return doc.dump(1);
}

// The package: a ZIP whose entries are the lower-case asset names with their extensions, as the
// game's packages are.
bool WritePackage(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries, std::string& error) {
    int code = 0;
    zip_t* zip = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        error = "the package could not be written";
        return false;
    }
    for (const auto& [entry, bytes] : entries) {
        // With 0 as the last argument libzip neither copies nor frees the bytes; it reads them
        // during zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add hands the source to the archive; after a failed one it is
            // still ours to free.
            if (source) zip_source_free(source);
            zip_discard(zip);
            error = "the package could not be written";
            return false;
        }
        // The clip is compressed already.
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".ogg") == 0) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The archive is written out here, so a full disk shows up now. A failed close leaves the
    // handle open, hence the discard.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        error = "the package could not be written (disk full?)";
        return false;
    }
    return true;
}

std::optional<std::string> ReadFile(const fs::path& path, std::string& refusal) {
    std::error_code ec;
    const std::string shown = path.filename().string();
    if (!fs::is_regular_file(path, ec)) {
        refusal = shown + " cannot be read (no such file)";
        return std::nullopt;
    }
    // When the size cannot be read, file_size returns the largest uintmax_t, so that case is
    // refused here too.
    if (fs::file_size(path, ec) > MAX_FILE_BYTES) {
        refusal = shown + " is not a MIDI file (far too large)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // Catches a file that could not be opened. An empty file passes as an empty string, which
    // ReadMidi refuses for having under 14 bytes.
    if (!in && !in.eof()) {
        refusal = shown + " cannot be read";
        return std::nullopt;
    }
    return ss.str();
}

}  // namespace

// A missing or unreadable table gives an empty list.
std::vector<std::string> ShippedSongNames(const fs::path& contentFolder) {
    std::vector<std::string> names;
    ContentFolderTextSource source(contentFolder);
    auto text = source.LoadText("Table/Music");
    if (!text) return names;
    Table<Music_TableItem> table;
    if (table.ReadFromString("Table/Music", *text, false))
        for (const Music_TableItem* row : table.Items()) names.push_back(row->name);
    return names;
}

ImportResult ImportSong(const ImportRequest& request) {
    ImportResult result;
    auto bytes = ReadFile(request.file, result.refusal);
    if (!bytes) return result;
    std::string why;
    auto midi = ReadMidi(*bytes, why);
    if (!midi) {
        result.refusal = request.file.filename().string() + ": " + why;
        return result;
    }
    auto plan = PlanSong(*midi, request.track, why);
    if (!plan) {
        result.refusal = request.file.filename().string() + ": " + why;
        return result;
    }
    // Kept before the later steps, so a caller still gets the plan when one of them refuses.
    result.plan = *plan;

    // Title: the one asked for, else the file's own name for itself, else the file name.
    std::string title = SafeTitle(request.title.value_or(midi->title));
    // A requested title that SafeTitle empties falls through to the file name, not to the MIDI's
    // own title.
    if (title.empty()) title = SafeTitle(request.file.stem().string());
    if (title.empty()) title = "My song";
    std::string composer = SafeComposer(request.composer.value_or(""));
    if (composer.empty()) composer = "Unknown";

    LocalSongStore store(request.dataFolder);
    // Has to come before MakeWorkFolder, because Tidy deletes hidden work folders and would take
    // this import's own.
    store.Tidy();
    std::vector<LocalSongRow> rows = store.Rows();
    // A shipped song keeps its name: the import takes the first free "Title (n)".
    auto taken = [&](const std::string& name) {
        return std::any_of(request.takenNames.begin(), request.takenNames.end(), [&](const std::string& t) { return Lower(t) == Lower(name); });
    };
    const std::string base = title;
    // Each try starts from base, so "Etude" gives "Etude (2)", then "Etude (3)". Cutting to 34
    // characters leaves 6 for the suffix, enough up to " (999)" within SafeTitle's 40.
    for (int n = 2; taken(title); ++n) title = SafeTitle(base.substr(0, 34) + " (" + std::to_string(n) + ")");
    int id = FIRST_LOCAL_ID;
    for (const LocalSongRow& r : rows) {
        // Case is ignored because the package entries are lower-cased: "Etude" and "ETUDE" would
        // share the same entry names. A match reuses the row's id, so Commit replaces that song.
        if (Lower(r.name) == Lower(title)) {
            id = r.id;
            result.replaced = true;
            break;
        }
        // One past the highest id so far: rows 10000 and 10002 give 10003, and the gap is not
        // filled.
        id = std::max(id, r.id + 1);
    }

    auto work = store.MakeWorkFolder(result.refusal);
    if (!work) return result;
    WorkFolder guard{*work};
    std::vector<float> mono;
    if (!RenderSong(*midi, *plan, mono, why, request.cancel) || !LevelClip(mono, why)) {
        result.refusal = request.file.filename().string() + ": " + why;
        return result;
    }
    // Kept beside the "song" folder, not in it, since Commit puts that whole folder in place.
    const fs::path clipPath = *work / "clip.ogg";
    if (!WriteOggVorbis(clipPath.string(), mono, title, composer, why)) {
        result.refusal = why;
        return result;
    }
    mono = {};
    std::string clip = ReadFile(clipPath, why).value_or("");
    fs::path songFolder = *work / "song";
    std::error_code ec;
    fs::create_directory(songFolder, ec);
    const std::string lower = Lower(title);
    if (clip.empty() ||
        !WritePackage(songFolder / "song.pack",
                      {{"music/music_" + lower + ".json", TemplateText(title)},
                       {"music/" + lower + ".ogg", clip},
                       {"music/" + lower + ".timing.json", TimingText(*plan, title)}},
                      why)) {
        // ReadFile counts a zero-byte clip as a success and sets no reason, so that case needs its
        // own text.
        result.refusal = why.empty() ? "the clip could not be read back" : why;
        return result;
    }
    // The last chance to stop: Commit takes no cancel flag, and until it runs the new song exists
    // only in the work folder.
    if (request.cancel && request.cancel->load()) {
        result.refusal = "interrupted";
        return result;
    }
    if (!store.Commit(songFolder, {id, title, composer, plan->baseBeatText}, why)) {
        result.refusal = why;
        return result;
    }
    result.ok = true;
    result.id = id;
    result.title = title;
    result.composer = composer;
    return result;
}

}  // namespace game::songimport
