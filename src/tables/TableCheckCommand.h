#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// `tiles table-check FILE [--schema music|scorejudge]`: reads a table text exactly as the game does
// and prints, as JSON, its columns, its rows (typed by the row class when a schema is named, as cell
// texts otherwise), every log line the read produced, and warnings about what the reader accepts
// silently but an author rarely means. `args` are the words after "table-check".
// Returns 0 when the read succeeded, 1 when it failed, 2 for a usage error or an unreadable file.
int RunTableCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same check on a text already in memory; `schema` is "", "music" or "scorejudge".
// Prints the JSON report to `out` and returns 0 or 1 as above.
int CheckTableText(const std::string& fileName, std::string_view text, const std::string& schema, std::ostream& out);

}  // namespace game
