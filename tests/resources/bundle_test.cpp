// Packages through the manifest: dependency order, shared packages, writable over shipped, and the
// failures of the loader.
#include "ResourcesFixture.h"
#include "engine/assets/Template.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ManifestConfig.h"

using engine::LogLevel;
using restest::MakePng;
using restest::MakeZip;
using restest::WriteFile;

namespace {

// Builds one manifest entry as JSON text. With an empty package the hash itself names the file to
// open; otherwise the file is the one named by package, and the item's own hash needs no file.
std::string Item(const std::string& name, const std::string& hash, const std::string& package = "", int type = 3,
                 const std::vector<std::string>& depend = {}) {
    nlohmann::json j{{"Name", name}, {"Hash", hash}, {"Package", package}, {"Type", type}, {"Depend", depend}};
    return j.dump();
}

// Joins ready-made JSON entries with a comma before each one but the first, so {x, y} gives [x,y]
// and an empty list gives []. Nothing is escaped here, so the items must already be valid JSON.
std::string Manifest(const std::vector<std::string>& items) {
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
    return s + "]";
}

}  // namespace

class BundleTest : public ResourcesTest {
protected:
    // Opens the loader over the writable folder and lets the manifest read finish.
    game::AssetBundleMgr* Open() {
        // Some tests open the loader more than once, so the count starts again and tells about the
        // latest opening alone.
        loaded = 0;
        game::BResources::Load(writable.string(), [this] { ++loaded; });
        Frames(2);
        // The pointer is borrowed from resLoader and the cast is unchecked. After
        // BResources::Reset it must be fetched again through Open.
        return static_cast<game::AssetBundleMgr*>(game::BResources::resLoader.get());
    }
    // The file name is the package name as the manifest gives it. Config.json has to be written
    // before Open, which reads it.
    void Shipped(const std::string& file, const std::string& bytes) { WriteFile(ShippedArt() / file, bytes); }
    void Downloaded(const std::string& file, const std::string& bytes) { WriteFile(WritableArt() / file, bytes); }
    int loaded = 0;
};

TEST_F(BundleTest, DependenciesOpenInOrderOnceAndCountEveryUse) {
    Shipped("A", MakeZip({{"table/a.txt", "A"}}));
    Shipped("B", MakeZip({{"table/b.txt", "B"}}));
    Shipped("C", MakeZip({{"table/c.txt", "C"}}));
    // Depend lists package hashes, not asset names; here the hash of each item is also its file
    // name.
    Shipped("Config.json", Manifest({Item("Table/A", "A"), Item("Table/B", "B"), Item("Table/C", "C", "", 3, {"A", "B"})}));
    engine::LogCapture cap;
    auto* loader = Open();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Art加载路径:" + (ShippedArt() / "Config.json").string()));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "manifest加载成功!"));

    auto text = game::BResources::Load<engine::TextAsset>("Table/C");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "C");
    // Taken by reference, so the counters checked after the second load are the loader's live
    // values and not a snapshot.
    auto& map = loader->assetbundleMap();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map["A"]->counter, 1);
    EXPECT_EQ(map["B"]->counter, 1);
    EXPECT_EQ(map["C"]->counter, 1);
    // Loading again opens nothing and counts each package once more.
    auto bundleA = map["A"]->assetBundle;
    EXPECT_EQ(game::BResources::Load<engine::TextAsset>("Table/C"), text);
    EXPECT_EQ(map["A"]->assetBundle, bundleA);
    EXPECT_EQ(map["A"]->counter, 2);
    EXPECT_EQ(map["C"]->counter, 2);
    // Dependencies come first in manifest order and the asset's own package last, each prefixed
    // with the art folder.
    EXPECT_EQ(game::BResources::GetDependentBundlesLocalPath("Table/C"), (std::vector<std::string>{"Art/A", "Art/B", "Art/C"}));
    // A wrong kind is empty, the package stays open.
    EXPECT_FALSE(game::BResources::Load<engine::Texture>("Table/C"));
}

TEST_F(BundleTest, SharedPackageServesItsAssetsByTheirOwnNames) {
    // Two icons share the package P; the names have capitals, the entries are lower case.
    Shipped("P", MakeZip({{"icon/firstsong.png", MakePng(1, 1, {0xFF0000FFu})},
                          {"icon/secondsong.png", MakePng(1, 1, {0x00FF00FFu})}}));
    // SecondSong has the hash H2, but no file of that name exists: its package field sends it to
    // P, the file that FirstSong names by its own hash.
    Shipped("Config.json", Manifest({Item("Icon/FirstSong", "P", "", 1), Item("Icon/SecondSong", "H2", "P", 1)}));
    auto* loader = Open();
    auto second = game::BResources::Load<engine::Texture>("Icon/SecondSong");
    ASSERT_TRUE(second);
    // Both images are a single pixel of different colour, so the value proves that the entry was
    // picked by name and not by position.
    EXPECT_EQ(second->GetPixel(0, 0), 0x00FF00FFu);
    auto first = game::BResources::Load<engine::Texture>("Icon/FirstSong");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetPixel(0, 0), 0xFF0000FFu);
    ASSERT_EQ(loader->assetbundleMap().size(), 1u);
    // One open package serves both icons; its counter goes up per load, not per package opened,
    // hence 2.
    EXPECT_EQ(loader->assetbundleMap()["P"]->counter, 2);
    EXPECT_EQ(loader->assetbundleMap()["P"]->assetNameMap.at("Icon/SecondSong"), "icon/secondsong.png");
    EXPECT_EQ(game::BResources::GetDependentBundlesLocalPath("Icon/SecondSong"), (std::vector<std::string>{"Art/P"}));
}

TEST_F(BundleTest, SingleAssetPackageAnswersAnyNameAndAtlasesGiveSprites) {
    // The entry path has nothing in common with Table/Renamed. With a single entry in the package
    // the name is not needed to choose it; with two entries a name that matches neither gives an
    // empty result, as Table/Z shows in the failure test.
    Shipped("S", MakeZip({{"whatever/inside.txt", "only"}}));
    // Each sprite is x, y, width, height in the texture, which is named without its extension.
    // Moon takes the right half of the 4 by 2 image.
    std::string atlas = R"({"texture": "ui/atlas", "sprites": {"Star": [0, 0, 2, 2], "Moon": [2, 0, 2, 2]}})";
    Shipped("T", MakeZip({{"ui/atlas.png", MakePng(4, 2, std::vector<uint32_t>(8, 0xFFFFFFFFu))}, {"ui/atlas.spriteatlas", atlas}}));
    Shipped("Config.json", Manifest({Item("Table/Renamed", "S"), Item("UI/Atlas", "T", "", 4), Item("UI/Moon", "M", "T", 4)}));
    Open();
    auto text = game::BResources::Load<engine::TextAsset>("Table/Renamed");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "only");
    auto moon = game::BResources::Load<engine::Sprite>("UI/Moon");
    ASSERT_TRUE(moon);
    // The sprite is found in the atlas by the last part of the asset name: UI/Moon becomes Moon.
    EXPECT_EQ(moon->name, "Moon");
    EXPECT_EQ(moon->rect, (engine::Rect{2, 0, 2, 2}));
    // The sprite refers to the whole atlas texture, so the width is 4 and not the 2 of its rect.
    EXPECT_EQ(moon->texture->width, 4);
}

TEST_F(BundleTest, WritableFolderWinsOverShipped) {
    Shipped("X", MakeZip({{"table/x.txt", "shipped"}}));
    Shipped("Config.json", Manifest({Item("Table/X", "X")}));
    // Only the package is downloaded here while the manifest is still the shipped one: the folder
    // is chosen file by file.
    Downloaded("X", MakeZip({{"table/x.txt", "downloaded"}}));
    auto* loader = Open();
    EXPECT_EQ(game::BResources::Load<engine::TextAsset>("Table/X")->text, "downloaded");
    // A name found in neither folder still yields a path, so a non-empty result does not mean that
    // the file exists.
    EXPECT_EQ(loader->FindAsset("Nope"), loader->secArtRootPath + "/Nope");
    EXPECT_EQ(loader->artRootPath, writable.string() + "/Android/Art");

    // A downloaded manifest is read in preference to the shipped one.
    game::BResources::Reset();
    Downloaded("Y", MakeZip({{"table/y.txt", "new"}}));
    Downloaded("Config.json", Manifest({Item("Table/Y", "Y")}));
    engine::LogCapture cap;
    Open();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Art加载路径:" + (WritableArt() / "Config.json").string()));
    EXPECT_EQ(game::BResources::Load<engine::TextAsset>("Table/Y")->text, "new");
    // The downloaded manifest replaces the shipped one and is not merged with it: X is gone
    // although its package still lies in both folders.
    EXPECT_FALSE(game::BResources::Load<engine::TextAsset>("Table/X"));
}

TEST_F(BundleTest, FailureRowsOfTheLoader) {
    // Two entries keep the single-asset rule out of play, so Table/Z has to match by name and
    // cannot.
    Shipped("Own", MakeZip({{"table/a.txt", "a"}, {"table/b.txt", "b"}}));
    // Own2 has no file either, yet the line expected for Table/Broken names NoFile, because
    // dependencies are opened before the item's own package.
    Shipped("Config.json", Manifest({Item("Table/A", "Own"), Item("Table/Orphan", "Lost", "Missing"),
                                     Item("Table/Broken", "Own2", "", 3, {"NoFile"}), Item("Table/Z", "Own")}));
    auto* loader = Open();
    struct Case {
        const char* name;
        LogLevel level;
        std::string line;
    };
    const Case cases[] = {
        {"Table/Unknown", LogLevel::Error, "【config】不存在资源:Table/Unknown"},
        {"Table/Orphan", LogLevel::Error, "Package " + (ShippedArt() / "Missing").string()},
        {"Table/Broken", LogLevel::Error, "Package " + (ShippedArt() / "NoFile").string()},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_FALSE(game::BResources::LoadObject(c.name)) << c.name;
        bool found = false;
        // rfind with position 0 matches only at the start of the text, so whatever follows the
        // path in the line is left open.
        for (auto& e : cap.Entries()) found |= e.level == c.level && e.text.rfind(c.line, 0) == 0;
        EXPECT_TRUE(found) << c.name;
    }
    // No entry of the package matches: empty, no line.
    {
        engine::LogCapture cap;
        EXPECT_FALSE(game::BResources::LoadObject("Table/Z"));
        EXPECT_TRUE(cap.Entries().empty());
    }
    // The own hash missing from the manifest and the package not open: built by hand on the manifest.
    {
        auto manifest = loader->Manifest();
        auto item = std::make_shared<game::ManifestItem>();
        item->Name = "Table/Ghost";
        item->Hash = "GhostHash";
        // The loader works on this same manifest object, so the edit takes effect without
        // reopening. The name lookup now succeeds and the lookup by GhostHash fails.
        manifest->Manifest_NameKey["Table/Ghost"] = item;  // by name only
        // The package file does exist, so the failure can come only from the missing hash entry.
        Shipped("GhostHash", MakeZip({{"table/ghost.txt", "g"}}));
        engine::LogCapture cap;
        EXPECT_FALSE(game::BResources::LoadObject("Table/Ghost"));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "不存在:GhostHash"));

        // The item's package resolves to a holder that names another hash: that package is not open.
        auto holder = std::make_shared<game::ManifestItem>();
        holder->Name = "Table/Holder";
        holder->Hash = "Elsewhere";
        // This replaces the entry that Own resolved to. Table/Shared now goes from package Own to
        // the holder and on to Elsewhere, which was never opened.
        manifest->Manifest_HashKey["Own"] = holder;
        auto shared = std::make_shared<game::ManifestItem>();
        shared->Name = "Table/Shared";
        shared->Hash = "SharedOwn";
        shared->Package = "Own";
        manifest->Manifest_NameKey["Table/Shared"] = shared;
        manifest->Manifest_HashKey["SharedOwn"] = shared;
        cap.Clear();
        EXPECT_FALSE(game::BResources::LoadObject("Table/Shared"));
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "资源不存在:Table/Shared"));
        // Own itself is in the map, so the refusal follows from the hash of the resolved item and
        // not from the package name.
        EXPECT_TRUE(loader->assetbundleMap().count("Own"));
    }
    // Empty names never reach the manifest; an empty root opens nothing.
    {
        engine::LogCapture cap;
        EXPECT_FALSE(game::BResources::Load<engine::TextAsset>(""));
        EXPECT_TRUE(cap.Entries().empty());
        // Drops the loader of the earlier steps, so that the empty resLoader below tells about the
        // empty root.
        game::BResources::Reset();
        bool called = false;
        game::BResources::Load("", [&] { called = true; });
        Frames(2);
        EXPECT_FALSE(game::BResources::resLoader);
        EXPECT_FALSE(called);
    }
}

TEST_F(BundleTest, UnreadableManifestsNeverReportLoaded) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        std::string line;
    };
    // Text that does not parse and valid JSON that is not an array give the same line. A member of
    // the wrong type is reported by the entry's index, counted from 0.
    const Case cases[] = {
        {"missing", "", "manifest加载失败!   ->" + (ShippedArt() / "Config.json").string()},
        {"not json", "{{ nope", "manifest is not a JSON array: " + (ShippedArt() / "Config.json").string()},
        {"object", R"({"Name": "x"})", "manifest is not a JSON array: " + (ShippedArt() / "Config.json").string()},
        {"bad member", R"([{"Name": 5}])", "manifest entry 0 is malformed: " + (ShippedArt() / "Config.json").string()},
    };
    for (const auto& c : cases) {
        // Clears the manifest of the previous case, which would otherwise be read again when a
        // case writes none.
        std::filesystem::remove_all(ShippedArt());
        if (!c.text.empty()) Shipped("Config.json", c.text);
        engine::LogCapture cap;
        auto* loader = Open();
        EXPECT_EQ(loaded, 0) << c.what;
        // The loader exists even when its manifest does not, so callers must check the manifest
        // separately; loading an asset then gives an empty result.
        EXPECT_FALSE(loader->Manifest()) << c.what;
        EXPECT_TRUE(cap.ContainsSubstring(c.line)) << c.what;
        EXPECT_FALSE(game::BResources::LoadObject("Table/A"));
        game::BResources::Reset();
    }
}

TEST_F(BundleTest, PackageNamesThatLeaveTheArtFolderAreRefused) {
    // A readable package really lies beside the art folder, so the load of Table/A fails because
    // of the name and not for want of a file.
    WriteFile(content / "StreamingAssets" / "Android" / "Outside", MakeZip({{"table/a.txt", "outside"}}));
    Shipped("Config.json", Manifest({Item("Table/A", "../Outside"), Item("Table/B", "Good", "", 3, {"/etc/passwd"})}));
    Shipped("Good", MakeZip({{"table/b.txt", "b"}}));
    auto* loader = Open();
    engine::LogCapture cap;
    EXPECT_FALSE(game::BResources::LoadObject("Table/A"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "package name leaves the art folder: ../Outside"));
    // The item's own package Good is present and well named, but one refused dependency stops the
    // whole load, and Good is not registered either.
    EXPECT_FALSE(game::BResources::LoadObject("Table/B"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "package name leaves the art folder: /etc/passwd"));
    EXPECT_TRUE(loader->assetbundleMap().empty());
    // A damaged package file is refused with its line, and nothing is registered.
    Shipped("Config.json", Manifest({Item("Table/C", "Damaged")}));
    // A zip keeps its directory at the end, so cutting the file to 40 bytes leaves entry data that
    // cannot be listed.
    Shipped("Damaged", MakeZip({{"table/c.txt", std::string(200, 'c')}}).substr(0, 40));
    game::BResources::Reset();
    loader = Open();
    cap.Clear();
    EXPECT_FALSE(game::BResources::LoadObject("Table/C"));
    EXPECT_TRUE(cap.ContainsSubstring("Package " + (ShippedArt() / "Damaged").string() + ": not a readable package"));
    EXPECT_TRUE(loader->assetbundleMap().empty());
}

TEST_F(BundleTest, ManifestBuildingRules) {
    // The resource prefix and the extension are both removed. The extension match is
    // case-sensitive, so .PNG stays, and a path without the prefix comes back unchanged, extension
    // included.
    EXPECT_EQ(game::ManifestConfig::ConvertName("Assets/Resource/Runtime/Icon/a.png"), "Icon/a");
    EXPECT_EQ(game::ManifestConfig::ConvertName("Assets/Resource/Runtime/Icon/a.PNG"), "Icon/a.PNG");
    EXPECT_EQ(game::ManifestConfig::ConvertName("Other/Icon/a.png"), "Other/Icon/a.png");

    game::ManifestConfig config;
    config.AddItem("Assets/Resource/Runtime/Icon/a.png", "H1", {"D1", "D2"}, 1, "");
    config.AddItem("Icon/a", "H1", {"D1"}, 1, "");  // same hash, fewer dependencies: dropped
    // The item's own hash is appended after its dependencies, giving D1, D2, H1 in the order in
    // which they must be opened.
    EXPECT_EQ(config.GetDirectDependenciesByName("Icon/a"), (std::vector<std::string>{"D1", "D2", "H1"}));
    engine::LogCapture cap;
    config.AddItem("Icon/a", "H2", {}, 1, "");  // another hash under the same name
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "有重名：Icon/a,如无显式BResource.Load加载则无视,隐式会自动根据hash算依赖!"));
    // The clashing item is kept under the name with _r added, so it can still be reached by name
    // and by hash despite the logged error.
    ASSERT_TRUE(config.GetManifestItemByName("Icon/a_r"));
    EXPECT_EQ(config.GetManifestItemByHash("H2")->Name, "Icon/a_r");
    EXPECT_EQ(config.GetDirectDependenciesByHash("H2"), (std::vector<std::string>{"H2"}));
    EXPECT_FALSE(config.GetManifestItemByName(""));
    // Items appear under their names, while D1 and D2, which have no items of their own, appear as
    // the hashes given.
    EXPECT_EQ(config.GetAllAssetBundles(), (std::vector<std::string>{"Icon/a", "D1", "D2", "Icon/a_r"}));

    // Written back and read again, the same entries; a later duplicate in a file wins.
    auto again = game::ManifestConfig::Parse(config.ToString(), "mem");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToString(), config.ToString());
    // Parsing treats a repeated name differently from AddItem: the later entry takes over the
    // name, so N leads to H2.
    auto dup = game::ManifestConfig::Parse(Manifest({Item("N", "H1"), Item("N", "H2")}), "mem");
    EXPECT_EQ(dup->GetManifestItemByName("N")->Hash, "H2");
}
