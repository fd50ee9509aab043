#pragma once
// Shared set-up for the services tests: a private persistent folder holding the game's settings file,
// stand-in SDKs and the global audio back to their first state before and after every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/sdk/AnalyticsSdks.h"
#include "engine/sdk/AndroidSettings.h"
#include "engine/sdk/RewardedVideoSdk.h"
#include "engine/system/Paths.h"
#include "services/ZelvoAnalyticsManager.h"

inline std::filesystem::path ServicesTempDir(const char* tag) {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tiles-services-") + tag + "-" + info->test_suite_name() + "-" + info->name() +
                       "-" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void ResetStandIns() {
    engine::RewardedVideoSdk::Get().ResetForTests();
    engine::AttributionSdk::ResetForTests();
    engine::UsageAnalyticsSdk::ResetForTests();
    game::ZelvoAnalyticsManager::ResetForTests();
    engine::AudioListener::SetPause(false);
    engine::AudioListener::SetVolume(1);
}

// Points the settings service at `dir`/settings.json holding `json`.
inline void UseSettings(const std::filesystem::path& dir, const std::string& json) {
    WriteText(dir / "settings.json", json);
    engine::AndroidSettings::SetPathForTests((dir / "settings.json").string());
}
