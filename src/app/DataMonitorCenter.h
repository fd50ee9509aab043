#pragma once
// The watched-value hub: the battle publishes values (score, combo, medal, progress) under fixed keys and
// windows and controllers subscribe to their changes without knowing who sets them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/InnerSingleton.h"

namespace game {

// A boxed value. std::monostate is "no value". Two boxes are equal only when they hold the same type and
// the same value (an int 1 is not a long long 1), and a NaN float equals a NaN float so re-publishing
// the same NaN does not wake every subscriber again.
using DataValue = std::variant<std::monostate, int, float, double, bool, std::string, long long>;

bool DataValueEquals(const DataValue& a, const DataValue& b);

// A subscriber callback with an identity. Copies of one handler are the same subscriber, so a window can
// keep its handler as a member, register it, register it again, and later unregister it.
class DataChangeHandler {
public:
    using Func = std::function<void(const DataValue&)>;

    DataChangeHandler() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const DataValue&> &&
                                                !std::is_same_v<std::decay_t<F>, DataChangeHandler>>>
    DataChangeHandler(F&& f) : func_(std::make_shared<Func>(std::forward<F>(f))) {}

    void operator()(const DataValue& v) const {
        if (func_ && *func_) (*func_)(v);
    }
    explicit operator bool() const { return func_ && *func_; }
    friend bool operator==(const DataChangeHandler& a, const DataChangeHandler& b) { return a.func_ == b.func_; }

private:
    std::shared_ptr<Func> func_;
};

struct DataMonitorStruct {
    DataValue val;
    std::vector<DataChangeHandler> onChange;
    bool isInit = false;
};

class DataMonitorCenter : public InnerSingleton<DataMonitorCenter> {
public:
    void Set(const std::string& key, DataValue value);
    // Any of the boxed types; texts given as character arrays are stored as std::string.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, DataValue>>>
    void Set(const std::string& key, T&& value) {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            Set(key, DataValue(std::string(value)));
        } else {
            Set(key, DataValue(std::forward<T>(value)));
        }
    }

    // True with the value when the key exists and a value has been set; false with no value otherwise.
    bool Get(const std::string& key, DataValue& value) const;

    // The value as T when it is set and holds exactly that type.
    template <class T>
    std::optional<T> GetAs(const std::string& key) const {
        DataValue v;
        if (!Get(key, v)) return std::nullopt;
        if (const T* p = std::get_if<T>(&v)) return *p;
        return std::nullopt;
    }

    void Register(const std::string& key, const DataChangeHandler& onChange);
    void Unregister(const std::string& key, const DataChangeHandler& onChange);
    void ClearAllRegister(const std::string& key);
    void Remove(const std::string& key);

    bool Contains(const std::string& key) const { return dataDic.count(key) != 0; }

    // Entries are shared so that a subscriber which removes or replaces its key while being called does
    // not pull the entry out from under the call in progress.
    std::unordered_map<std::string, std::shared_ptr<DataMonitorStruct>> dataDic;
};

}  // namespace game
