#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded audio: interleaved 32-bit float samples.
class AudioClip {
public:
    std::string name;
    int channels = 2;
    int frequency = 44100;
    std::vector<float> data;  // frames * channels

    int samples() const { return channels > 0 ? static_cast<int>(data.size() / static_cast<size_t>(channels)) : 0; }
    float length() const { return frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency) : 0; }

    // Decodes an OGG, WAV or FLAC file with libsndfile; null (and a log line) when it cannot.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
    static std::shared_ptr<AudioClip> LoadMemory(const std::string& name, const void* bytes, size_t size);
    // A clip of silence or of a generated tone, for tests and placeholders.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int frames, int channels, int frequency);
};

}  // namespace engine
