#pragma once
// Places the lane graphics ("Tracks") so their hit line sits half a beat division above the judge
// line. Lane click, hold and release effects have no look of their own yet: those hooks do nothing.
#include <cstdint>
#include <string>

namespace game {

class BattleTrackEffectController {
public:
    // judgeLineOffset and displayLength in beat divisions (the battle controller's, scaled).
    BattleTrackEffectController(float judgeLineOffset, float displayLength);

    bool IsLoaded() const { return isLoaded; }

    // Where lane effects would come from: skin folder, then effect name.
    static inline const std::string TRACK_EFFECT_FOLDER = "Battle/TrackEffect/";

    void OnBattleStart() {}
    void OnBattleFinish() {}
    void OnTrackClick(int32_t track) {}
    void OnTrackPress(int32_t track) {}
    void OnTrackRelease(int32_t track) {}
    void OnComplete() {}

private:
    bool isLoaded = false;
};

}  // namespace game
