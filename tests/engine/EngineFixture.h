/*
 * Builds a headless engine per test on a temporary folder named after the suite, test and process
 * id, then removes both. The persistent path is set before preferences are reloaded, so they are
 * read against the test's own folder.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "engine/system/Preferences.h"

// A headless engine with a private persistent folder, fresh for every test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("tiles-test-") + info->test_suite_name() + "-" + info->name() + "-" +
                   std::to_string(::getpid()));
        // Process ids can repeat, so leftovers of an earlier run that ended without TearDown are
        // cleared first.
        std::filesystem::remove_all(dataDir);
        engine::Paths::SetPersistentDataPath(dataDir.string());
        engine::Preferences::Reload();
        auto b = std::make_unique<engine::HeadlessBackend>();
        backend = b.get();
        eng = std::make_unique<engine::Engine>(std::move(b));
    }
    void TearDown() override {
        eng.reset();
        std::filesystem::remove_all(dataDir);
        engine::Paths::Reset();
        // Reloaded only after the path reset, so the deleted folder's values do not linger.
        engine::Preferences::Reload();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame();
    }

    std::filesystem::path dataDir;
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> eng;
};
