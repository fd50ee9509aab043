#pragma once
// Reading back what the analytics stand-ins wrote, and a player double for the reports.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/IStatsPlayerInfo.h"

struct SentEvent {
    std::string name;
    nlohmann::ordered_json params;
};

// Every event line of a JSON-lines file, in order (none when the file does not exist).
inline std::vector<SentEvent> ReadEvents(const std::string& path) {
    std::vector<SentEvent> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::ordered_json::parse(line);
        out.push_back({j.at("event").get<std::string>(), j.at("params")});
    }
    return out;
}

inline std::vector<std::string> Names(const std::vector<SentEvent>& events) {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
}

class FakePlayer : public game::IStatsPlayerInfo {
public:
    bool isNew = true;
    std::string from = "MainList";
    bool IsNewPlayer() override { return isNew; }
    std::string EnterStageFrom() override { return from; }
};
