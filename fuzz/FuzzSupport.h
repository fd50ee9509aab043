#pragma once
// Small helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Turns the console log off: the readers log every fault they refuse, which is what the fuzzer feeds
// them all the time, and printing it would slow a run to a crawl.
void QuietLogs();

// A property every input must keep. A broken one is a fault the sanitizers cannot see (a reader that
// returns success for data it then cannot write back, say), so it stops the run like a crash does.
void Require(bool condition, std::string_view what);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
