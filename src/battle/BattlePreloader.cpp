/*
 * Runs one song load at a time, spread over frames. LoadLevel drops what the previous load left,
 * puts the song's instance in the scene, settles the lane seed and starts a chart loader. Update
 * polls that loader and, once it reports done, takes the chart and makes a fresh score collector.
 * A non-null configLoader marks a load as pending, while battleData and loadState carry its
 * outcome to readers.
 */
#include "battle/BattlePreloader.h"

#include "battle/EventTrackConfigLoader.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "resources/BResources.h"
#include "tables/TableMgr.h"

namespace game {

BattlePreloader::BattlePreloader() = default;
BattlePreloader::~BattlePreloader() = default;

void BattlePreloader::Awake() {
    InnerMonoSingleton<BattlePreloader>::Awake();
    if (!gameObject()->parent()) gameObject()->DontDestroyOnLoad();
}

// A key that is absent leaves its field as it was, so {"baseScore": 2} changes that one value
// alone.
void BattlePreloader::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    displayLength = s.value("displayLength", displayLength);
    judgeLineOffset = s.value("judgeLineOffset", judgeLineOffset);
    reliveCount = s.value("reliveCount", reliveCount);
    reliveSlowDownDuration = s.value("reliveSlowDownDuration", reliveSlowDownDuration);
    breakComboBoundary = s.value("breakComboBoundary", breakComboBoundary);
    baseScore = s.value("baseScore", baseScore);
}

void BattlePreloader::LoadLevel(int id, bool, bool) {
    levelId = 0;
    if (configLoader) configLoader->Dispose();
    configLoader.reset();
    battleData.reset();
    ScoreCollector.reset();
    loadState = PreloadState::Undefine;
    // The previous song's instance goes at once: the registry answers the earliest song still
    // present, and a reload in the same scene must read the new song's data.
    if (engine::GameObject* old = songInstance_.get()) engine::Object::DestroyImmediate(old);
    songInstance_.reset();

    TableMgr* tables = TableMgr::singleton();
    Music_TableItem* row = tables ? tables->MusicTable.GetItemByID(id) : nullptr;
    if (!row) {
        engine::Log::Error("BattlePreloader: no Music row " + std::to_string(id));
        loadState = PreloadState::Error;
        return;
    }
    if (auto templ = BResources::Load<engine::Template>(row->perfab()))
        songInstance_ = engine::Ref<engine::GameObject>(templ->Instantiate(engine::Vector3{}, engine::Vector3{}));

    // Read only after the template is instantiated, since the instance is what registers the
    // timing.
    auto timing = MusicTimingRegistry::Instance().Current();
    // The one-time seed goes before the fixed one, and the engine's generator is asked only when
    // neither is set.
    seed_ = nextSeed_ ? *nextSeed_ : fixedSeed_ ? *fixedSeed_ : static_cast<uint32_t>(engine::Random::Generator()());
    nextSeed_.reset();
    // Kept in a member because the loader gets a reference to it and may still be working after
    // this call returns.
    seeded_ = std::make_unique<SeededBattleRandom>(seed_);
    IBattleRandom& random = random_ ? *random_ : *seeded_;
    if (makeConfigLoader) configLoader = makeConfigLoader(timing, row->EventTrackName(), row->basebeat, random);
    else configLoader = std::make_unique<EventTrackConfigLoader>(timing, row->EventTrackName(), row->basebeat, random);
    if (!configLoader) {
        loadState = PreloadState::Error;
        return;
    }
    configLoader->Load();
    levelId = id;
}

void BattlePreloader::Update() {
    // Only a pending load finishes here; a finished chart and its collector stay as they are.
    if (!configLoader || !configLoader->IsLoaded()) return;
    // The shared chart is taken before the loader is disposed and dropped.
    battleData = configLoader->GetBattleData();
    configLoader->Dispose();
    configLoader.reset();
    if (battleData) {
        ScoreCollector = std::make_shared<BattleScoreCollector>();
        ScoreCollector->Init(breakComboBoundary, baseScore);
        loadState = PreloadState::Loaded;
    } else {
        loadState = PreloadState::Error;
    }
}

}  // namespace game
