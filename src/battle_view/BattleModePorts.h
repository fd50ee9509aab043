#pragma once
// What a play mode reaches outside the battle: windows it opens with an argument, and the records it
// writes (analytics events and the stage result). The game's versions forward to the window manager,
// the analytics service and the player data manager; tests record instead.
#include <string>

#include "ui/windows/UIParam.h"

namespace game {

class IBattleModeWindows {
public:
    virtual ~IBattleModeWindows() = default;
    virtual void Open(const std::string& name, const UIParam& argument) = 0;
    virtual void Close(const std::string& name) = 0;
};

class IBattleModeRecords {
public:
    virtual ~IBattleModeRecords() = default;
    virtual void Report_EventLevelStart(int level) = 0;
    virtual void Report_EventLevelFinish(int level, int star, int revive, int crown) = 0;
    virtual void FinishStage(bool win, int score, int stars) = 0;
};

// Through UIMgr; nothing happens while it does not run.
class UIMgrModeWindows : public IBattleModeWindows {
public:
    void Open(const std::string& name, const UIParam& argument) override;
    void Close(const std::string& name) override;
};

// Through StatsMgr and PlayerDataMgr; each is skipped while its service does not run.
class GameModeRecords : public IBattleModeRecords {
public:
    void Report_EventLevelStart(int level) override;
    void Report_EventLevelFinish(int level, int star, int revive, int crown) override;
    void FinishStage(bool win, int score, int stars) override;
};

}  // namespace game
