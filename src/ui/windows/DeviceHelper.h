#pragma once
// What the game needs to know about the device's screen beyond its size: the height of a display
// cut-out (notch), in design units of a 720-wide screen.
#include "app/InnerMonoSingleton.h"

namespace game {

class DeviceHelper : public InnerMonoSingleton<DeviceHelper> {
public:
    // The cut-out's height in design units; the device is asked once, on the first read.
    float NotchWidth();
    bool IsNotchScreen() { return NotchWidth() > 0; }

    void InitSingleton() override;

protected:
    void Start() override;

private:
    float notchWidth = 0;
    bool notchAsked = false;
};

}  // namespace game
