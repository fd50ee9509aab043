// The resource cache and resource sets over the built-in resources.
#include "ResourcesFixture.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using engine::LogLevel;
using game::BaseLoadInfo;

namespace {
// Gives 0 both for a missing entry and for an entry without references, so tests that need the
// entry gone ask FindLoadInfo instead. The shared_ptr held here doesn't affect the number, because
// RefCount is the entry's own tally.
int Count(game::ResLoadMgr& cache, const std::string& path) {
    auto info = cache.FindLoadInfo(path);
    return info ? info->RefCount() : 0;
}
}  // namespace

// Follows one cache entry up from 1 to 4 references and back until it is freed, with two sets
// sharing it. A set's record keeps a count of its own, apart from the cache's.
TEST_F(ResourcesTest, CacheCountsOneReferencePerSetAndPerInstance) {
    Res("Prefab/Tile.json", restest::SimpleTemplate("Tile"));
    game::ResourceSet other("Other");

    // Two registrations in one set hold one cache reference; the set's own count says two.
    ASSERT_TRUE(mgr->AddResource("Prefab/Tile"));
    ASSERT_TRUE(mgr->AddResource("Prefab/Tile"));
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 1);
    EXPECT_EQ(mgr->resources["Prefab/Tile"]->RefCount(), 2);
    // Another set and two instances add one each.
    other.AddResource("Prefab/Tile");
    engine::GameObject* a = mgr->AddGameInstance("Prefab/Tile");
    engine::GameObject* b = other.AddGameInstance("Prefab/Tile");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // One for mgr's record, one for other's record and one for each instance: 1 + 1 + 2 = 4.
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 4);

    // The first delete only lowers the record's count from 2 to 1, so the cache still says 4. The
    // second brings it to 0, which removes the record and returns its single cache reference,
    // leaving 3.
    mgr->DeleteResource("Prefab/Tile");
    EXPECT_EQ(mgr->resources.count("Prefab/Tile"), 1u);
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 4);
    mgr->DeleteResource("Prefab/Tile");
    EXPECT_EQ(mgr->resources.count("Prefab/Tile"), 0u);
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 3);
    // Taken before the delete, since the raw pointer must not be used afterwards; the Ref turns
    // false once the object is destroyed.
    engine::Ref<engine::GameObject> aRef(a);
    EXPECT_TRUE(mgr->DeleteInstance(a, true));
    EXPECT_FALSE(aRef);
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 2);
    // Clearing the other set gives back its resource and its instance: the entry is freed.
    other.ClearAllInstanceAndResource();
    EXPECT_FALSE(cache->FindLoadInfo("Prefab/Tile"));
    // Lets a frame end before the scene is read, so that objects whose destruction waits for that
    // moment are gone too.
    Frames(1);
    EXPECT_TRUE(engine::SceneManager::GetActiveScene()->roots().empty());
}

// Covers a synchronous load that overtakes an asynchronous one, then callbacks on loaded and on
// pending paths. The callbacks capture locals by reference, so each load has to end before the
// test returns.
TEST_F(ResourcesTest, SynchronousLoadFinishesAPendingAsyncLoadAndSubscribersHearOnce) {
    Res("Prefab/Win.json", restest::SimpleTemplate("Win"));
    int heard = 0;
    std::shared_ptr<BaseLoadInfo> heardInfo;
    auto info = cache->ResourceLoadAsync("Prefab/Win", [&](const std::shared_ptr<BaseLoadInfo>& i) {
        ++heard;
        heardInfo = i;
    });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->LoadedState(), BaseLoadInfo::LoadState::Loding);
    EXPECT_TRUE(info->IsLoadAsync());
    EXPECT_FALSE(info->GetResObject());

    // The synchronous call joins the pending entry instead of making a second one: same pointer,
    // already loaded, and 1 + 1 = 2 references.
    auto sync = cache->ResourceLoad("Prefab/Win");
    EXPECT_EQ(sync, info);
    EXPECT_EQ(sync->LoadedState(), BaseLoadInfo::LoadState::Loded);
    ASSERT_TRUE(sync->GetResObject());
    EXPECT_EQ(sync->RefCount(), 2);
    EXPECT_EQ(heard, 0);  // the end is signalled by the engine's request, on a later frame
    // Kept for comparison after the asynchronous request ends. If that late end replaced the
    // object, users of the synchronous result would hold a different template from later callers.
    auto object = sync->GetResObject();
    Frames(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardInfo, info);
    EXPECT_EQ(info->GetResObject(), object);  // the synchronous load's object stands
    // Two more frames show that the callback isn't repeated once it has run.
    Frames(2);
    EXPECT_EQ(heard, 1);

    // A cached, loaded path answers before ResourceLoadAsync returns.
    bool now = false;
    // No frame runs between this call and the check, so the callback must fire inside the call. It
    // still takes a reference, the third one.
    cache->ResourceLoadAsync("Prefab/Win", [&](const std::shared_ptr<BaseLoadInfo>&) { now = true; });
    EXPECT_TRUE(now);
    EXPECT_EQ(info->RefCount(), 3);
    // A second asynchronous user of a pending load is told at the same end.
    Res("Prefab/Other.json", restest::SimpleTemplate("Other"));
    int first = 0, second = 0;
    cache->ResourceLoadAsync("Prefab/Other", [&](const std::shared_ptr<BaseLoadInfo>&) { ++first; });
    cache->ResourceLoadAsync("Prefab/Other", [&](const std::shared_ptr<BaseLoadInfo>&) { ++second; });
    EXPECT_EQ(first + second, 0);
    Frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Each call takes its own reference while the load is still pending, so two callers must also
    // release twice.
    EXPECT_EQ(Count(*cache, "Prefab/Other"), 2);
}

TEST_F(ResourcesTest, SetAsyncResourcesAndInstances) {
    Res("Prefab/Card.json", R"({"root": {"name": "Card", "position": [1, 1, 0]}})");
    std::shared_ptr<game::ResourceSet::ResourceInfo> got;
    // The record is returned at once, but the callback gets it only after the load has ended; both
    // are the same record.
    auto record = mgr->AddResourceAsync("Prefab/Card", [&](const std::shared_ptr<game::ResourceSet::ResourceInfo>& r) { got = r; });
    ASSERT_TRUE(record);
    EXPECT_FALSE(got);
    Frames(2);
    ASSERT_EQ(got, record);
    EXPECT_TRUE(got->GetResObject());
    EXPECT_EQ(got->Path(), "Prefab/Card");

    engine::GameObject* inst = nullptr;
    // The position passed in replaces the template's [1, 1, 0], which is why x reads 3 below.
    mgr->AddGameInstanceAsync("Prefab/Card", {3, 4, 0}, {0, 0, 0}, [&](engine::GameObject* g) { inst = g; });
    ASSERT_TRUE(inst);  // the template was cached: at once
    EXPECT_FLOAT_EQ(inst->transform().position().x, 3);
    EXPECT_EQ(Count(*cache, "Prefab/Card"), 2);

    // A set destroyed while its instance was loading gives the reference back and makes nothing.
    Res("Prefab/Late.json", restest::SimpleTemplate("Late"));
    auto doomed = std::make_unique<game::ResourceSet>("Doomed");
    bool called = false;
    doomed->AddGameInstanceAsync("Prefab/Late", [&](engine::GameObject*) { called = true; });
    // The reference is taken when the instance is requested, not when the load ends, so Destroy
    // has one to give back.
    EXPECT_EQ(Count(*cache, "Prefab/Late"), 1);
    doomed->Destroy();
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(cache->FindLoadInfo("Prefab/Late"));
}

// Every block has its own LogCapture. The first two expect the same text, so a shared capture
// would let the second pass on the first one's message.
TEST_F(ResourcesTest, FailureRowsLogTheirTextsAndChangeNothing) {
    {
        engine::LogCapture cap;
        // A failed synchronous load leaves no entry behind, so the next block starts with an
        // uncached path.
        EXPECT_FALSE(cache->ResourceLoad("Prefab/None"));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Not Exist Resource File :[Prefab/None]"));
        EXPECT_FALSE(cache->FindLoadInfo("Prefab/None"));
    }
    {
        engine::LogCapture cap;
        int calls = 0;
        // Unlike the synchronous call, this returns an entry for a missing file, in the Error
        // state. Callers have to look at the state, as a non-null result doesn't mean success.
        auto info = cache->ResourceLoadAsync("Prefab/None", [&](const std::shared_ptr<BaseLoadInfo>&) { ++calls; });
        ASSERT_TRUE(info);
        EXPECT_EQ(info->LoadedState(), BaseLoadInfo::LoadState::Error);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Not Exist Resource File :[Prefab/None]"));
        EXPECT_EQ(cache->FindLoadInfo("Prefab/None"), info);  // a failed asynchronous start stays cached
        EXPECT_EQ(calls, 0);  // the forwarder drops the empty answer
        // A later synchronous load returns the cached error entry with one more reference.
        auto again = cache->ResourceLoad("Prefab/None");
        EXPECT_EQ(again, info);
        EXPECT_EQ(info->RefCount(), 2);
    }
    {
        engine::LogCapture cap;
        // Uses a fresh path, because "Prefab/None" now has a cached error entry and would take
        // another route.
        EXPECT_FALSE(mgr->AddResource("Prefab/Gone"));
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not find Resource [Prefab/Gone]"));
        EXPECT_FALSE(mgr->AddGameInstance("Prefab/Gone"));
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not find instance [Prefab/Gone]"));
        EXPECT_TRUE(mgr->resources.empty());
        EXPECT_TRUE(mgr->instanceList.empty());
    }
    {
        // The file is there but is no usable template: the request ends without an object.
        Res("Prefab/Broken.json", "{broken");
        engine::LogCapture cap;
        bool called = false;
        mgr->AddGameInstanceAsync("Prefab/Broken", [&](engine::GameObject*) { called = true; });
        // Nothing is logged yet: the file exists, so the failure is known only when the request
        // ends.
        EXPECT_FALSE(cap.Contains(LogLevel::Warning, "not find instance Async[Prefab/Broken]"));
        Frames(2);
        EXPECT_FALSE(called);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not find instance Async[Prefab/Broken]"));
        EXPECT_EQ(cache->FindLoadInfo("Prefab/Broken")->LoadedState(), BaseLoadInfo::LoadState::Error);
        EXPECT_TRUE(mgr->instanceList.empty());
    }
    {
        // An object the set never made: destroyed anyway, false, and a warning until the first clear.
        engine::LogCapture cap;
        engine::GameObject* stray = engine::GameObject::Create("Stray");
        engine::Ref<engine::GameObject> strayRef(stray);
        // With true the object is destroyed during the call, as strayRef shows; with false,
        // further down, it lasts until the frame ends.
        EXPECT_FALSE(mgr->DeleteInstance(stray, true));
        EXPECT_FALSE(strayRef);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "destroy object error! not find obj [Stray] in ResourceMgr!"));
        mgr->ClearAllInstanceAndResource();
        // Drops the warning from the first stray, so the count of 0 below speaks for stray2 alone.
        cap.Clear();
        engine::GameObject* stray2 = engine::GameObject::Create("Stray2");
        engine::Ref<engine::GameObject> ref(stray2);
        EXPECT_FALSE(mgr->DeleteInstance(stray2, false));
        EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
        EXPECT_TRUE(ref);  // destroyed at the end of the frame
        Frames(1);
        EXPECT_FALSE(ref);
    }
}

// The set object outlives its Destroy call, so its methods can still be called and have to refuse.
TEST_F(ResourcesTest, DestroyedSetRefusesEverythingSilently) {
    Res("Prefab/Tile.json", restest::SimpleTemplate("Tile"));
    game::ResourceSet set("Set");
    engine::GameObject* inst = set.AddGameInstance("Prefab/Tile");
    engine::Ref<engine::GameObject> ref(inst);
    set.AddResource("Prefab/Tile");
    EXPECT_EQ(Count(*cache, "Prefab/Tile"), 2);
    set.Destroy();
    EXPECT_TRUE(set.HasDestroy());
    EXPECT_FALSE(cache->FindLoadInfo("Prefab/Tile"));
    Frames(1);
    EXPECT_FALSE(ref);
    // Started after the destruction, so any entry must come from the refused calls.
    engine::LogCapture cap;
    EXPECT_FALSE(set.AddResource("Prefab/Tile"));
    EXPECT_FALSE(set.AddResourceAsync("Prefab/Tile"));
    EXPECT_FALSE(set.AddGameInstance("Prefab/Tile"));
    EXPECT_FALSE(set.AddGameInstanceAsSubObject("Prefab/Tile", nullptr));
    EXPECT_TRUE(cap.Entries().empty());
    // The file does exist, so a refused call that still reached the cache would have left an entry
    // here.
    EXPECT_FALSE(cache->FindLoadInfo("Prefab/Tile"));
}

TEST_F(ResourcesTest, SubObjectKeepsTheTemplatesLocalPlacement) {
    Res("Prefab/Badge.json", R"({"root": {"name": "Badge", "position": [5, 0, 0], "scale": [2, 2, 1]}})");
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform().SetLocalPosition({100, 0, 0});
    parent->transform().SetLocalScale({3, 3, 1});
    engine::GameObject* child = mgr->AddGameInstanceAsSubObject("Prefab/Badge", parent);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->transform().localPosition(), engine::Vector3(5, 0, 0));
    EXPECT_EQ(child->transform().localScale(), engine::Vector3(2, 2, 1));
    // The parent's scale applies to the child's local offset: 100 + 3 * 5 = 115.
    EXPECT_FLOAT_EQ(child->transform().position().x, 115);
    // With a null parent the instance becomes a root, so its world position equals the template's
    // local one.
    engine::GameObject* top = mgr->AddGameInstanceAsSubObject("Prefab/Badge", nullptr);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(top->transform().position(), engine::Vector3(5, 0, 0));
}

// The set service goes first and hands its references back to a cache that is still working; the
// cache is torn down after it.
TEST_F(ResourcesTest, ServicesClearEverythingTheyHoldWhenTornDown) {
    Res("Prefab/Tile.json", restest::SimpleTemplate("Tile"));
    engine::Ref<engine::GameObject> inst(mgr->AddGameInstance("Prefab/Tile"));
    EXPECT_EQ(game::ResourceMgr::singleton(), mgr.get());
    // Only the static pointer becomes null. The fixture still owns the object, so its lists can be
    // read afterwards.
    mgr->ClearSingleton();
    EXPECT_EQ(game::ResourceMgr::singleton(), nullptr);
    EXPECT_TRUE(mgr->instanceList.empty());
    EXPECT_FALSE(cache->FindLoadInfo("Prefab/Tile"));
    Frames(1);
    EXPECT_FALSE(inst);

    // Loaded twice so that the entry holds two references; the teardown must drop it whatever its
    // count is.
    cache->ResourceLoad("Prefab/Tile");
    cache->ResourceLoad("Prefab/Tile");
    cache->ClearSingleton();
    EXPECT_EQ(game::ResLoadMgr::singleton(), nullptr);
    EXPECT_TRUE(cache->resourceObjects.empty());
    // After the teardown, an unknown path and a null entry are both answered with false.
    EXPECT_FALSE(cache->UnLoadResource("Prefab/Tile"));
    EXPECT_FALSE(cache->UnLoadResource(std::shared_ptr<BaseLoadInfo>()));
}
