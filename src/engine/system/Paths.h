#pragma once
#include <string>

namespace engine {

// Where the game reads its installed content and writes the player's data.
//  - persistent data: $TILES_DATA_DIR, else $XDG_DATA_HOME/tiles, else ~/.local/share/tiles;
//  - content (built-in resources under Resources/, streaming assets under StreamingAssets/):
//    $TILES_CONTENT_DIR, else the content folder of the source tree the game was built from.
// A command-line option (--data-dir, --content-dir) overrides both through the setters.
class Paths {
public:
    static std::string persistentDataPath();
    static std::string contentPath();
    static std::string streamingAssetsPath();
    static std::string resourcesPath();
    static void SetPersistentDataPath(const std::string& path);
    static void SetContentPath(const std::string& path);
    // Creates the persistent folder when it is missing; false when that fails.
    static bool EnsurePersistentDataPath();
    // Tests start from the defaults again.
    static void Reset();
};

}  // namespace engine
