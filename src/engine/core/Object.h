#pragma once
// Base of everything that lives in a scene, and handles that know whether their object is still alive.
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    int GetInstanceID() const { return instanceId_; }

    // False once the object has been destroyed (at the end of the frame in which Destroy was asked,
    // or at once for DestroyImmediate).
    bool IsAlive() const { return *token_ != nullptr; }
    // True from the moment Destroy was asked until the object is gone.
    bool IsDestroying() const { return destroying_; }

    // Destroys a GameObject (with its children) or a single component at the end of the frame.
    static void Destroy(Object* obj, float delaySeconds = 0);
    static void DestroyImmediate(Object* obj);

    const std::shared_ptr<Object*>& Token() const { return token_; }

protected:
    friend class Engine;
    friend class GameObject;
    bool destroying_ = false;

private:
    std::shared_ptr<Object*> token_;
    int instanceId_;
};

// A weak reference to a scene object or component: empty once the object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : ptr_(obj) {
        if (obj) token_ = obj->Token();
    }
    T* get() const {
        auto locked = token_.lock();
        return (locked && *locked) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<Object*> token_;
};

}  // namespace engine
