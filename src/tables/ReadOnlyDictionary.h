/*
 * Forwards lookups and enumeration to a dictionary held by pointer and throws std::logic_error
 * from the changing methods. Nothing is copied at construction, so later changes by the owner show
 * through, and the owner must outlive the view.
 */
#pragma once
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

// A read-only view of a dictionary that someone else owns: lookups and enumeration go to the wrapped
// dictionary, every change is refused.
template <class TKey, class TValue, class Dictionary = std::unordered_map<TKey, TValue>>
class ReadOnlyDictionary {
public:
    using const_iterator = typename Dictionary::const_iterator;

    explicit ReadOnlyDictionary(const Dictionary& dictionary) : dic(&dictionary) {}

    // Unlike operator[] of std::unordered_map, this inserts nothing: with the default Dictionary a
    // missing key throws std::out_of_range.
    const TValue& operator[](const TKey& key) const { return dic->at(key); }
    const TValue& at(const TKey& key) const { return dic->at(key); }
    // A missing key leaves value as the caller set it.
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = dic->find(key);
        if (it == dic->end()) return false;
        value = it->second;
        return true;
    }
    bool ContainsKey(const TKey& key) const { return dic->find(key) != dic->end(); }
    // True only when the key is present and its value equals the given one as well.
    bool Contains(const std::pair<const TKey, TValue>& item) const {
        auto it = dic->find(item.first);
        return it != dic->end() && it->second == item.second;
    }
    size_t Count() const { return dic->size(); }
    // A copied snapshot in the dictionary's own enumeration order, so it stays usable after the
    // owner changes the dictionary.
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        for (const auto& entry : *dic) keys.push_back(entry.first);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        for (const auto& entry : *dic) values.push_back(entry.second);
        return values;
    }
    const_iterator begin() const { return dic->begin(); }
    const_iterator end() const { return dic->end(); }

    void Add(const TKey&, const TValue&) { ThrowReadOnly(); }
    void Add(const std::pair<const TKey, TValue>&) { ThrowReadOnly(); }
    void Set(const TKey&, const TValue&) { ThrowReadOnly(); }
    // No return is needed here because ThrowReadOnly is [[noreturn]].
    bool Remove(const TKey&) { ThrowReadOnly(); }
    bool Remove(const std::pair<const TKey, TValue>&) { ThrowReadOnly(); }
    void Clear() { ThrowReadOnly(); }
    bool IsReadOnly() const { return true; }

private:
    [[noreturn]] static void ThrowReadOnly() { throw std::logic_error("This dictionary is read-only"); }

    const Dictionary* dic;
};

}  // namespace game
