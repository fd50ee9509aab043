#include "battle_view/BattleGalleryStages.h"

#include <memory>

#include "battle_view/BattleEffectManager.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"

namespace game {
namespace {

// What is done to the staged tile after it is shown.
enum class Act { Show, Press, Hold, WrongTouch };

struct Scene {
    PlayNodeType type;
    std::vector<VexaBlockData> blocks;
    Act act;
};

// Owns what a staged field needs and lets it go with the field: the game's resource services when
// nothing else runs them (the gallery starts none), the effect manager and its chart.
class GalleryBattleField : public engine::Component {
public:
    std::unique_ptr<ResLoadMgr> loads;
    std::unique_ptr<ResourceMgr> resources;
    std::unique_ptr<VexaBattleData> chart;
    std::unique_ptr<BattleEffectManager> effects;

protected:
    void OnDestroy() override {
        effects.reset();
        resources.reset();
        loads.reset();
    }
};

BattleEffectInputData Perfect(float beatDiv) {
    BattleEffectInputData d;
    d.beatDiv = beatDiv;
    d.judgeResult.type = TouchJudgeType::Right;
    d.judgeResult.qualityId = TouchJudgeQuality::Perfect;
    return d;
}

engine::GameObject* StageField(engine::Transform* canvas, const Scene& scene) {
    // The battle's node parent is found by this name, as in the battle scene.
    engine::GameObject* field = engine::GameObject::CreateUI("CanvasBattle", canvas);
    field->rectTransform()->Stretch();
    auto* owner = field->AddComponent<GalleryBattleField>();
    if (!ResLoadMgr::singleton()) owner->loads = std::make_unique<ResLoadMgr>();
    if (!ResourceMgr::singleton()) owner->resources = std::make_unique<ResourceMgr>();

    owner->chart = std::make_unique<VexaBattleData>();
    owner->chart->sampleRate = 44100;
    owner->chart->samplePerBeat = 22050;
    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->bpm = 120;
    phase->baseBeat = 1;
    auto node = std::make_unique<VexaPlayNodeData>();
    node->type = scene.type;
    node->blocks = scene.blocks;
    phase->AddNode(std::move(node));
    owner->chart->phases.push_back(std::move(phase));

    // Four beat divisions on the screen, as a battle at its first pace shows.
    owner->effects = std::make_unique<BattleEffectManager>(4.0f);
    BattleEffectManager& fx = *owner->effects;
    fx.Init(*owner->chart);
    fx.SetNodeDisplay(0);
    fx.SetMove({{0, 0.25f}});
    const float start = scene.blocks.front().start;
    switch (scene.act) {
        case Act::Show: break;
        case Act::Press: fx.SetPressDownEffect(0, Perfect(start)); break;
        case Act::Hold:
            fx.SetPressDownEffect(0, Perfect(start));
            fx.SetPressEffect(0, Perfect(start + 1.0f));
            break;
        case Act::WrongTouch:
            fx.SetErrorEffectTrans(0, 2, start + 0.5f);
            // The marker blinks, lit in the first half of each interval; a slow blink keeps it lit
            // for the few frames before the picture.
            fx.OpenErrorEffect(2.0f);
            break;
    }
    return field;
}

}  // namespace

std::vector<std::pair<std::string, BattleGalleryStage>> BattleGalleryStages() {
    const std::pair<std::string, Scene> scenes[] = {
        {"Battle/Node/Start", {PlayNodeType::Start, {{1, 0, 1}}, Act::Show}},
        {"Battle/Node/Single", {PlayNodeType::Single, {{1, 0, 1}}, Act::Show}},
        {"Battle/Node/Double", {PlayNodeType::Double, {{0, 0, 1}, {2, 0, 1}}, Act::Show}},
        {"Battle/Node/Long", {PlayNodeType::Long, {{2, 0, 2}}, Act::Show}},
        {"Battle/Node/Accompany", {PlayNodeType::Accompany, {{0, 0, 3}, {2, 0.5f, 1}, {3, 1.5f, 1.5f}}, Act::Show}},
        {"Battle/Other/Error", {PlayNodeType::Single, {{0, 0, 1}}, Act::WrongTouch}},
        {"Battle/NodeEffect/Default/SingleEffect", {PlayNodeType::Single, {{1, 0, 1}}, Act::Press}},
        {"Battle/NodeEffect/Default/LongEffect", {PlayNodeType::Long, {{2, 0, 3}}, Act::Hold}},
        {"Battle/NodeBG/Default/SingleBG", {PlayNodeType::Single, {{1, 0, 1}}, Act::Show}},
        {"Battle/NodeBG/Default/LongBG", {PlayNodeType::Long, {{2, 0, 2}}, Act::Show}},
    };
    std::vector<std::pair<std::string, BattleGalleryStage>> out;
    for (const auto& [path, scene] : scenes)
        out.emplace_back(path, [scene](engine::Transform* canvas) { return StageField(canvas, scene); });
    return out;
}

}  // namespace game
