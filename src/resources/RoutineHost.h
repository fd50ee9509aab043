#pragma once
// Where the resource code runs its routines (asynchronous loads, the manifest read): the root
// component once start-up has set it, otherwise a hidden object kept across scene loads.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class RoutineHost {
public:
    // The root component that start-up creates; null goes back to the hidden object.
    static void SetRoot(engine::Component* root);
    // The component to start routines on; null when no engine runs.
    static engine::Component* Get();
    // Starts `routine` on the host; false (routine not started) without an engine.
    static bool Start(engine::Routine routine);
};

}  // namespace game
