/*
 * Stores values by key and calls a key's subscribers when Set brings a different value. An entry
 * may begin with either Set or Register, and `isInit` tells a key that has only subscribers from
 * one that has a value. Callbacks run inside Set, before the new value is stored.
 */
#include "app/DataMonitorCenter.h"

#include <algorithm>
#include <cmath>

namespace game {

bool DataValueEquals(const DataValue& a, const DataValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        return *fa == fb || (std::isnan(*fa) && std::isnan(fb));
    }
    if (const double* da = std::get_if<double>(&a)) {
        double db = std::get<double>(b);
        return *da == db || (std::isnan(*da) && std::isnan(db));
    }
    return a == b;
}

void DataMonitorCenter::Set(const std::string& key, DataValue value) {
    auto it = dataDic.find(key);
    if (it == dataDic.end()) {
        auto entry = std::make_shared<DataMonitorStruct>();
        entry->val = std::move(value);
        entry->isInit = true;
        dataDic.emplace(key, std::move(entry));
        return;
    }
    std::shared_ptr<DataMonitorStruct> entry = it->second;
    if (!entry->isInit || !DataValueEquals(entry->val, value)) {
        // The subscribers called are those registered when the change happened; a callback that
        // registers or unregisters takes effect from the next change.
        std::vector<DataChangeHandler> callees = entry->onChange;
        // Get called from inside a callback still returns the previous state; the new value is
        // only in the argument.
        for (const auto& cb : callees) cb(value);
    }
    entry->val = std::move(value);
    entry->isInit = true;
}

bool DataMonitorCenter::Get(const std::string& key, DataValue& value) const {
    auto it = dataDic.find(key);
    if (it != dataDic.end() && it->second->isInit) {
        value = it->second->val;
        return true;
    }
    value = std::monostate{};
    return false;
}

void DataMonitorCenter::Register(const std::string& key, const DataChangeHandler& onChange) {
    auto it = dataDic.find(key);
    if (it == dataDic.end()) {
        auto entry = std::make_shared<DataMonitorStruct>();
        if (onChange) entry->onChange.push_back(onChange);
        dataDic.emplace(key, std::move(entry));
        return;
    }
    auto& list = it->second->onChange;
    // Taking the handler out first keeps it in the list once; registering it again moves it to the
    // end of the call order.
    list.erase(std::remove(list.begin(), list.end(), onChange), list.end());
    if (onChange) list.push_back(onChange);
}

void DataMonitorCenter::Unregister(const std::string& key, const DataChangeHandler& onChange) {
    auto it = dataDic.find(key);
    if (it == dataDic.end()) return;
    auto& list = it->second->onChange;
    // Like a delegate, removing takes out the last registration of that callback.
    auto rit = std::find(list.rbegin(), list.rend(), onChange);
    // A reverse iterator's base() lies one element past the one it refers to, so stepping on first
    // gives the forward iterator of the match itself. In {A, B, A}, unregistering A erases index
    // 2.
    if (rit != list.rend()) list.erase(std::next(rit).base());
}

void DataMonitorCenter::ClearAllRegister(const std::string& key) {
    auto it = dataDic.find(key);
    if (it != dataDic.end()) it->second->onChange.clear();
}

// Drops the value and the subscribers together, while ClearAllRegister keeps the value.
void DataMonitorCenter::Remove(const std::string& key) { dataDic.erase(key); }

}  // namespace game
