#pragma once
// Where a song makes its timing data known to the battle. A song's template registers its data when it
// is instantiated and unregisters it when the instance is destroyed, so the preloader always reads the
// data of the song that is actually in the scene: a second song, or a replayed level, never gets the
// data of a song that has gone. Current() is the earliest registration still present; an empty
// registry answers null, which the preloader turns into its error state.
#include <memory>
#include <string>
#include <vector>

#include "app/InnerSingleton.h"
#include "battle/MusicTimingData.h"

namespace game {

class MusicTimingRegistry : public InnerSingleton<MusicTimingRegistry> {
public:
    // Registering an id again replaces its data and moves it to the back, as a new instance would.
    // Null data is refused with a warning.
    void Register(const std::string& id, std::shared_ptr<const MusicTimingData> data);
    // Drops the registration of that id, if any.
    void Unregister(const std::string& id);
    // Drops it only while it still holds this data, so a late destroy of an old instance cannot take
    // away the registration of a newer one under the same id.
    void Unregister(const std::string& id, const std::shared_ptr<const MusicTimingData>& data);

    std::shared_ptr<const MusicTimingData> Current() const;
    std::shared_ptr<const MusicTimingData> Find(const std::string& id) const;
    size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string id;
        std::shared_ptr<const MusicTimingData> data;
    };
    std::vector<Entry> entries_;
};

}  // namespace game
