// Sections: the chart hash and names; writing the file; reading it back; keeping the folder small.
#include "battle/BattleReplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

#include "battle/VexaBattleData.h"
#include "engine/core/Log.h"
#include "engine/system/Preferences.h"

namespace game {
namespace {

// Both constants are part of the file format: with either one changed, the checks and chart hashes
// in files already written no longer match.
constexpr uint64_t FNV_OFFSET = 1469598103934665603ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// A running 64-bit hash. Each byte is mixed in by xor and then a multiplication that wraps around,
// so the result depends on the order of the bytes as well as on their values.
struct Fnv {
    uint64_t h = FNV_OFFSET;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= FNV_PRIME;
        }
    }
    // Every integer takes eight bytes whatever its own type, so widening a field later does not
    // alter the hash. 258 goes in as 2, 1 and six zeros.
    void Int(int64_t v) {
        // Little-endian bytes whatever the machine, so a hash means the same everywhere.
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
        Bytes(b, 8);
    }
    // Hashes the bit pattern, not a rounded value: the smallest difference in a float changes the
    // hash, and 0.0 and -0.0 count as different.
    void Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Int(bits);
    }
    // Always 16 digits, filled from the right with the lowest four bits last, so a state of 0x2A
    // reads "000000000000002a". The fixed width lets hashes be compared as plain text.
    std::string Hex() const {
        static const char* digits = "0123456789abcdef";
        std::string s(16, '0');
        for (int i = 0; i < 16; ++i) s[15 - i] = digits[(h >> (4 * i)) & 0xF];
        return s;
    }
};

std::string HashOf(const std::string& text) {
    Fnv f;
    f.Bytes(text.data(), text.size());
    return f.Hex();
}

// These words are the ones FromText accepts for "t"; change both together.
const char* KindName(ReplayTouch::Kind k) {
    switch (k) {
        case ReplayTouch::Kind::Down: return "down";
        case ReplayTouch::Kind::Move: return "move";
        case ReplayTouch::Kind::Up: return "up";
    }
    return "down";
}

// Everything the file holds except "check", which ToText adds from this object's text. The ordered
// JSON type keeps the keys in the order they are set here.
nlohmann::ordered_json Body(const BattleReplay& r) {
    nlohmann::ordered_json j;
    j["format"] = r.format;
    j["songId"] = r.songId;
    j["song"] = r.song;
    j["seed"] = r.seed;
    j["chartHash"] = r.log.chartHash;
    j["passSpeeds"] = r.log.passSpeeds;
    // The JSON library turns a list of pairs that each begin with a string into an object, so this
    // gives named fields and not nested lists.
    j["offsets"] = {{"audioMs", r.audioOffsetMs}, {"visualMs", r.visualOffsetMs}};
    nlohmann::ordered_json run;
    run["loops"] = r.log.run.loops;
    run["auto"] = r.log.run.autoPlay;
    run["fps"] = r.log.run.fps;
    // Written only when set. The reader takes a missing "frameTimesMs" as not set, and treats
    // "wait" of a touch the same way.
    if (r.log.run.frameTimesMs) run["frameTimesMs"] = {r.log.run.frameTimesMs->first, r.log.run.frameTimesMs->second};
    nlohmann::ordered_json stalls = nlohmann::ordered_json::array();
    // Both parts are numbers, so this becomes a two-element list, [milliseconds, seconds].
    for (const auto& [ms, at] : r.log.run.stalls) stalls.push_back({ms, at});
    run["stalls"] = stalls;
    j["run"] = run;
    nlohmann::ordered_json touches = nlohmann::ordered_json::array();
    for (const ReplayTouch& t : r.log.touches) {
        nlohmann::ordered_json e;
        e["t"] = KindName(t.kind);
        e["pass"] = t.pass;
        e["us"] = t.us;
        e["lane"] = t.lane;
        e["finger"] = t.finger;
        e["x"] = t.x;
        e["y"] = t.y;
        if (t.wait) e["wait"] = true;
        touches.push_back(std::move(e));
    }
    j["touches"] = touches;
    nlohmann::ordered_json revives = nlohmann::ordered_json::array();
    for (const ReplayRevive& v : r.log.revives) revives.push_back({{"pass", v.pass}, {"us", v.us}, {"taken", v.taken}});
    j["revives"] = revives;
    nlohmann::ordered_json result;
    result["passes"] = r.result.passes;
    result["score"] = r.result.score;
    result["medal"] = r.result.medal;
    WriteAccuracyJson(result, r.result.accuracy);
    j["result"] = result;
    return j;
}

// Typed reads that say which field is wrong.
struct Reader {
    // The caller's string. FromText stops at the first read that fails, so the message left here
    // names the first wrong field.
    std::string& error;

    // The pointer leads into j and is good only as long as j is. The message carries the place: a
    // missing "fps" in "run" reads run: "fps" is missing, while a top-level field, with an empty
    // place, is named alone.
    const nlohmann::json* Field(const nlohmann::json& j, const char* key, const std::string& where) {
        if (!j.is_object()) {
            error = where + " is not an object";
            return nullptr;
        }
        auto it = j.find(key);
        if (it == j.end()) {
            error = where + (where.empty() ? "" : ": ") + "\"" + key + "\" is missing";
            return nullptr;
        }
        return &*it;
    }
    // Takes only numbers written as integers: 3.0 is refused, because the JSON library holds it as
    // a floating value. The result is narrowed to T by a plain cast, so the limits a caller passes
    // must themselves fit T.
    template <class T>
    bool Whole(const nlohmann::json& j, const char* key, T& out, const std::string& where, int64_t lo, int64_t hi) {
        const nlohmann::json* v = Field(j, key, where);
        if (!v) return false;
        if (!v->is_number_integer() || v->get<int64_t>() < lo || v->get<int64_t>() > hi) {
            if (v->is_number_unsigned() && lo >= 0 && v->get<uint64_t>() <= static_cast<uint64_t>(hi)) {
                out = static_cast<T>(v->get<uint64_t>());
                return true;
            }
            error = where + (where.empty() ? "" : ": ") + "\"" + key + "\" must be a whole number from " + std::to_string(lo) +
                    " to " + std::to_string(hi);
            return false;
        }
        out = static_cast<T>(v->get<int64_t>());
        return true;
    }
    // An integer is accepted as well, so 60 and 60.0 both do. As in the other reads, out is
    // written only on success.
    bool Number(const nlohmann::json& j, const char* key, double& out, const std::string& where) {
        const nlohmann::json* v = Field(j, key, where);
        if (!v) return false;
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            error = where + (where.empty() ? "" : ": ") + "\"" + key + "\" must be a number";
            return false;
        }
        out = v->get<double>();
        return true;
    }
    bool Text(const nlohmann::json& j, const char* key, std::string& out, const std::string& where) {
        const nlohmann::json* v = Field(j, key, where);
        if (!v) return false;
        if (!v->is_string()) {
            error = where + (where.empty() ? "" : ": ") + "\"" + key + "\" must be text";
            return false;
        }
        out = v->get<std::string>();
        return true;
    }
    // Only JSON true and false pass; 0 and 1 are refused.
    bool Flag(const nlohmann::json& j, const char* key, bool& out, const std::string& where) {
        const nlohmann::json* v = Field(j, key, where);
        if (!v) return false;
        if (!v->is_boolean()) {
            error = where + (where.empty() ? "" : ": ") + "\"" + key + "\" must be true or false";
            return false;
        }
        out = v->get<bool>();
        return true;
    }
};

// 2^50 microseconds is about 35.7 years to either side of zero, and it stays below 2^53, so a
// double can hold any such moment exactly.
constexpr int64_t MAX_US = int64_t{1} << 50;

}  // namespace

// ---------------------------------------------------------------- the chart hash and names

namespace {
// The single place Arm and Take share. As a static inside a function it is made on first use,
// whatever the order in which other globals start up.
std::shared_ptr<const BattleReplay>& Slot() {
    static std::shared_ptr<const BattleReplay> slot;
    return slot;
}
}  // namespace

// A replay still waiting is replaced, and arming null empties the slot.
void ReplayPlaybackSlot::Arm(std::shared_ptr<const BattleReplay> replay) { Slot() = std::move(replay); }
// Taking empties the slot, so an armed replay goes to one battle and the next one gets null unless
// Arm is called again.
std::shared_ptr<const BattleReplay> ReplayPlaybackSlot::Take() { return std::exchange(Slot(), nullptr); }

// Phases, tiles and blocks go in by their order in the chart, and each list is preceded by its
// count. The counts mark where a list ends: two phases of one and two tiles hash differently from
// two phases of two and one. Phase and tile pointers must not be null. Feeding other fields, or
// the same ones in another order, makes the hashes of stored replays stop matching.
std::string ChartHash(const VexaBattleData& chart) {
    Fnv f;
    f.Int(chart.sampleRate);
    f.Float(chart.samplePerBeat);
    f.Int(static_cast<int64_t>(chart.phases.size()));
    for (const auto& phase : chart.phases) {
        f.Float(phase->baseBeat);
        f.Float(phase->start);
        f.Int(static_cast<int64_t>(phase->nodes.size()));
        for (const auto& node : phase->nodes) {
            f.Int(static_cast<int64_t>(node->type));
            f.Int(static_cast<int64_t>(node->blocks.size()));
            for (const VexaBlockData& b : node->blocks) {
                f.Int(b.trackId);
                f.Float(b.start);
                f.Float(b.length);
            }
        }
    }
    return f.Hex();
}

// Works on bytes, so a letter that takes two bytes in UTF-8 becomes two underscores: "Für Elise"
// gives "F__r_Elise". The limit of 40 counts bytes too. An empty name becomes "song", so the part
// is never empty.
std::string ReplayNamePart(const std::string& song) {
    std::string part;
    for (char c : song) {
        if (part.size() >= 40) break;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        part += keep ? c : '_';
    }
    if (part.empty()) part = "song";
    return part;
}

// ---------------------------------------------------------------- writing

std::string BattleReplay::ToText() const {
    // The check is computed over the compact dump and the file is then written indented. The
    // reader dumps compactly again before it compares, so the indentation plays no part in the
    // check.
    nlohmann::ordered_json j = Body(*this);
    // In C++17 and later the right side of an assignment is evaluated first, so the dumped text
    // does not hold a "check" key yet.
    j["check"] = HashOf(j.dump());
    return j.dump(1) + "\n";
}

std::optional<std::string> BattleReplay::WriteInto(const std::string& folder, const std::string& timeUtc, std::string& error) const {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(folder) / FOLDER;
    std::error_code ec;
    // A folder that already exists is not an error here.
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    // "2026-12-25T20:44:45Z" becomes "20261225T204445Z": sortable and free of ':' on every system.
    std::string stamp;
    for (char c : timeUtc)
        if ((c >= '0' && c <= '9') || c == 'T' || c == 'Z') stamp += c;
    // Without any usable character in the time, the name would otherwise begin with "-".
    if (stamp.empty()) stamp = "0";
    const std::string base = stamp + "-" + ReplayNamePart(song);
    std::string name = base + ".json";
    // A second replay of the same song within the same second gets "-2" before ".json", the next
    // one "-3", so the earlier file is not overwritten.
    for (int n = 2; fs::exists(dir / name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n) + ".json";
    if (!engine::WriteFileAtomically((dir / name).string(), ToText())) {
        error = "cannot write " + (dir / name).string();
        return std::nullopt;
    }
    return name;
}

// ---------------------------------------------------------------- reading

bool BattleReplay::FromText(const std::string& text, BattleReplay& r, std::string& error) {
    // With exceptions turned off, the parser reports bad text as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON (damaged or cut short)";
        return false;
    }
    if (!j.is_object()) {
        error = "not a replay (not a JSON object)";
        return false;
    }
    Reader read{error};
    // Everything is read into this local and moved to r at the very end, so a refused text leaves
    // the caller's replay untouched.
    BattleReplay out;
    if (!read.Whole(j, "format", out.format, "", 0, std::numeric_limits<int32_t>::max())) return false;
    // Tested before the check and the other fields, so that a file of another format is named as
    // such and not reported as damaged.
    if (out.format != FORMAT) {
        error = "a replay of format " + std::to_string(out.format) + ", which this game does not read (it reads format " +
                std::to_string(FORMAT) + ")";
        return false;
    }
    std::string check;
    if (!read.Text(j, "check", check, "")) return false;
    {
        // The check covers every other field as the game wrote them.
        nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text, nullptr, false);
        // Parsed a second time because the plain JSON type sorts its keys, while the check was
        // made over the order of writing. The library prints a floating number so that it reads
        // back to the same value and keeps the ".0" of 60.0, so unchanged contents dump to the
        // same text as when they were written.
        ordered.erase("check");
        if (HashOf(ordered.dump()) != check) {
            error = "its contents do not match their check (the file was damaged or edited)";
            return false;
        }
    }
    if (!read.Whole(j, "songId", out.songId, "", 0, std::numeric_limits<int32_t>::max()) || !read.Text(j, "song", out.song, "") ||
        !read.Whole(j, "seed", out.seed, "", 0, std::numeric_limits<uint32_t>::max()) ||
        !read.Text(j, "chartHash", out.log.chartHash, ""))
        return false;
    const nlohmann::json* speeds = read.Field(j, "passSpeeds", "");
    if (!speeds) return false;
    if (!speeds->is_array()) {
        error = "\"passSpeeds\" must be a list";
        return false;
    }
    for (const nlohmann::json& s : *speeds) {
        // The test is put as "not above 0" so that a value which compares false with everything is
        // refused as well. An empty list passes.
        if (!s.is_number() || !(s.get<double>() > 0) || !std::isfinite(s.get<double>())) {
            error = "\"passSpeeds\" must hold speeds above 0";
            return false;
        }
        out.log.passSpeeds.push_back(s.get<double>());
    }
    const nlohmann::json* offsets = read.Field(j, "offsets", "");
    if (!offsets || !read.Number(*offsets, "audioMs", out.audioOffsetMs, "offsets") ||
        !read.Number(*offsets, "visualMs", out.visualOffsetMs, "offsets"))
        return false;
    // Exactly 300 ms either way is still accepted.
    if (std::fabs(out.audioOffsetMs) > 300 || std::fabs(out.visualOffsetMs) > 300) {
        error = "offsets: beyond -300 to 300 ms";
        return false;
    }
    const nlohmann::json* run = read.Field(j, "run", "");
    if (!run || !read.Whole(*run, "loops", out.log.run.loops, "run", 0, 1000000) ||
        !read.Flag(*run, "auto", out.log.run.autoPlay, "run") || !read.Number(*run, "fps", out.log.run.fps, "run"))
        return false;
    if (out.log.run.fps < 1 || out.log.run.fps > 1000) {
        error = "run: \"fps\" must be from 1 to 1000";
        return false;
    }
    // Calling find is fine here: the reads above succeeded, so run is known to be an object. Of
    // the two values the smaller comes first: [16, 33] passes and [33, 16] is refused.
    if (auto ft = run->find("frameTimesMs"); ft != run->end()) {
        if (!ft->is_array() || ft->size() != 2 || !(*ft)[0].is_number() || !(*ft)[1].is_number() || (*ft)[0].get<double>() < 1 ||
            (*ft)[1].get<double>() > 1000 || (*ft)[0].get<double>() > (*ft)[1].get<double>()) {
            error = "run: \"frameTimesMs\" must be [MIN, MAX] from 1 to 1000";
            return false;
        }
        out.log.run.frameTimesMs = std::make_pair((*ft)[0].get<double>(), (*ft)[1].get<double>());
    }
    const nlohmann::json* stalls = read.Field(*run, "stalls", "run");
    if (!stalls) return false;
    if (!stalls->is_array()) {
        error = "run: \"stalls\" must be a list";
        return false;
    }
    for (const nlohmann::json& s : *stalls) {
        // The pair is a length in milliseconds and a moment in seconds: [250, 3.5] is a stall of
        // 250 ms at 3.5 s. The length must be above 0 and at most 60000, one minute; the moment
        // may be 0.
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || !(s[0].get<double>() > 0) ||
            s[0].get<double>() > 60000 || !(s[1].get<double>() >= 0) || !std::isfinite(s[1].get<double>())) {
            error = "run: each of \"stalls\" must be [MS, SECONDS]";
            return false;
        }
        out.log.run.stalls.emplace_back(s[0].get<double>(), s[1].get<double>());
    }

    const nlohmann::json* touches = read.Field(j, "touches", "");
    if (!touches) return false;
    if (!touches->is_array()) {
        error = "\"touches\" must be a list";
        return false;
    }
    for (size_t i = 0; i < touches->size(); ++i) {
        const nlohmann::json& e = (*touches)[i];
        // Messages count from 1, so the first entry of the list is "touch 1".
        const std::string where = "touch " + std::to_string(i + 1);
        ReplayTouch t;
        std::string kind;
        if (!read.Text(e, "t", kind, where)) return false;
        if (kind == "down") t.kind = ReplayTouch::Kind::Down;
        else if (kind == "move") t.kind = ReplayTouch::Kind::Move;
        else if (kind == "up") t.kind = ReplayTouch::Kind::Up;
        else {
            error = where + ": \"t\" must be \"down\", \"move\" or \"up\"";
            return false;
        }
        // The moment may be negative. The lane must lie between 0 and 3, so 4 is refused.
        if (!read.Whole(e, "pass", t.pass, where, 1, 1000000) || !read.Whole(e, "us", t.us, where, -MAX_US, MAX_US) ||
            !read.Whole(e, "lane", t.lane, where, 0, 3) || !read.Whole(e, "finger", t.finger, where, -1000000, 1000000) ||
            !read.Number(e, "x", t.x, where) || !read.Number(e, "y", t.y, where))
            return false;
        // Both edges of the screen belong to it: exactly 0 and exactly 1 pass.
        if (t.x < 0 || t.x > 1 || t.y < 0 || t.y > 1) {
            error = where + ": \"x\" and \"y\" must be shares of the screen from 0 to 1";
            return false;
        }
        // The reads above have shown that e is an object. A missing "wait" keeps the default
        // false, since the writer leaves it out unless it is true.
        if (auto w = e.find("wait"); w != e.end()) {
            if (!w->is_boolean()) {
                error = where + ": \"wait\" must be true or false";
                return false;
            }
            t.wait = w->get<bool>();
        }
        out.log.touches.push_back(t);
    }
    const nlohmann::json* revives = read.Field(j, "revives", "");
    if (!revives) return false;
    if (!revives->is_array()) {
        error = "\"revives\" must be a list";
        return false;
    }
    for (size_t i = 0; i < revives->size(); ++i) {
        const std::string where = "revive " + std::to_string(i + 1);
        ReplayRevive v;
        if (!read.Whole((*revives)[i], "pass", v.pass, where, 1, 1000000) || !read.Whole((*revives)[i], "us", v.us, where, -MAX_US, MAX_US) ||
            !read.Flag((*revives)[i], "taken", v.taken, where))
            return false;
        out.log.revives.push_back(v);
    }
    const nlohmann::json* result = read.Field(j, "result", "");
    if (!result || !read.Whole(*result, "passes", out.result.passes, "result", 0, 1000000) ||
        !read.Whole(*result, "score", out.result.score, "result", 0, std::numeric_limits<int32_t>::max()) ||
        !read.Whole(*result, "medal", out.result.medal, "result", 0, 1000))
        return false;
    // A reference, so the tests after ReadAccuracyJson see the figures it has just filled in. They
    // lie in "result" itself, beside the score, because the writer was handed that same object.
    // Written as "not within the limit", the tests also refuse a value that is not a number.
    const BattleAccuracySummary& a = out.result.accuracy;
    if (!ReadAccuracyJson(*result, out.result.accuracy) || !(std::fabs(a.accuracy) <= 1e9) || !(std::fabs(a.offsetMeanMs) <= 1e9) ||
        !(std::fabs(a.offsetSdMs) <= 1e9)) {
        error = "result: the accuracy figures are missing or of the wrong kind";
        return false;
    }
    r = std::move(out);
    return true;
}

// ---------------------------------------------------------------- keeping the folder small

std::vector<std::string> PruneReplays(const std::string& folder, size_t keepNewest) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(folder) / BattleReplay::FOLDER;
    std::vector<std::pair<fs::file_time_type, std::string>> files;
    std::error_code ec;
    // The overloads taking an error code do not throw: when the folder does not exist, the loop
    // ends at once and nothing is removed.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test keeps the subtraction from wrapping below zero and leaves out a file
        // named just ".json"; "a.json" is the shortest name that counts.
        if (!it->is_regular_file(ec) || name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        files.emplace_back(it->last_write_time(ec), name);
    }
    // With few enough files nothing is opened or parsed.
    if (files.size() <= keepNewest) return {};
    // Oldest first: by when each was written (several can share the second their names carry).
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (auto& f : files) names.push_back(std::move(f.second));
    struct Best {
        std::string name;
        int32_t score = 0;
        double accuracy = 0;
    };
    // The best replay by song id, searched among all files, the newest included.
    std::map<int32_t, Best> best;
    for (const std::string& name : names) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        BattleReplay r;
        std::string error;
        // A file that cannot be opened gives empty text and fails here like a damaged one. Neither
        // can be the best of a song, so only its age decides whether it stays.
        if (!BattleReplay::FromText(text.str(), r, error)) continue;
        auto [it, added] = best.emplace(r.songId, Best{name, r.result.score, r.result.accuracy.accuracy});
        // Later names are newer: a tie goes to the newer file.
        if (!added && (r.result.score > it->second.score ||
                       (r.result.score == it->second.score && r.result.accuracy.accuracy >= it->second.accuracy)))
            it->second = Best{name, r.result.score, r.result.accuracy.accuracy};
    }
    std::vector<std::string> removed;
    // Written as a sum because size() - keepNewest would wrap if it went below zero. With 53 files
    // and 50 to keep, only indexes 0 to 2, the three oldest, are candidates. A song's best among
    // them stays too, so more than keepNewest files can remain.
    for (size_t i = 0; i + keepNewest < names.size(); ++i) {
        const std::string& name = names[i];
        const bool isBest = std::any_of(best.begin(), best.end(), [&](const auto& b) { return b.second.name == name; });
        if (isBest) continue;
        // A file that is already gone gives false without an error, so it is neither listed as
        // removed nor warned about.
        if (fs::remove(dir / name, ec)) {
            removed.push_back(name);
        } else if (ec) {
            engine::Log::Warning("the old replay " + (dir / name).string() + " could not be removed: " + ec.message());
        }
    }
    return removed;
}

}  // namespace game
