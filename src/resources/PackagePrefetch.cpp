/*
 * Reads packages and decodes their sounds on a worker thread, then hands them over from whichever
 * thread calls Poll. The worker sets done_ last, and Poll touches the packages only after seeing
 * it.
 */
#include "resources/PackagePrefetch.h"

#include <mutex>

namespace game {
namespace {

std::mutex& DecoderMutex() {
    static std::mutex m;
    return m;
}
engine::AssetBundle::SoundDecoder& TestDecoder() {
    static engine::AssetBundle::SoundDecoder d;
    return d;
}

}  // namespace

void PackagePrefetch::SetSoundDecoderForTests(engine::AssetBundle::SoundDecoder decoder) {
    std::lock_guard lock(DecoderMutex());
    TestDecoder() = std::move(decoder);
}

PackagePrefetch::PackagePrefetch(std::vector<Package> packages, Adopt adopt) : packages_(std::move(packages)), adopt_(std::move(adopt)) {
    {
        std::lock_guard lock(DecoderMutex());
        // The worker uses this copy, so a later SetSoundDecoderForTests affects only later
        // prefetches.
        decoder_ = TestDecoder();
    }
    // Started last, because Read uses the packages and the decoder at once.
    worker_ = std::thread([this] { Read(); });
}

PackagePrefetch::~PackagePrefetch() {
    if (worker_.joinable()) worker_.join();
}

void PackagePrefetch::Read() {
    bool failed = false;
    for (Package& p : packages_) {
        p.bundle = engine::AssetBundle::ReadFromFile(p.path);
        if (!p.bundle || !p.bundle->DecodeSounds(decoder_)) {
            failed = true;
            // One failure ends the whole read: if the second of three fails, the third is not read
            // and Poll adopts none.
            break;
        }
    }
    failed_ = failed;
    done_.store(true, std::memory_order_release);
}

ISongPreload::State PackagePrefetch::Poll() {
    if (!done_.load(std::memory_order_acquire)) return State::Reading;
    if (worker_.joinable()) worker_.join();
    if (failed_) return State::Failed;
    if (!adopted_) {
        // Set before the handover, so later polls answer Ready without adopting again.
        adopted_ = true;
        for (Package& p : packages_)
            if (adopt_ && p.bundle) adopt_(p.key, std::move(p.bundle));
        packages_.clear();
    }
    return State::Ready;
}

void PackagePrefetch::Wait() {
    // Only waits; the packages are still adopted by the next Poll.
    if (worker_.joinable()) worker_.join();
}

}  // namespace game
