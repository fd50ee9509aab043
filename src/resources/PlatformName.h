#pragma once
// The name of this build's platform folders and files. The phone builds name theirs "Android" (also
// on Windows) or "iOS" (also on Mac); this desktop build takes the Android branches throughout, so one
// server layout and one set of package files serves both. Every platform-dependent choice of the
// resources code reads this one function.
#include <string>

namespace game {

inline const std::string& PlatformName() {
    static const std::string name = "Android";
    return name;
}

inline bool IsAndroidPlatform() { return PlatformName() == "Android"; }

}  // namespace game
