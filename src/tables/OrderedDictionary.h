#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

// A dictionary that enumerates in the order keys were added. Tables rely on it: rows are built and
// listed in the order of the file. Removal is rare (dropping a waiting row), so it is allowed to cost a
// re-index.
template <class TKey, class TValue>
class OrderedDictionary {
public:
    using value_type = std::pair<TKey, TValue>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Adds the pair unless the key is present; returns false (and keeps the first value) when it is.
    bool TryAdd(const TKey& key, TValue value) {
        auto [it, inserted] = index_.try_emplace(key, entries_.size());
        if (!inserted) return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }

    // The value slot of a key, added at the end (default-constructed) when the key is new.
    TValue& FindOrAdd(const TKey& key) {
        auto [it, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) entries_.emplace_back(key, TValue());
        return entries_[it->second].second;
    }

    // Sets the value of a key, adding the key at the end when it is new.
    void Set(const TKey& key, TValue value) { FindOrAdd(key) = std::move(value); }

    TValue* Find(const TKey& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const TValue* Find(const TKey& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }

    bool Remove(const TKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        size_t at = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : index_) {
            if (i > at) --i;
        }
        return true;
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }
    void Reserve(size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<value_type> entries_;
    std::unordered_map<TKey, size_t> index_;
};

}  // namespace game
