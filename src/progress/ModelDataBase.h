#pragma once
// The base of every persisted record. Each record turns itself into a JSON object and back; the save
// store (Models) writes them out as one file.
#include <atomic>

#include <nlohmann/json.hpp>

namespace game {

class ModelDataBase {
public:
    using Json = nlohmann::ordered_json;

    virtual ~ModelDataBase() = default;

    // Set by the store's setters and cleared after a successful save (saves may be written on the
    // store's writer thread, hence atomic).
    static inline std::atomic<bool> Dirty = false;

    virtual bool InitWithJson(const Json& data) { return true; }
    virtual Json GetJsonData() const { return Json::object(); }
};

}  // namespace game
