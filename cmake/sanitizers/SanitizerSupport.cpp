// What test programs and fuzzers built with LeakSanitizer need to report only our own leaks.
//
// The suppressions come from lsan.supp beside this file (built in as lsan_suppressions.inc), so
// `ctest` and the fuzzers honour them without any environment.
//
// LeakSanitizer checks at exit, after SDL has unloaded the GL libraries it opened; their frames then
// have no module name and no suppression can match them. Opening those libraries once more with
// RTLD_NODELETE keeps them mapped to the end, so their leaks are named (and suppressed by name).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILES_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TILES_LSAN 1
#endif

#ifdef TILES_LSAN
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return
#include "lsan_suppressions.inc"
        ;
}

namespace {
[[gnu::constructor]] void KeepGlLibrariesLoaded() {
    for (const char* lib : {"libGL.so.1", "libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", TILES_SWRAST_DRIVER})
        if (lib[0]) dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}
}  // namespace
#endif
