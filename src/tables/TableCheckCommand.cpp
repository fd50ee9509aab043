/*
 * Reads one table file and prints a JSON report of its columns, rows, log lines and warnings.
 * RunTableCheck parses the arguments and loads the file, then CheckTableText runs the text through
 * the table reader, with a row class when a schema is named. The same text also goes through Scan,
 * whose lines and cells Warnings compares with the columns the reader found. The exit code is 0
 * when the table was read, 1 when reading failed and 2 when the arguments or the file could not be
 * used.
 */
#include "tables/TableCheckCommand.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tables/Music_TableItem.h"
#include "tables/ScoreJudge_TableItem.h"
#include "tables/Table.h"
#include "tables/TextDecode.h"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* USAGE = "usage: tiles table-check FILE [--schema music|scorejudge]";

// The text split into lines and cells by the reader's own rules, for the checks the reader does not
// make. `unterminated` holds what follows the last line end (the reader ignores it).
struct ScannedText {
    std::vector<std::vector<std::string>> lines;
    bool hasUnterminated = false;
    std::vector<std::string> unterminated;
};

// Walks the text once, with cellStart marking where the current cell begins. For example
// "a\tb\r\nc" gives one line with the cells a and b, and c as the unterminated rest.
ScannedText Scan(std::string_view text) {
    ScannedText scanned;
    std::vector<std::string> cells;
    size_t cellStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A NUL drops what the current cell held so far: "ab", NUL, "cd" leaves the cell "cd".
        if (c == '\0') {
            cellStart = i + 1;
        } else if (c == '\t') {
            cells.emplace_back(text.substr(cellStart, i - cellStart));
            cellStart = i + 1;
        } else if (c == '\r' || c == '\n') {
            cells.emplace_back(text.substr(cellStart, i - cellStart));
            scanned.lines.push_back(std::move(cells));
            cells.clear();
            // A '\n' right after a line end is swallowed with it, so "\r\n" ends one line and not
            // two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            cellStart = i + 1;
        }
    }
    if (cellStart < text.size()) {
        cells.emplace_back(text.substr(cellStart));
        scanned.hasUnterminated = true;
        scanned.unterminated = std::move(cells);
    }
    return scanned;
}

std::string JoinCells(const std::vector<std::string>& cells) {
    std::string joined;
    for (size_t i = 0; i < cells.size(); ++i) joined += (i ? "\t" : "") + cells[i];
    return joined;
}

// Locale-free, like the table reader itself.
double TextToDouble(const std::string& text) {
    // from_chars leaves v alone when no number can be read, so such text gives 0.
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

Json ValueToJson(const TableValue& value) {
    // The case numbers are the positions of the alternatives in TableValue and must follow any
    // reordering there, or std::get throws. An empty value ends up as null.
    switch (value.index()) {
        case 1: return std::get<uint32_t>(value);
        case 2: return std::get<int32_t>(value);
        // Through its shortest text, so 0.85 prints as 0.85 and not as the double nearest the float.
        case 3: return TextToDouble(FloatToText(std::get<float>(value)));
        case 4: return std::get<std::string>(value);
        default: return nullptr;
    }
}

Json ColumnsJson(const TableLoader& table) {
    Json columns = Json::array();
    for (const TableLoader::type& column : table.GetTableTypes()) {
        columns.push_back({{"name", column._name}, {"type", column._type}, {"note", column._note}});
    }
    return columns;
}

template <class T>
Json TypedRows(Table<T>& table) {
    Json rows = Json::array();
    const FieldPairTable* binding = table.GetFieldPairTable();
    for (const auto& [key, row] : table.ItemDic()) {
        // A null entry keeps the place of a row that failed to build, so the positions in the
        // report still match the table.
        if (!row || binding == nullptr) {
            rows.push_back(nullptr);
            continue;
        }
        Json fields = Json::object();
        // The values are read straight from each row object, so it does not matter which row the
        // binding currently points at.
        for (const FieldPair& field : binding->Fields()) fields[field.name] = ValueToJson(field.getValue(*row));
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Uses the rows still waiting as cell texts. A Table<T> empties that store once it has built its
// rows, so this suits the plain loader alone.
Json CellRows(const TableLoader& table) {
    Json rows = Json::array();
    for (const auto& [key, cells] : table.WaitingRows()) rows.push_back(cells);
    return rows;
}

Json Warnings(const ScannedText& scanned, const TableLoader& table) {
    Json warnings = Json::array();
    if (scanned.hasUnterminated) {
        const std::string text = JoinCells(scanned.unterminated);
        warnings.push_back({{"kind", "unterminated-last-line"},
                            {"line", scanned.lines.size() + 1},
                            {"text", text},
                            {"message", "line " + std::to_string(scanned.lines.size() + 1) +
                                            " has no line end and is not read: \"" + text + "\""}});
    }
    // Needs all three header lines. Counts of 3, 3 and 2 give a warning; three equal counts do
    // not.
    if (scanned.lines.size() >= 3) {
        const size_t a = scanned.lines[0].size(), b = scanned.lines[1].size(), c = scanned.lines[2].size();
        if (a != b || b != c) {
            warnings.push_back(
                {{"kind", "uneven-header"},
                 {"cells", {a, b, c}},
                 {"message", "the header lines hold " + std::to_string(a) + ", " + std::to_string(b) + " and " +
                                 std::to_string(c) +
                                 " cells; types and notes are taken in order from the whole header, so they "
                                 "may not sit under the names they belong to"}});
        }
    }
    const auto& columns = table.GetTableTypes();
    // Index 3 is the first line after the names, types and notes; the reported number is one
    // higher because people count lines from 1.
    for (size_t line = 3; line < scanned.lines.size(); ++line) {
        const auto& cells = scanned.lines[line];
        // With a different number of cells, a cell could not be matched to its column by position.
        if (cells.size() != columns.size()) continue;
        for (size_t col = 0; col < columns.size(); ++col) {
            if (columns[col].mType != TableLoader::eColumType::eFloat) continue;
            const std::string& cell = cells[col];
            const size_t percent = cell.find('%');
            // Warns only when text stands on both sides of the first percent sign: "85%x" is
            // reported, while "85%" and "%5" are not.
            if (percent == std::string::npos || percent == 0 || percent + 1 == cell.size()) continue;
            std::string error;
            auto value = ParseSingle(std::string_view(cell).substr(0, percent), error);
            Json warning = {{"kind", "percent-suffix"},
                            {"line", line + 1},
                            {"row", cells.front()},
                            {"column", columns[col]._name},
                            {"cell", cell}};
            // Shows the number before the sign as a fraction, so "85%x" gives 0.85, or null when
            // that part does not parse.
            warning["value"] = value ? ValueToJson(*value / 100.0f) : Json(nullptr);
            warning["message"] = "line " + std::to_string(line + 1) + " column " + columns[col]._name + ": \"" +
                                 cell + "\" is read up to the \"%\"; the text after it is ignored";
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

}  // namespace

int CheckTableText(const std::string& fileName, std::string_view text, const std::string& schema, std::ostream& out) {
    // Scan copies its cells out of the text, so the result does not depend on what the reader does
    // with it.
    const ScannedText scanned = Scan(text);
    Json report;
    report["file"] = fileName;
    report["schema"] = schema.empty() ? Json(nullptr) : Json(schema);

    // The report carries every log line, so the console stays quiet while the table is read.
    const bool logWasEnabled = engine::Log::IsEnabled();
    engine::Log::SetEnabled(false);
    // Must exist before the read starts and live until its entries are copied into the report
    // below.
    engine::LogCapture capture;
    bool ok = false;
    Json columns, rows, warnings;
    // Copies all the report needs out of the table, because each table below is destroyed at the
    // end of its branch.
    auto finish = [&](TableLoader& table, Json typedRows) {
        columns = ColumnsJson(table);
        rows = std::move(typedRows);
        warnings = Warnings(scanned, table);
    };
    if (schema == "music") {
        Table<Music_TableItem> table;
        ok = table.ReadFromString(fileName, text, false);
        finish(table, TypedRows(table));
    } else if (schema == "scorejudge") {
        Table<ScoreJudge_TableItem> table;
        ok = table.ReadFromString(fileName, text, false);
        finish(table, TypedRows(table));
    } else {
        // Without a row class the rows stay as the loader keeps them: cell texts in file order.
        TableLoader table;
        ok = table.ReadFromString(fileName, text, false);
        finish(table, CellRows(table));
    }

    // Puts back the caller's setting instead of simply switching the log on.
    engine::Log::SetEnabled(logWasEnabled);

    Json log = Json::array();
    for (const engine::LogEntry& entry : capture.Entries()) {
        log.push_back({{"level", engine::LogLevelName(entry.level)}, {"text", entry.text}});
    }
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the output.
    report["ok"] = ok;
    report["columns"] = std::move(columns);
    report["rows"] = std::move(rows);
    report["log"] = std::move(log);
    report["warnings"] = std::move(warnings);
    // Table texts are bytes: a cell that is not UTF-8 is shown with replacement characters instead
    // of stopping the report.
    out << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return ok ? 0 : 1;
}

// Problems with the arguments or the file go to err and return 2, which keeps them apart from the
// 1 of a table that failed to read.
int RunTableCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::string schema;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--schema") {
            if (i + 1 >= args.size()) {
                err << "table-check: --schema needs a value\n" << USAGE << '\n';
                return 2;
            }
            // Takes the next argument as the value whatever it looks like, and steps over it so it
            // is not mistaken for FILE. A repeated option overrides the earlier one.
            schema = args[++i];
        } else if (arg.rfind("--schema=", 0) == 0) {
            // 9 is the length of "--schema="; an empty value means no schema.
            schema = arg.substr(9);
        } else if (arg == "-h" || arg == "--help") {
            out << USAGE << '\n';
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            err << "table-check: unknown option " << arg << '\n' << USAGE << '\n';
            return 2;
        } else if (file.empty()) {
            file = arg;
        } else {
            err << "table-check: only one FILE is checked at a time\n" << USAGE << '\n';
            return 2;
        }
    }
    if (file.empty()) {
        err << USAGE << '\n';
        return 2;
    }
    // Checked here because CheckTableText treats an unknown name like no schema and would report
    // plain cell texts.
    if (!schema.empty() && schema != "music" && schema != "scorejudge") {
        err << "table-check: unknown schema \"" << schema << "\" (music or scorejudge)\n";
        return 2;
    }
    // Binary mode keeps the line ends as they are in the file, which the reader and Scan both
    // depend on.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "table-check: cannot open " << file << '\n';
        return 2;
    }
    // The extra parentheses around the first argument stop this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Decoded as the game decodes its text resources.
    return CheckTableText(file, StripUtf8Bom(std::move(text)), schema, out);
}

}  // namespace game
