#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// A dictionary that enumerates in the order keys were added. Tables rely on it: rows are built and
// listed in the order of the file. The entries live in one vector and the index is an open-addressed
// table of positions into it, so adding a row allocates nothing once the dictionary has its size (a
// node-based map would allocate once per row). Removal is rare (dropping a waiting row), so it is
// allowed to cost a re-index.
template <class TKey, class TValue>
class OrderedDictionary {
public:
    using value_type = std::pair<TKey, TValue>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Adds the pair unless the key is present; returns false (and keeps the first value) when it is.
    bool TryAdd(const TKey& key, TValue value) {
        size_t slot = Probe(key);
        if (slots_[slot] != EMPTY) return false;
        Insert(slot, key, std::move(value));
        return true;
    }

    // The value slot of a key, added at the end (default-constructed) when the key is new.
    TValue& FindOrAdd(const TKey& key) {
        size_t slot = Probe(key);
        if (slots_[slot] != EMPTY) return entries_[slots_[slot]].second;
        return Insert(slot, key, TValue());
    }

    // Sets the value of a key, adding the key at the end when it is new.
    void Set(const TKey& key, TValue value) { FindOrAdd(key) = std::move(value); }

    TValue* Find(const TKey& key) {
        if (entries_.empty()) return nullptr;
        uint32_t at = slots_[Probe(key)];
        return at == EMPTY ? nullptr : &entries_[at].second;
    }
    const TValue* Find(const TKey& key) const { return const_cast<OrderedDictionary*>(this)->Find(key); }
    bool ContainsKey(const TKey& key) const { return Find(key) != nullptr; }

    bool Remove(const TKey& key) {
        if (entries_.empty()) return false;
        uint32_t at = slots_[Probe(key)];
        if (at == EMPTY) return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        Rebuild(slots_.size());
        return true;
    }

    void Clear() {
        entries_.clear();
        slots_.clear();
    }
    void Reserve(size_t n) {
        entries_.reserve(n);
        if (SlotsFor(n) > slots_.size()) Rebuild(SlotsFor(n));
    }

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    static constexpr uint32_t EMPTY = UINT32_MAX;

    // At most half the slots are used, so probes stay short; always a power of two.
    static size_t SlotsFor(size_t n) {
        size_t s = 16;
        while (s < n * 2) s *= 2;
        return s;
    }
    // The slot holding `key`, or the empty slot where it would go. Slots must exist.
    size_t Probe(const TKey& key) {
        if (slots_.empty()) Rebuild(SlotsFor(0));
        const size_t mask = slots_.size() - 1;
        for (size_t i = std::hash<TKey>{}(key) & mask;; i = (i + 1) & mask)
            if (slots_[i] == EMPTY || entries_[slots_[i]].first == key) return i;
    }
    TValue& Insert(size_t slot, const TKey& key, TValue&& value) {
        slots_[slot] = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back(key, std::move(value));
        if (entries_.size() * 2 > slots_.size()) Rebuild(SlotsFor(entries_.size()));
        return entries_.back().second;
    }
    void Rebuild(size_t slotCount) {
        slots_.assign(slotCount, EMPTY);
        const size_t mask = slotCount - 1;
        for (size_t e = 0; e < entries_.size(); ++e) {
            size_t i = std::hash<TKey>{}(entries_[e].first) & mask;
            while (slots_[i] != EMPTY) i = (i + 1) & mask;
            slots_[i] = static_cast<uint32_t>(e);
        }
    }

    std::vector<value_type> entries_;
    std::vector<uint32_t> slots_;
};

}  // namespace game
