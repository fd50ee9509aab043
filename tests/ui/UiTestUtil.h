#pragma once
// Shared set-up for the animation and sound tests: a headless engine stepping a quarter of a second
// per frame (exact in binary floats, so expected values are plain numbers).
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/core/GameObject.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        backend->SetStep(0.25);
    }

    // Adds T to a new object while it is inactive, lets `setup` fill the fields (as a template
    // would), then activates it so Awake and OnEnable see the settings.
    template <class T, class F>
    T* Make(F&& setup, engine::Transform* parent = nullptr, const char* name = "anim") {
        auto* go = engine::GameObject::Create(name, parent);
        go->SetActive(false);
        T* c = go->AddComponent<T>();
        setup(*c);
        go->SetActive(true);
        return c;
    }
    template <class T>
    T* Make() {
        return Make<T>([](T&) {});
    }
};
