#pragma once
// A list of callbacks that can be added and removed by identity, like the game's event fields.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace game {

template <class... Args>
class Subscribers {
public:
    using Fn = std::function<void(Args...)>;
    // A subscription handle: keep it to remove the callback later.
    using Handle = std::shared_ptr<Fn>;

    Handle Add(Fn fn) {
        auto h = std::make_shared<Fn>(std::move(fn));
        list_.push_back(h);
        return h;
    }
    void Add(const Handle& h) {
        if (h) list_.push_back(h);
    }
    void Remove(const Handle& h) {
        auto it = std::find(list_.begin(), list_.end(), h);
        if (it != list_.end()) list_.erase(it);
    }
    void Clear() { list_.clear(); }
    bool Contains(const Handle& h) const { return std::find(list_.begin(), list_.end(), h) != list_.end(); }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }

    // Calls every subscriber; a callback added or removed during the call takes effect next time.
    void Invoke(Args... args) const {
        auto snapshot = list_;
        for (auto& h : snapshot)
            if (h && *h) (*h)(args...);
    }

private:
    std::vector<Handle> list_;
};

}  // namespace game
