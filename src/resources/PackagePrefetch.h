#pragma once
// A song's packages read ahead on a worker thread while the loading window shows: each package is
// read and checked, and its sounds (the long part: a song's music is decoded whole) are decoded
// there. The packages touch nothing shared until Poll, on the frame loop, hands them to the package
// loader, where the battle's load then finds them open. A package that cannot be read or whose
// sound cannot be decoded fails the read-ahead (with the reader's own log line) and is not handed
// over, so the next attempt reads it again.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "progress/PlayerFlowPorts.h"

namespace game {

class PackagePrefetch : public ISongPreload {
public:
    struct Package {
        std::string key;   // what the loader registers it under
        std::string path;  // the file
        std::shared_ptr<engine::AssetBundle> bundle;
    };
    // Receives each package read (on the frame loop, from Poll).
    using Adopt = std::function<void(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle)>;

    PackagePrefetch(std::vector<Package> packages, Adopt adopt);
    // Waits for the worker: a load left behind (the game quits meanwhile) finishes reading first.
    ~PackagePrefetch() override;
    PackagePrefetch(const PackagePrefetch&) = delete;
    PackagePrefetch& operator=(const PackagePrefetch&) = delete;

    State Poll() override;
    void Wait() override;

    // Tests put a decoder in front of the real one (to hold the worker, or to hand it damaged data);
    // empty restores the real one.
    static void SetSoundDecoderForTests(engine::AssetBundle::SoundDecoder decoder);

private:
    void Read();

    std::vector<Package> packages_;
    Adopt adopt_;
    engine::AssetBundle::SoundDecoder decoder_;
    std::atomic<bool> done_{false};
    bool failed_ = false;   // written by the worker before done_, read after it
    bool adopted_ = false;  // frame loop only
    std::thread worker_;
};

}  // namespace game
