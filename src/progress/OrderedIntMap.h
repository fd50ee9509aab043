#pragma once
// A dictionary from int keys that keeps the order in which keys first arrived, as the records are
// written in that order. Replacing the value of a key keeps its place. Records stay where they are
// when others are added, so a pointer from Find stays valid while the map lives.
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

namespace game {

template <class T>
class OrderedIntMap {
public:
    using Entry = std::pair<int, T>;

    T* Find(int key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const T* Find(int key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(int key) const { return index_.count(key) != 0; }

    // Inserts at the end, or replaces the value in place when the key is present.
    T& Set(int key, T value) {
        auto it = index_.find(key);
        if (it != index_.end()) return entries_[it->second].second = std::move(value);
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }
    T& operator[](int key) {
        if (T* found = Find(key)) return *found;
        return Set(key, T{});
    }

    // Drops a record (a removed song's). Rare, and only while no record is held: it moves the later ones.
    bool Remove(int key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const size_t at = it->second;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.erase(it);
        for (auto& [k, i] : index_)
            if (i > at) --i;
        return true;
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    void reserve(size_t n) { index_.reserve(n); }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::deque<Entry> entries_;
    std::unordered_map<int, size_t> index_;
};

}  // namespace game
