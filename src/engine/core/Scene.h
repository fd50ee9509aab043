#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Component;

// A loaded scene: a name and its root objects in order.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool isLoaded() const { return true; }

    // The scene new root objects go into.
    static Scene* Active();

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Progress of an asynchronous scene load; done in a later frame than the one that asked for it.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    bool allowSceneActivation = true;
    std::function<void()> completed;
};

// Scenes are registered by name with a function that builds their objects.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void RegisterScene(const std::string& name, Builder build);
    static bool IsRegistered(const std::string& name);
    // Starts loading; the load completes in a later frame: objects of the old scene that are not kept
    // across loads are destroyed, the new scene is built, then `onLoaded` and the sceneLoaded listeners run.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          std::function<void()> onLoaded = {});
    static Scene* GetActiveScene();
    static std::string ActiveSceneName();
    static void AddSceneLoadedListener(std::function<void(Scene&)> listener);
};

}  // namespace engine
