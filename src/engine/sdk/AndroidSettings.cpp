/*
 * Reads a JSON settings file once and answers typed lookups from the copy in memory. The getters
 * go through Find, which upper-cases the name and asks Record, and Record loads the file on its
 * first call. A failed load is kept as an empty record, so lookups then give their defaults.
 * Reload and SetPathForTests drop the copy, and the next lookup reads the file again.
 */
#include "engine/sdk/AndroidSettings.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/system/Paths.h"

namespace engine {

namespace {

struct State {
    bool loaded = false;
    std::optional<nlohmann::json> record;
    std::string overridePath;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

std::string AndroidSettings::path() {
    if (!S().overridePath.empty()) return S().overridePath;
    return Paths::streamingAssetsPath() + "/" + FILE_NAME;
}

const std::optional<nlohmann::json>& AndroidSettings::Record() {
    State& s = S();
    if (s.loaded) return s.record;
    // Set before reading, so a missing or broken file is also remembered and not opened again at
    // every lookup until Reload.
    s.loaded = true;
    s.record.reset();
    std::ifstream in(path(), std::ios::binary);
    if (!in) return s.record;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Editors on some systems save a byte-order mark; it is not part of the JSON.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, and the
    // record stays empty.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) s.record = std::move(parsed);
    return s.record;
}

bool AndroidSettings::Available() { return Record().has_value(); }

std::string AndroidSettings::UpperName(std::string_view name) {
    std::string out(name);
    // The cast to unsigned char matters: toupper is undefined for negative values, which bytes
    // above 127 can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Only the requested name is upper-cased, so keys in the file must be upper-case to match. A JSON
// null counts as absent. The pointer leads into the cached record and is invalid after Reload.
const nlohmann::json* AndroidSettings::Find(std::string_view name) {
    const auto& record = Record();
    if (!record) return nullptr;
    auto it = record->find(UpperName(name));
    if (it == record->end() || it->is_null()) return nullptr;
    return &*it;
}

std::string AndroidSettings::GetString(std::string_view name) {
    const nlohmann::json* v = Find(name);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    // Objects and arrays give an empty text; the number 12 gives "12" and true gives "true".
    if (v->is_structured()) return {};
    return v->dump();
}

bool AndroidSettings::GetBool(std::string_view name, bool def) {
    const nlohmann::json* v = Find(name);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    // Texts match exactly, in lower case: "TRUE" or "1" as text falls through to the default.
    if (v->is_string()) {
        if (*v == "true") return true;
        if (*v == "false") return false;
    }
    return def;
}

float AndroidSettings::GetFloat(std::string_view name, float def) {
    const nlohmann::json* v = Find(name);
    if (!v || !v->is_number()) return def;
    return v->get<float>();
}

void AndroidSettings::Reload() {
    S().loaded = false;
    S().record.reset();
}

void AndroidSettings::SetPathForTests(const std::string& p) {
    S().overridePath = p;
    // Needed because the cached record came from the previous path.
    Reload();
}

}  // namespace engine
