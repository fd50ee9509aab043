#pragma once
// A scene-component singleton: found in the loaded scenes or created on first access. Once the
// application quits, Instance() answers null and callers skip their work.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"

namespace game {

template <class T>
class InnerMonoSingleton : public engine::Component {
public:
    static T* Instance() {
        // The quitting flag is the running engine's: a test's next engine starts afresh.
        if (engine::Application::isQuitting()) return nullptr;
        if (!s_instance) {
            T* made = Instantiate();
            if (!s_instance) s_instance = engine::Ref<T>(made);
        }
        return s_instance.get();
    }
    static bool HasInstance() { return static_cast<bool>(s_instance); }

    virtual void InitSingleton() {}


protected:
    // A component of this type registers itself only when no instance is stored yet.
    void Awake() override {
        if (!s_instance) {
            s_instance = engine::Ref<T>(static_cast<T*>(this));
            // When the application quits the stored instance is cleared. The listener belongs to this
            // registration and goes with it, so a singleton made once per battle leaves none behind.
            if (auto* e = engine::Engine::Current()) {
                quitEngine_ = e;
                quitListener_ = e->AddQuitListener([] { s_instance.reset(); });
            }
            InitSingleton();
        }
    }
    void OnDestroy() override {
        if (quitEngine_ && quitEngine_ == engine::Engine::Current()) quitEngine_->RemoveQuitListener(quitListener_);
        quitEngine_ = nullptr;
    }

private:
    static T* Instantiate() {
        if (T* found = engine::FindObjectOfType<T>()) {
            found->InitSingleton();
            return found;
        }
        auto* go = engine::GameObject::Create("[Singleton]" + engine::ShortTypeName<T>());
        return go->template AddComponent<T>();
    }
    static inline engine::Ref<T> s_instance;
    engine::Engine* quitEngine_ = nullptr;
    int quitListener_ = 0;
};

}  // namespace game
