// The package manifest "Config.json", downloaded with the packages. It must be refused with a null
// result when malformed, never throw, and one that reads must write itself back as a text that reads
// to the same manifest.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "resources/ManifestConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto config = game::ManifestConfig::Parse(std::string(fuzz::AsText(data, size)), "Config.json");
    if (!config) return 0;
    int looked = 0;
    for (const auto& item : config->GetAllManifestItem()) {
        if (++looked > 8) break;
        config->GetDirectDependenciesByName(item->Name);
        config->GetDirectDependenciesByHash(item->Hash);
    }
    config->GetAllAssetBundles();

    const std::string written = config->ToString();
    auto again = game::ManifestConfig::Parse(written, "Config.json");
    fuzz::Require(again != nullptr, "a written manifest reads back");
    fuzz::Require(again->ToString() == written, "a written manifest reads back to the same entries");
    return 0;
}
