#pragma once
#include <memory>

namespace game {

// A plain object created on first access with its parameterless constructor; InitSingleton runs once,
// right after the instance is stored.
template <class T>
class InnerSingleton {
public:
    static T& Instance() {
        if (!s_instance) {
            s_instance.reset(new T());
            s_instance->InitSingleton();
        }
        return *s_instance;
    }
    // Tests start from a clean slate with this; the game never drops its inner singletons.
    static void ResetInstanceForTests() { s_instance.reset(); }

    virtual ~InnerSingleton() = default;

protected:
    virtual void InitSingleton() {}

private:
    static inline std::unique_ptr<T> s_instance;
};

}  // namespace game
