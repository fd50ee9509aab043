#pragma once
// `tiles chart TIMING.json --track ID --base-beat B [--seed S]`: prints the chart a song's timing file
// gives, as one JSON document whose names mirror the chart's own, so a song author can see the tiles a
// song makes and tests can compare charts. Every float is written as the shortest decimal that reads
// back as the same 32-bit float. Without --seed the lanes are drawn from a fresh seed, as in the game.
#include <ostream>
#include <string>
#include <vector>

#include "battle/VexaBattleData.h"

namespace game {

// args are the words after "chart". Returns 0 with the chart on out; on bad arguments or a timing file
// that gives no chart, writes the reason (the log lines the load produced) on err and returns non-zero.
int RunChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The chart's JSON document, as the command prints it.
void WriteChartJson(const VexaBattleData& chart, std::ostream& out);

// The shortest decimal text that reads back as exactly this float ("2.34", "120", "1e-05").
std::string ShortestFloatText(float value);

}  // namespace game
