/*
 * Small valid inputs are made in memory by the helpers, and a fixture gives the test its own
 * folders and engine to load them with. SetUp creates the folders, points the engine's paths at
 * them, registers the component types, and then builds the engine before the two resource
 * services. TearDown takes the services down before the engine and deletes the folders last. The
 * caches and registries are shared by the process, so they are emptied here to keep one test's
 * objects out of the next.
 */
#pragma once
// A headless engine over a private content folder and writable folder, with the resource services
// constructed and every registry of the resources code emptied between tests.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleResComponents.h"
#include "battle/MusicTimingRegistry.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/pool/PoolManager.h"
#include "engine/system/Paths.h"
#include "resources/BResources.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceComponents.h"
#include "resources/ResourceMgr.h"

namespace restest {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Replaces an existing file. The stream closes on return, so a reader called next sees all the
    // bytes.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    // A missing file gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A ZIP archive with these entries, in this order.
inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The name depends on the process alone, so calls in one process reuse it one after another;
    // the file is removed before and after use.
    auto tmp = std::filesystem::temp_directory_path() / ("tiles-zip-" + std::to_string(::getpid()) + ".zip");
    std::filesystem::remove(tmp);
    int err = 0;
    zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (auto& [name, data] : entries) {
        // The 0 tells libzip not to free the buffer. It is not copied either, so `entries` has to
        // stay alive until zip_close.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    // The archive is written here, so the file can be read back only after this call.
    zip_close(z);
    std::string bytes = ReadFile(tmp);
    std::filesystem::remove(tmp);
    return bytes;
}

// A PNG of the given RGBA pixels (rows from the top).
inline std::string MakePng(int w, int h, const std::vector<uint32_t>& rgba) {
    std::vector<uint8_t> px;
    for (uint32_t p : rgba) {
        // Splits by value, not by memory layout: 0x11223344 gives red 11, green 22, blue 33 and
        // alpha 44 on any machine. `rgba` needs w * h values.
        px.push_back(static_cast<uint8_t>(p >> 24));
        px.push_back(static_cast<uint8_t>(p >> 16));
        px.push_back(static_cast<uint8_t>(p >> 8));
        px.push_back(static_cast<uint8_t>(p));
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer the call just reports the size needed; the second call writes.
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A mono 16-bit PCM WAV of `frames` silent frames.
inline std::string MakeWav(int frames, int rate) {
    // WAV numbers go lowest byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    // The RIFF size is the data plus 36 header bytes: 441 frames are 882 data bytes, giving 918.
    // At two bytes a frame, 44100 Hz makes 88200 bytes a second.
    std::string w = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(static_cast<uint32_t>(rate)) +
                    u32(static_cast<uint32_t>(rate) * 2) + u16(2) + u16(16) + "data" + u32(dataBytes);
    w.append(dataBytes, '\0');
    return w;
}

inline std::string SimpleTemplate(const std::string& name) {
    // The name goes in unescaped, so it must not hold quotes or backslashes.
    return R"({"root": {"name": ")" + name + R"("}})";
}

}  // namespace restest

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               (std::string("tiles-res-") + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left.
        std::filesystem::remove_all(root);
        content = root / "content";
        writable = root / "data";
        std::filesystem::create_directories(content / "Resources");
        std::filesystem::create_directories(writable);
        engine::Paths::SetContentPath(content.string());
        engine::Paths::SetPersistentDataPath(writable.string());
        // Tests reuse paths such as "Prefab/Thing", and a cached asset would hide the file written
        // by this one.
        engine::Resources::ClearCache();
        engine::RegisterEngineComponents();
        game::RegisterResourceComponents();
        game::RegisterBattleResComponents();
        auto b = std::make_unique<engine::HeadlessBackend>();
        // Ownership moves to the engine on the next line; this plain pointer is for looking in,
        // and is not to be used once `eng` is reset.
        backend = b.get();
        eng = std::make_unique<engine::Engine>(std::move(b));
        cache = std::make_unique<game::ResLoadMgr>();
        mgr = std::make_unique<game::ResourceMgr>();
    }
    void TearDown() override {
        // Services first, then pools, then the engine, so that pooled objects are destroyed while
        // the engine still exists.
        mgr.reset();
        cache.reset();
        game::BResources::Reset();
        engine::PoolManager::DestroyAll();
        eng.reset();
        game::MusicTimingRegistry::Instance().Clear();
        engine::Resources::ClearCache();
        engine::Paths::Reset();
        std::filesystem::remove_all(root);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame();
    }
    // A built-in resource file under content/Resources.
    void Res(const std::string& relative, const std::string& bytes) { restest::WriteFile(content / "Resources" / relative, bytes); }
    std::filesystem::path ShippedArt() const { return content / "StreamingAssets" / "Android" / "Art"; }
    std::filesystem::path WritableArt() const { return writable / "Android" / "Art"; }

    std::filesystem::path root, content, writable;
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<game::ResLoadMgr> cache;
    std::unique_ptr<game::ResourceMgr> mgr;
};
