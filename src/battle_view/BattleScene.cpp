/*
 * Builds the objects a battle runs on: a camera, the playing field and the object that carries the
 * battle controller. The field comes from the resource manager when one runs, straight from the
 * engine's resources otherwise, and is a bare canvas as a last resort. The view's components are
 * registered before anything is built, and the controller has its services before its first frame.
 */
#include "battle_view/BattleScene.h"

#include "battle/BattleMainController.h"
#include "battle_view/BattleViewServices.h"
#include "battle_view/RegisterBattleViewComponents.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "resources/ResourceMgr.h"

namespace game {
namespace {

const char* const FIELD_TEMPLATE = "Battle/Scene/BattleField";

engine::GameObject* BuildField() {
    // A running resource manager is the sole source: if it can't supply the field, the direct load
    // isn't tried and the bare canvas is used.
    if (ResourceMgr* set = ResourceMgr::singleton()) {
        if (engine::GameObject* field = set->AddGameInstance(FIELD_TEMPLATE)) return field;
    } else if (auto templ = engine::Resources::Load<engine::Template>(FIELD_TEMPLATE)) {
        if (engine::GameObject* field = templ->Instantiate()) return field;
    }
    // Without the template the battle still has its canvas, so tiles show on a plain field.
    engine::Log::Error(std::string("BuildBattleScene: no ") + FIELD_TEMPLATE);
    // The canvas has the name of the template's own, so a lookup by name still finds one. It has
    // no "Tracks" child, so the placing of the lane graphics is skipped.
    engine::GameObject* canvas = engine::GameObject::CreateUI("CanvasBattle");
    canvas->AddComponent<engine::Canvas>();
    return canvas;
}

}  // namespace

void BuildBattleScene(engine::Scene&, IBattleCmdWindows* windows, const std::string& backgroundSkin) {
    RegisterBattleViewComponents();
    engine::GameObject* cam = engine::GameObject::Create("BattleCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->backgroundColor = {0.05f, 0.06f, 0.10f, 1.0f};
    BuildField();

    engine::GameObject* root = engine::GameObject::Create("BattleMainController");
    // Services first: the controller builds its collaborators from them when it starts.
    auto* controller = root->AddComponent<BattleMainController>();
    auto services = std::make_shared<BattleViewServices>(windows);
    services->backgroundSkin = backgroundSkin;
    controller->SetServices(services);
    controller->battleCam = cam;
}

}  // namespace game
