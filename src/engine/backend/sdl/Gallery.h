#pragma once
// The content gallery (`tiles --gallery`): shows a built-in sample of the toolkit and then every
// template of the built-in resources, one after another, with a caption naming it. Space, Right or a
// click moves on, Left goes back, Escape quits; each stays `interval` seconds otherwise. With a
// screenshot path it pictures each one once ("<file>-<nn>-<name>.png") and quits.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class SdlBackend;
class Text;
class Transform;

class Gallery : public Component {
public:
    SdlBackend* backend = nullptr;
    std::string screenshotPath;
    float interval = 3;
    // Resource paths of the templates to show (found under the resources folder when left empty).
    std::vector<std::string> templates;

    static std::vector<std::string> FindTemplates();

    // Some templates hold layout only and get their look from the code that uses them (the battle's
    // tiles and effects). Whoever owns such a template stages it: `stage` builds it under the gallery's
    // canvas dressed as in use and returns the object the gallery removes when it moves on. A template
    // without a stage is instantiated as it stands.
    using Stage = std::function<GameObject*(Transform* canvas)>;
    static void SetStage(const std::string& templatePath, Stage stage);
    static void ClearStages();
    // The picture file of item `index` named `name` for a screenshot path "dir/shot.png".
    static std::string PictureName(const std::string& screenshotPath, int index, const std::string& name);

protected:
    void Start() override;
    void Update() override;

private:
    void Show(int index);
    int count() const { return static_cast<int>(templates.size()) + 1; }

    int index_ = -1;
    float shownFor_ = 0;
    int framesShown_ = 0;
    Ref<GameObject> canvas_, current_;
    Ref<Text> caption_;
};

// A small tree of every kind of drawing under `canvas`: plain quads, sliced and filled images, texts,
// a button, a vertical layout and a particle burst. The gallery shows it first; tests picture it.
GameObject* BuildToolkitSample(Transform* canvas);

}  // namespace engine
