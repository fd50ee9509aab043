/*
 * Mutes the console log and aborts on a broken property.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace fuzz {

void QuietLogs() {
    engine::Log::SetConsoleOutput(false);
}

void Require(bool condition, std::string_view what) {
    if (condition) return;
    // A string_view need not end in a null, so the precision bounds the read.
    std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
