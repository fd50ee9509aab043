// Resource packages: ZIP archives downloaded into writable storage. The archive is opened from
// memory as the package loader opens it, every entry is decoded (templates, PNG textures, audio clips,
// texts and sprite atlases) and looked up through the package facade by name and as an atlas sprite.
//
// Opening refuses a damaged archive with a null result; decoding refuses a bad entry with a null
// asset. Neither may throw, crash or run away with the memory an entry's header claims.
//
// An input is either an archive as it is (it starts with "PK"), or a list of entries that is packed
// into a sound archive first, so mutations reach the decoders instead of failing a checksum:
//   "--entry:" NAME "\n" BYTES, repeated ("\n--entry:" before every further entry).
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/system/Paths.h"
#include "resources/AssetBundleWapper.h"
#include "resources/ResourceComponents.h"
#include "ui/windows/RegisterUiComponents.h"

namespace {

const std::string ENTRY_MARK = "--entry:";

// Packs "--entry:" lists into a ZIP archive in memory (stored, not deflated: only the reading side is
// under test). Empty when libzip refuses.
std::string PackEntries(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> entries;
    size_t pos = ENTRY_MARK.size();
    while (pos <= list.size()) {
        const size_t nameEnd = list.find('\n', pos);
        if (nameEnd == std::string::npos) break;
        const size_t next = list.find("\n" + ENTRY_MARK, nameEnd + 1);
        const size_t dataEnd = next == std::string::npos ? list.size() : next;
        entries.emplace_back(list.substr(pos, nameEnd - pos), list.substr(nameEnd + 1, dataEnd - nameEnd - 1));
        if (next == std::string::npos) break;
        pos = next + 1 + ENTRY_MARK.size();
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer) return {};
    zip_source_keep(buffer);
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!za) {
        zip_source_free(buffer);
        return {};
    }
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!s) continue;
        zip_int64_t index = zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(s);
            continue;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    std::string archive;
    if (zip_close(za) != 0) {
        zip_discard(za);
    } else if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            archive.resize(static_cast<size_t>(size));
            if (zip_source_read(buffer, archive.data(), static_cast<zip_uint64_t>(size)) != size) archive.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return archive;
}

std::string WithoutExtension(const std::string& entry) {
    auto slash = entry.find_last_of('/');
    auto dot = entry.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return entry;
    return entry.substr(0, dot);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    // Names a package does not hold fall back to the built-in resources, as in the game.
    engine::Paths::SetContentPath(TILES_SOURCE_DIR "/content");
    // Templates in a package name their component types; these must be known for them to parse.
    engine::RegisterEngineComponents();
    game::RegisterUiComponents();
    game::RegisterResourceComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(fuzz::AsText(data, size));
    if (bytes.rfind(ENTRY_MARK, 0) == 0) bytes = PackEntries(bytes);
    auto bundle = engine::AssetBundle::LoadFromMemory("fuzz.pkg", bytes);
    if (!bundle) return 0;

    game::AssetBundleWapper wrapper(bundle);
    const auto entries = bundle->GetAllAssetNames();
    for (const std::string& entry : entries) {
        wrapper.LoadAsset(WithoutExtension(entry));
        bundle->FindByName(WithoutExtension(entry));
        wrapper.LoadTextureFormAtlas(WithoutExtension(entry));
    }
    bundle->LoadAllAssets();
    wrapper.LoadAsset("missing/name");
    engine::AssetBundle::FindInOpenBundles("missing/name");
    bundle->Unload();
    return 0;
}
