/*
 * Registrations sit in a vector in order of arrival, so the front entry is the oldest one left and
 * a lookup by id scans from there. Register removes an id before adding it, which keeps each id in
 * the list at most once.
 */
#include "battle/MusicTimingRegistry.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

void MusicTimingRegistry::Register(const std::string& id, std::shared_ptr<const MusicTimingData> data) {
    if (!data) {
        engine::Log::Warning("Timing data \"" + id + "\" registered without data; ignored");
        return;
    }
    Unregister(id);
    entries_.push_back(Entry{id, std::move(data)});
}

void MusicTimingRegistry::Unregister(const std::string& id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

void MusicTimingRegistry::Unregister(const std::string& id, const std::shared_ptr<const MusicTimingData>& data) {
    // The pointers are compared, not the contents, so two data objects with equal values still
    // count as different registrations.
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id && e.data == data; });
}

std::shared_ptr<const MusicTimingData> MusicTimingRegistry::Current() const {
    return entries_.empty() ? nullptr : entries_.front().data;
}

std::shared_ptr<const MusicTimingData> MusicTimingRegistry::Find(const std::string& id) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : it->data;
}

}  // namespace game
