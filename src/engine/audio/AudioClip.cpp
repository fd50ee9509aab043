/*
 * Decodes audio through libsndfile into interleaved float samples held in memory. The file and
 * memory loaders differ only in how they open the stream: one by path, the other through callbacks
 * over a byte buffer. Both then pass the open handle to the same chunked decoder and close it,
 * since the finished clip holds its own copy of the samples.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The longest clip the game decodes (an hour at 48 kHz) and the most channels; a header claiming more
// is damaged or hostile.
constexpr sf_count_t MAX_FRAMES = 48000LL * 3600;
constexpr int MAX_CHANNELS = 8;

// Reads in chunks until the data ends, so a header that claims more frames than the file holds
// cannot make the decoder allocate for them. Null when the stream is unusable.
std::shared_ptr<AudioClip> Decode(SNDFILE* f, const SF_INFO& info, const std::string& name) {
    // Checked before any allocation, because the channel count multiplies every buffer size below.
    // A stream with valid values but no frames still yields a clip, an empty one.
    if (info.channels <= 0 || info.channels > MAX_CHANNELS || info.samplerate <= 0) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = info.channels;
    clip->frequency = info.samplerate;
    constexpr sf_count_t CHUNK = 65536;
    const size_t ch = static_cast<size_t>(info.channels);
    sf_count_t total = 0;
    while (total < MAX_FRAMES) {
        // Grown before each read, so the write pointer is taken from the buffer after it may have
        // moved. Offsets count floats, hence frames times channels.
        clip->data.resize(static_cast<size_t>(total + CHUNK) * ch);
        sf_count_t got = sf_readf_float(f, clip->data.data() + static_cast<size_t>(total) * ch, CHUNK);
        if (got <= 0) break;
        total += got;
        // A short chunk marks the end. 100000 stereo frames arrive as 65536 and then 34464, and
        // the trim below leaves 200000 floats.
        if (got < CHUNK) break;
    }
    clip->data.resize(static_cast<size_t>(total) * ch);
    clip->data.shrink_to_fit();
    return clip;
}

// A read cursor over bytes it does not own; both must outlive the open handle.
struct MemoryFile {
    const unsigned char* bytes;
    sf_count_t size;
    sf_count_t pos = 0;
};
sf_count_t MemLength(void* u) { return static_cast<MemoryFile*>(u)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    sf_count_t p = base + offset;
    // Seeking exactly to the end is allowed, and the next read then returns 0. A refused seek
    // leaves the position unchanged.
    if (p < 0 || p > m->size) return -1;
    m->pos = p;
    return p;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    // Near the end only the remaining bytes are delivered, so the copy never runs past the buffer.
    sf_count_t n = std::min(count, m->size - m->pos);
    if (n <= 0) return 0;
    std::memcpy(ptr, m->bytes + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* u) { return static_cast<MemoryFile*>(u)->pos; }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // No handle exists after a failed open, so the null argument asks libsndfile for the error
        // of that last attempt.
        Log::Error("Audio file could not be decoded: " + path + " (" + sf_strerror(nullptr) + ")");
        return nullptr;
    }
    auto name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    auto clip = Decode(f, info, name);
    sf_close(f);
    if (!clip) Log::Error("Audio file could not be decoded: " + path + " (unusable channel count or rate)");
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadMemory(const std::string& name, const void* bytes, size_t size) {
    // Lives on the stack, which suffices because the handle is closed before returning. The
    // caller's bytes are needed only during this call.
    MemoryFile mem{static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!f) {
        Log::Error("Audio data could not be decoded: " + name);
        return nullptr;
    }
    auto clip = Decode(f, info, name);
    sf_close(f);
    if (!clip) Log::Error("Audio data could not be decoded: " + name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int frames, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = channels;
    clip->frequency = frequency;
    // One zero per channel and frame: 100 stereo frames give 200 floats.
    clip->data.assign(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    return clip;
}

}  // namespace engine
