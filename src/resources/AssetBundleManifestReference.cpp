#include "resources/AssetBundleManifestReference.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "resources/RoutineHost.h"

namespace game {
namespace {

engine::Routine ReadLater(std::shared_ptr<AssetBundleManifestReference> ref) {
    co_await engine::NextFrame();
    ref->ReadNow();
}

}  // namespace

std::shared_ptr<AssetBundleManifestReference> AssetBundleManifestReference::Create(const std::string& path,
                                                                                   std::function<void()> onLoaded) {
    auto ref = std::make_shared<AssetBundleManifestReference>();
    ref->path_ = path;
    ref->OnLoaded = std::move(onLoaded);
    if (!RoutineHost::Start(ReadLater(ref))) ref->ReadNow();
    return ref;
}

void AssetBundleManifestReference::ReadNow() {
    std::string text;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path_, ec)) {
        std::ifstream in(path_, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        // Shipped data of a desktop build lies in plain folders; a web request on a path that is not
        // a file fails just as on a phone.
        engine::Log::Info("manifest加载失败!   ->" + path_);
    }
    if (text.empty()) return;
    auto manifest = ManifestConfig::Parse(text, path_);
    if (!manifest) return;
    Manifest = manifest;
    engine::Log::Info("manifest加载成功!");
    if (OnLoaded) {
        auto once = std::move(OnLoaded);
        OnLoaded = nullptr;
        once();
    }
}

}  // namespace game
