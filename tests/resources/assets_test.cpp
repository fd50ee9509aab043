// The engine's built-in store, templates, packages as archives, and object pools.
#include "ResourcesFixture.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "resources/PoolRectTransformRecorder.h"
#include "resources/PoolTransformRecorder.h"

using engine::LogLevel;
using restest::MakePng;
using restest::MakeWav;
using restest::MakeZip;

namespace {

// Counts the lifecycle hooks and keeps what its settings referred to.
class ProbeComponent : public engine::Component {
public:
    // Shared by all instances and kept across tests, so a test that reads it clears it first.
    static inline std::vector<std::string> events;
    engine::GameObject* target = nullptr;
    engine::Component* targetSource = nullptr;
    std::string label;
    void LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) override {
        label = s.value("label", std::string());
        // The path is looked up among the objects of the template, so `target` points to an object
        // it does not own.
        if (s.contains("target")) target = r.FindObject(s["target"].get<std::string>());
        // The setting names an object; the kind of component wanted on it is fixed here.
        if (s.contains("source")) targetSource = r.FindComponent(s["source"].get<std::string>(), "AudioSource");
        // Throws before the event is added, so a refused component leaves no "settings" entry.
        if (s.value("fail", false)) throw std::runtime_error("bad value");
        events.push_back("settings " + label + (target ? " target=" + target->name : ""));
    }

protected:
    // Names the target again, which shows whether the reference was bound by the time Awake ran.
    void Awake() override { events.push_back("awake " + label + (target ? " target=" + target->name : "")); }
    void OnEnable() override { events.push_back("enable " + label); }
    void Start() override { events.push_back("start " + label); }
};

// Four objects: Window, Panel, Button and Marker. The root's settings point at Panel and
// Panel/Button, which come later in the text, so binding has to wait until the tree exists. Button
// is inactive and has its own probe, to show which hooks are held back.
const char* WINDOW = R"({"root": {"name": "Window", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Probe", "settings": {"label": "root", "target": "Panel/Button", "source": "Panel"}}],
  "children": [
    {"name": "Panel", "rect": {"anchoredPosition": [10, 20], "sizeDelta": [300, 200], "pivot": [0, 1]},
     "components": [{"type": "AudioSource", "settings": {"volume": 0.5}}],
     "children": [{"name": "Button", "active": false, "components": [{"type": "Probe", "settings": {"label": "button"}}]}]},
    {"name": "Marker", "position": [1, 2, 3], "euler": [0, 0, 90], "scale": [2, 2, 1]}]}})";

}  // namespace

TEST_F(ResourcesTest, BuiltInPathsResolveEachKindAndShareLoadedObjects) {
    Res("Prefab/Thing.json", restest::SimpleTemplate("Thing"));
    // Two different pixels, opaque red and half-transparent green, so a swapped channel order or a
    // lost alpha would show.
    Res("Image/Dot.png", MakePng(2, 1, {0xFF0000FFu, 0x00FF0080u}));
    Res("Sound/Beep.wav", MakeWav(441, 44100));
    // Starts with the three-byte UTF-8 mark, for the check on text against raw bytes below.
    Res("Table/Bom.txt", "\xEF\xBB\xBFid\tname\n");
    Res("Data/Timing.json", R"({"sampleRate": 44100})");

    // Paths are given without their extension. A .json file can be a template or a text, and
    // having a "root" object makes the difference.
    auto templ = engine::Resources::Load<engine::Template>("Prefab/Thing");
    ASSERT_TRUE(templ);
    EXPECT_EQ(templ->name, "Thing");
    auto tex = engine::Resources::Load<engine::Texture>("Image/Dot");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 2);
    EXPECT_EQ(tex->height, 1);
    EXPECT_EQ(tex->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(tex->GetPixel(1, 0), 0x00FF0080u);
    auto clip = engine::Resources::Load<engine::AudioClip>("Sound/Beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 441);
    auto text = engine::Resources::Load<engine::TextAsset>("Table/Bom");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "id\tname\n");             // the byte-order mark is gone from the text
    EXPECT_EQ(text->bytes.substr(0, 3), "\xEF\xBB\xBF");  // but kept in the raw bytes
    EXPECT_TRUE(engine::Resources::Load<engine::TextAsset>("Data/Timing"));  // JSON without "root" is a text

    // The same object while anyone holds it; a wrong kind is no object of that kind.
    EXPECT_EQ(engine::Resources::Load<engine::Template>("Prefab/Thing"), templ);
    // The path exists but holds a template, so asking for a texture gives null and not a wrongly
    // typed object.
    EXPECT_FALSE(engine::Resources::Load<engine::Texture>("Prefab/Thing"));

    // Unloading unused assets keeps what someone holds and forgets the rest.
    Res("Table/Bom.txt", "changed");
    engine::Resources::UnloadUnusedAssets();
    // `text` still holds the object, so the old content comes back although the file has changed.
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("Table/Bom")->text, "id\tname\n");
    // Gives up the last handle, so the next unload can forget the asset and the load after it
    // reads the disk again.
    text.reset();
    engine::Resources::UnloadUnusedAssets();
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("Table/Bom")->text, "changed");
}

TEST_F(ResourcesTest, PathsThatLeaveTheResourceFolderFindNothing) {
    // The file really exists one level above Resources, so a null result for "../Secret" means the
    // path was refused, not that nothing was there.
    restest::WriteFile(content / "Secret.txt", "outside");
    Res("Ok.txt", "inside");
    // Covers climbing directly, an absolute path, climbing after a subfolder, a backslash, an
    // empty path and an empty path segment.
    for (const char* p : {"../Secret", "/etc/passwd", "Sub/../../Secret", "..\\Secret", "", "a//b"})
        EXPECT_FALSE(engine::Resources::Load(p)) << p;
    // The control: a plain name in the same folder does load, so the nulls above are not due to a
    // broken set-up.
    EXPECT_TRUE(engine::Resources::Load("Ok"));
    EXPECT_FALSE(engine::Resources::LoadAsync("../Secret"));
}

TEST_F(ResourcesTest, AsyncRequestFinishesOnALaterFrame) {
    Res("Table/A.txt", "a");
    auto req = engine::Resources::LoadAsync("Table/A");
    ASSERT_TRUE(req);
    // The request exists at once but holds no asset until a frame has run, even for a tiny file.
    EXPECT_FALSE(req->isDone());
    EXPECT_FALSE(req->asset());
    Frames(1);
    EXPECT_TRUE(req->isDone());
    ASSERT_TRUE(req->asset());
    EXPECT_EQ(req->asset()->As<engine::TextAsset>()->text, "a");
    // A missing file gives no request at all, so callers test the request itself before they wait
    // on it.
    EXPECT_FALSE(engine::Resources::LoadAsync("Table/Missing"));
}

TEST_F(ResourcesTest, TemplateBuildsTreeBindsReferencesThenRunsLifecycle) {
    // The parser refuses unknown type names, so "Probe" has to be registered before the text is
    // parsed.
    engine::ComponentRegistry::Register<ProbeComponent>("Probe");
    // The list is static and may hold entries from an earlier test.
    ProbeComponent::events.clear();
    // The second argument is just the name used in error lines; no such file is read.
    auto templ = engine::Template::ParseText(WINDOW, "Prefab/Window.json");
    ASSERT_TRUE(templ);
    // Window, Panel, Button and Marker; the inactive Button counts too.
    EXPECT_EQ(templ->objectCount, 4);
    engine::GameObject* parent = engine::GameObject::CreateUI("Canvas");
    engine::GameObject* win = templ->Instantiate(&parent->transform());
    ASSERT_TRUE(win);
    EXPECT_EQ(win->parent(), parent);
    // Every setting was read before any Awake, so references to later objects were already bound;
    // the inactive button neither woke nor was enabled.
    EXPECT_EQ(ProbeComponent::events,
              (std::vector<std::string>{"settings root target=Button", "settings button", "awake root target=Button",
                                        "enable root"}));
    auto* probe = win->GetComponent<ProbeComponent>();
    // Compares pointers: the setting "source": "Panel" must lead to the very component that sits
    // on this instance's Panel.
    EXPECT_EQ(probe->targetSource, win->Find("Panel")->GetComponent<engine::AudioSource>());
    EXPECT_FLOAT_EQ(win->Find("Panel")->GetComponent<engine::AudioSource>()->volume(), 0.5f);
    auto* panel = win->Find("Panel")->rectTransform();
    // Panel has a "rect" in the template, which is what gives it a rect transform.
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->anchoredPosition, engine::Vector2(10, 20));
    EXPECT_EQ(panel->sizeDelta, engine::Vector2(300, 200));
    EXPECT_EQ(panel->pivot, engine::Vector2(0, 1));
    // Tested on the object's own flag, because Button is off by itself and not through a parent.
    EXPECT_FALSE(win->Find("Panel/Button")->activeSelf());
    engine::Transform& marker = win->Find("Marker")->transform();
    EXPECT_EQ(marker.localPosition(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(marker.localEulerAngles(), engine::Vector3(0, 0, 90));
    EXPECT_EQ(marker.localScale(), engine::Vector3(2, 2, 1));
    // Start waits for the first frame, which is why "start root" is missing from the list compared
    // above.
    Frames(1);
    // The last entry is the root's, since the inactive button does not start.
    EXPECT_EQ(ProbeComponent::events.back(), "start root");

    // The positioned form places the top-level root in the world.
    engine::GameObject* placed = templ->Instantiate({5, 6, 0}, {0, 0, 30});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->parent(), nullptr);
    EXPECT_FLOAT_EQ(placed->transform().position().x, 5);
    EXPECT_FLOAT_EQ(placed->transform().rotationZ(), 30);
}

TEST_F(ResourcesTest, MalformedTemplatesAreRefusedNamingFileAndObject) {
    engine::ComponentRegistry::Register<ProbeComponent>("Probe");
    struct Case {
        const char* json;
        // The whole log line, compared exactly, so a changed wording in the parser has to be
        // changed here too.
        const char* line;
    };
    // The object in the line is the path from the root: a fault in child B of A reads "A/B". It is
    // empty where no named object has been reached yet, as with broken JSON or an empty name.
    const Case cases[] = {
        {"{not json", "Template T.json: object \"\": not JSON"},
        {R"({"objects": []})", "Template T.json: object \"\": the file has no \"root\" object"},
        {R"({"root": {"name": ""}})", "Template T.json: object \"\": an object needs a non-empty \"name\""},
        {R"({"root": {"name": "A", "children": [{"name": "B", "components": [{"type": "NoSuch"}]}]}})",
         "Template T.json: object \"A/B\": unknown component type \"NoSuch\""},
        {R"({"root": {"name": "A", "children": [{"name": "B", "rect": {"pivot": [1]}}]}})",
         "Template T.json: object \"A/B\": \"pivot\" must be [x, y]"},
        {R"({"root": {"name": "A", "active": 1}})", "Template T.json: object \"A\": \"active\" must be true or false"},
        {R"({"root": {"name": "A", "children": [{"name": "B"}, {"name": "B"}]}})",
         "Template T.json: object \"A/B\": two children share this name"},
        {R"({"root": {"name": "A", "children": [{"name": "B", "position": ["x", 0]}]}})",
         "Template T.json: object \"A/B\": \"position\" must hold numbers"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a line logged by an earlier case cannot satisfy this one.
        engine::LogCapture cap;
        EXPECT_FALSE(engine::Template::ParseText(c.json, "T.json")) << c.json;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, c.line)) << c.json;
    }
    // A component that refuses its settings at instantiation: no half-built object stays behind.
    auto templ = engine::Template::ParseText(
        R"({"root": {"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "settings": {"fail": true}}]}]}})",
        "T.json");
    // Parsing succeeds because settings are handed to a component only at instantiation; the
    // failure comes one step later.
    ASSERT_TRUE(templ);
    engine::LogCapture cap;
    EXPECT_FALSE(templ->Instantiate());
    // "bad value" is the text of the exception thrown by ProbeComponent, with the file, object and
    // type put in front.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Template T.json: object \"A/B\": Probe settings: bad value"));
    // A exists by the time its child B fails, so an empty scene shows that the whole tree was
    // removed.
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->roots().size(), 0u);
}

TEST_F(ResourcesTest, PackageArchivesReadTheirEntriesAndRefuseDamage) {
    std::string zip = MakeZip({{"icon/song.png", MakePng(1, 1, {0x11223344u})}, {"table/a.txt", "x"}});
    auto bundle = engine::AssetBundle::LoadFromMemory("good", zip);
    ASSERT_TRUE(bundle);
    // The names come back in full, with folder and extension, in the order of the entries.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"icon/song.png", "table/a.txt"}));
    EXPECT_EQ(bundle->LoadAsset<engine::Texture>("icon/song.png")->GetPixel(0, 0), 0x11223344u);
    // This lookup ignores case and the extension: "Table/A" finds "table/a.txt". LoadAsset above
    // is given the exact entry name.
    EXPECT_EQ(bundle->FindByName("Table/A")->As<engine::TextAsset>()->text, "x");

    struct Case {
        // Strings rather than char pointers, since the bytes are built at run time and contain
        // zeros.
        std::string name, bytes, line;
    };
    // Bytes flipped inside the first entry's data (after its local header: 30 bytes, the name and
    // the extra field, whose lengths sit at offsets 26 and 28).
    std::string corrupt = zip;
    // ZIP stores its numbers lowest byte first. The bytes go through uint8_t because a negative
    // char would spread its sign into the upper bits.
    auto u16 = [&](size_t at) { return size_t(uint8_t(zip[at])) | size_t(uint8_t(zip[at + 1])) << 8; };
    // "icon/song.png" has 13 characters, so the data starts at 43 plus the length of the extra
    // field.
    size_t data = 30 + u16(26) + u16(28);
    // Changes the seven bytes from data + 2 to data + 8. Headers and directory stay intact, so the
    // archive still opens and the damage is found only in the entry's content.
    for (size_t i = data + 2; i < data + 9; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    // The first two cannot be opened as archives, the next two open but hold a bad entry name, and
    // the last has bad data under a good name.
    const Case cases[] = {
        {"truncated", zip.substr(0, zip.size() / 2), "Package truncated: not a readable package"},
        {"garbage", "this is not a zip archive at all", "Package garbage: not a readable package"},
        {"escape", MakeZip({{"../evil.txt", "x"}}), "Package escape: entry leaves its folder: ../evil.txt"},
        {"absolute", MakeZip({{"/etc/evil.txt", "x"}}), "Package absolute: entry leaves its folder: /etc/evil.txt"},
        {"corrupt", corrupt, "Package corrupt: "},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(c.name, c.bytes)) << c.name;
        // Matches part of a line, because the "corrupt" case gives just the beginning of its
        // message.
        EXPECT_TRUE(cap.ContainsSubstring(c.line)) << c.name;
    }
}

// Rewrites the uncompressed size that each entry claims, in its local header and in the central
// directory, as a crafted archive would.
std::string ClaimSizes(std::string zip, const std::vector<uint32_t>& sizes) {
    // Writes four bytes, lowest first: 100 becomes 64 00 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        // Goes from the highest byte down, so each step shifts the value left and adds the next
        // byte below.
        for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(zip[at + i]);
        return v;
    };
    size_t n = 0;
    // Walks the directory entries by their signature, continuing 4 bytes past the last hit, and
    // stops when the sizes run out. sizes[n] therefore belongs to entry n in directory order.
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos && n < sizes.size(); at = zip.find("PK\x01\x02", at + 4)) {
        put32(at + 24, sizes[n]);
        // Offset 42 of a directory entry holds the position of its local header, where the size
        // sits at offset 22. Both copies get the same value, so the archive does not contradict
        // itself.
        put32(get32(at + 42) + 22, sizes[n]);
        ++n;
    }
    // Fails the test when the archive has fewer entries than sizes, because a claim would then be
    // left unwritten.
    EXPECT_EQ(n, sizes.size());
    return zip;
}

TEST_F(ResourcesTest, PackagesClaimingMoreThanTheCapOrTheirBytesAreRefusedBeforeInflating) {
    // Incompressible bytes, so each deflated entry really is about 1 MiB long.
    std::string noise(1 << 20, '\0');
    // A fixed start value gives the same bytes on every run.
    uint32_t x = 12345;
    // Takes the top byte of the generator's state; the low bits repeat after short cycles and
    // would compress.
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const std::string one = MakeZip({{"music/a.ogg", noise}});
    const std::string two = MakeZip({{"music/a.ogg", noise}, {"music/b.ogg", noise}});
    // 4096 equal letters shrink to very little, so this archive serves the cases where claim and
    // content disagree.
    const std::string tiny = MakeZip({{"table/a.txt", std::string(4096, 'a')}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    // The claims are picked to trip different checks. 300 MiB from 1 MiB is a ratio of 300, which
    // deflate can reach, so the cap has to refuse it. 200 + 200 = 400 MiB passes the 256 MiB cap
    // at the second entry, which is why b.ogg is named. 100 MiB is under the cap but too much for
    // a few dozen bytes.
    const Case cases[] = {
        // A 1 MiB archive whose one entry would inflate to 300 MiB.
        {"one", ClaimSizes(one, {300u << 20}), "Package one: entries would inflate beyond 256 MiB (music/a.ogg claims 314572800 bytes)"},
        // Two entries each under the cap, over it together.
        {"two", ClaimSizes(two, {200u << 20, 200u << 20}), "Package two: entries would inflate beyond 256 MiB (music/b.ogg claims"},
        // A few dozen deflated bytes cannot hold 100 MiB.
        {"ratio", ClaimSizes(tiny, {100u << 20}), "Package ratio: entry is damaged: table/a.txt (claims more than it can hold)"},
        // An entry that holds more than it claims is damaged, not cut short.
        {"short", ClaimSizes(tiny, {100}), "Package short: entry is damaged: table/a.txt"},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(c.name, c.bytes)) << c.name;
        EXPECT_TRUE(cap.ContainsSubstring(c.line)) << c.name;
    }
    // The same archives with their true sizes open.
    EXPECT_TRUE(engine::AssetBundle::LoadFromMemory("two", two));
    // A very well packed entry is still accepted when its claim is true, so the ratio check must
    // leave room for real compression.
    EXPECT_TRUE(engine::AssetBundle::LoadFromMemory("tiny", tiny));
}

TEST_F(ResourcesTest, PoolsPreloadSpawnAndTakeBackInstances) {
    auto templ = engine::Template::ParseText(restest::SimpleTemplate("Tile"), "Tile.json");
    engine::SpawnPool* pool = engine::PoolManager::Create("Battle/NodeBG/");
    ASSERT_TRUE(pool);
    // Asking again for the same name returns the existing pool instead of a second one.
    EXPECT_EQ(engine::PoolManager::Create("Battle/NodeBG/"), pool);
    EXPECT_TRUE(pool->CreatePrefabPool(templ, 3));
    // A prefab that is already in the pool is refused, and the count of 3 below shows that nothing
    // was added.
    EXPECT_FALSE(pool->CreatePrefabPool(templ, 3));
    EXPECT_EQ(pool->CountDespawned("Tile"), 3);
    engine::GameObject* parent = engine::GameObject::Create("Field");
    engine::GameObject* a = pool->Spawn("Tile", &parent->transform());
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->parent(), parent);
    // One of the three waiting instances was handed out: 2 wait and 1 is in use.
    EXPECT_EQ(pool->CountDespawned("Tile"), 2);
    EXPECT_EQ(pool->CountSpawned("Tile"), 1);
    // The pool knows prefabs by the template's name; an unknown one gives null.
    EXPECT_FALSE(pool->Spawn("Unknown"));
    EXPECT_TRUE(pool->Despawn(a));
    EXPECT_FALSE(a->activeSelf());
    // A returned instance moves under the pool's own group, so destroying "Field" later would not
    // take it along.
    EXPECT_EQ(a->parent(), pool->group());
    // It is already back, so a second return is refused and cannot put the same instance in the
    // waiting list twice.
    EXPECT_FALSE(pool->Despawn(a));
    // Objects the pool did not spawn are refused as well.
    EXPECT_FALSE(pool->Despawn(parent));
    // More spawns than the preload make new instances.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool->Spawn("Tile"));
    // All three preloaded instances were waiting, so five spawns use those and make two more: 5 in
    // use, 0 waiting.
    EXPECT_EQ(pool->CountSpawned("Tile"), 5);
    EXPECT_EQ(pool->CountDespawned("Tile"), 0);
}

TEST_F(ResourcesTest, RecordersPutPooledInstancesBackAsTheyWereMade) {
    auto templ = engine::Template::ParseText(R"({"root": {"name": "Fx",
        "components": [{"type": "PoolTransformRecorder", "settings": {"recordTrans": ["Spark", "Trail"]}},
                       {"type": "PoolRectTransformRecorder", "settings": {"recordRects": ["Label"]}}],
        "children": [{"name": "Spark", "position": [1, 2, 0], "scale": [3, 3, 1]},
                     {"name": "Trail", "active": false},
                     {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [50, 10]}}]}})",
                                             "Fx.json");
    ASSERT_TRUE(templ);
    engine::SpawnPool* pool = engine::PoolManager::Create("Fx");
    // The instance is made here, before Spawn, so the recorders have the state of the template to
    // go back to.
    pool->CreatePrefabPool(templ, 1);
    engine::GameObject* fx = pool->Spawn("Fx");
    ASSERT_TRUE(fx);
    // The pointers are fetched now because Find searches below `fx`, and Spark is about to leave
    // it.
    engine::GameObject* spark = fx->Find("Spark");
    engine::GameObject* trail = fx->Find("Trail");
    engine::GameObject* label = fx->Find("Label");
    engine::GameObject* elsewhere = engine::GameObject::Create("Elsewhere");
    // Play moves things about.
    spark->transform().SetParent(&elsewhere->transform(), true);
    // Set after the new parent, so this is the local position under "Elsewhere" and has nothing to
    // do with the recorded one.
    spark->transform().SetLocalPosition({9, 9, 9});
    spark->transform().SetLocalScale({1, 1, 1});
    trail->SetActive(true);
    // Changes the order as well as the active flag, so both have to be restored.
    trail->transform().SetAsFirstSibling();
    label->rectTransform()->sizeDelta = {1, 1};
    label->rectTransform()->anchorMax = {0.5f, 0.5f};
    // No restore call is made by the test: returning the instance to the pool is what sets the
    // recorders to work.
    pool->Despawn(fx);
    EXPECT_EQ(spark->parent(), fx);
    // Spark at 0 here and Trail at 1 below is the order of the template, so a restored child goes
    // back to its old place and not to the end.
    EXPECT_EQ(spark->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(spark->transform().localPosition(), engine::Vector3(1, 2, 0));
    EXPECT_EQ(spark->transform().localScale(), engine::Vector3(3, 3, 1));
    // Trail was inactive in the template, so it goes back to inactive even though play had
    // switched it on.
    EXPECT_FALSE(trail->activeSelf());
    EXPECT_EQ(trail->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(label->rectTransform()->sizeDelta, engine::Vector2(50, 10));
    // Only sizeDelta and anchorMax were changed above, so those are the two rect values worth
    // comparing.
    EXPECT_EQ(label->rectTransform()->anchorMax, engine::Vector2(1, 0));

    // A recorder that never initialised changes nothing.
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    auto* rec = loose->AddComponent<game::PoolTransformRecorder>();
    EXPECT_TRUE(rec->IsInitialised());  // Awake ran on an active object
    auto* inactive = engine::GameObject::Create("Sleeping");
    // Switched off before the component is added; in the other order Awake would run and the
    // recorder would be initialised.
    inactive->SetActive(false);
    auto* idle = inactive->AddComponent<game::PoolRectTransformRecorder>();
    EXPECT_FALSE(idle->IsInitialised());
    // Called directly, as no pool is involved here. No expectation follows, so the step passes by
    // returning without a crash.
    idle->OnPoolDespawn();
}
