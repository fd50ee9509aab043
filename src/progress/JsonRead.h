#pragma once
// Strict reading of save members: a member of another JSON type than the record expects (a text
// where a number belongs, a fraction for a count, a number too large for the field) throws, so the
// store treats the whole file as unusable instead of half-reading it.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace game::jsonread {

using Json = nlohmann::ordered_json;

[[noreturn]] inline void Mismatch(const std::string& key, const char* expected, const Json& v) {
    throw std::runtime_error("save member \"" + key + "\" should be " + expected + ", found " + v.type_name());
}

inline std::int64_t Int64(const std::string& key, const Json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Mismatch(key, "a 64-bit integer", v);
        return static_cast<std::int64_t>(u);
    }
    if (!v.is_number_integer()) Mismatch(key, "an integer", v);
    return v.get<std::int64_t>();
}

inline int Int(const std::string& key, const Json& v) {
    std::int64_t x = Int64(key, v);
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) Mismatch(key, "a 32-bit integer", v);
    return static_cast<int>(x);
}

inline bool Bool(const std::string& key, const Json& v) {
    if (!v.is_boolean()) Mismatch(key, "a boolean", v);
    return v.get<bool>();
}

inline const std::string& String(const std::string& key, const Json& v) {
    if (!v.is_string()) Mismatch(key, "a string", v);
    return v.get_ref<const std::string&>();
}

inline const Json& Object(const std::string& key, const Json& v) {
    if (!v.is_object()) Mismatch(key, "an object", v);
    return v;
}

inline const Json& Array(const std::string& key, const Json& v) {
    if (!v.is_array()) Mismatch(key, "an array", v);
    return v;
}

}  // namespace game::jsonread
