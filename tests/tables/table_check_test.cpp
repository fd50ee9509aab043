// `tiles table-check`: the JSON report of a table text.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "tables/TableCheckCommand.h"

namespace game {
namespace {

using Json = nlohmann::json;

// TILES_SOURCE_DIR must be a string literal, since it is joined to the next one at compile time.
// The closing slash lets tests append a bare file name.
const std::string DATA = TILES_SOURCE_DIR "/tests/data/tables/check/";
const std::string SHIPPED = TILES_SOURCE_DIR "/content/Resources/Table/";

// One run of the command: its exit code, the parsed report (null when nothing was printed) and the
// error text.
struct CheckRun {
    int code;
    Json report;
    std::string err;
};

CheckRun RunCheck(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // Braced initialisers run left to right, so err.str() is read after the command has written to
    // err. With parentheses that order would not be guaranteed.
    CheckRun run{RunTableCheck(args, out, err), nullptr, err.str()};
    if (!out.str().empty()) run.report = Json::parse(out.str());
    return run;
}

// The kinds in report order, so comparing the result pins the order of the warnings too.
std::vector<std::string> WarningKinds(const Json& report) {
    std::vector<std::string> kinds;
    for (const auto& w : report["warnings"]) kinds.push_back(w["kind"]);
    return kinds;
}

TEST(TableCheck, ShippedTablesAreClean) {
    for (const auto& [file, schema] : {std::pair{"Music.txt", "music"}, std::pair{"ScoreJudge.txt", "scorejudge"}}) {
        SCOPED_TRACE(file);
        const CheckRun run = RunCheck({SHIPPED + file, "--schema", schema});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.report["ok"], true);
        EXPECT_TRUE(run.report["log"].empty()) << run.report["log"].dump();
        EXPECT_TRUE(run.report["warnings"].empty()) << run.report["warnings"].dump();
        EXPECT_FALSE(run.report["rows"].empty());
    }
}

TEST(TableCheck, TypedRowsFollowTheRowClass) {
    // Joins the schema to its flag with "=", where the other tests pass it as a separate argument;
    // both forms have to work.
    const CheckRun run = RunCheck({SHIPPED + "ScoreJudge.txt", "--schema=scorejudge"});
    ASSERT_EQ(run.code, 0);
    const Json& columns = run.report["columns"];
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2]["name"], "threshold");
    EXPECT_EQ(columns[2]["type"], "float");
    EXPECT_FALSE(columns[2]["note"].get<std::string>().empty());
    const Json& perfect = run.report["rows"][0];
    EXPECT_EQ(perfect["id"], 1);
    EXPECT_EQ(perfect["text"], "Perfect");
    EXPECT_EQ(perfect["scorePercent"], 1.0);
    // Only the JSON type is checked, so the shipped threshold can be tuned without failing this
    // test.
    EXPECT_TRUE(perfect["threshold"].is_number_float());
    EXPECT_EQ(run.report["schema"], "scorejudge");
}

TEST(TableCheck, WarnsAboutAuthoringSlips) {
    // Without a schema the rows are the cell texts.
    const CheckRun run = RunCheck({DATA + "authoring_slips.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.report["schema"].is_null());
    EXPECT_EQ(WarningKinds(run.report),
              (std::vector<std::string>{"unterminated-last-line", "uneven-header", "percent-suffix"}));
    const Json& warnings = run.report["warnings"];
    EXPECT_EQ(warnings[0]["line"], 6);
    EXPECT_EQ(warnings[0]["text"], "3\tGood\t0.11\t25%");
    // One count per header line. The 12 cells still fill three lines of four, which is how the
    // fifth type cell ends up as the first note.
    EXPECT_EQ(warnings[1]["cells"], Json({4, 5, 3}));
    EXPECT_EQ(warnings[2]["row"], "2");
    EXPECT_EQ(warnings[2]["column"], "scorePercent");
    EXPECT_EQ(warnings[2]["cell"], "50%x");
    // The number before the percent sign is divided by 100 and the "x" after it is ignored, so
    // "50%x" reads as 0.5.
    EXPECT_EQ(warnings[2]["value"], 0.5);
    // The reader's view: two rows, the stray type-line cell taken as the first column's note.
    EXPECT_EQ(run.report["rows"], Json({{"1", "Perfect", "0.04", "100%"}, {"2", "Great", "0.07", "50%x"}}));
    EXPECT_EQ(run.report["columns"][0]["note"], "stray");
}

TEST(TableCheck, FailedReadShowsItsLogAndExitsNonZero) {
    const CheckRun run = RunCheck({DATA + "short_row.txt", "--schema", "scorejudge"});
    // A failed read gives 1 and still prints a report; wrong usage gives 2 and prints none.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.report["ok"], false);
    EXPECT_TRUE(run.report["rows"].empty());
    const std::string file = DATA + "short_row.txt";
    // The texts are compared exactly, odd spellings included. Inner lists made of pairs that start
    // with a string become JSON objects.
    EXPECT_EQ(run.report["log"],
              Json({{{"level", "error"},
                     {"text", "table[" + file + "]load id data colume error !data column:2 , title colume4,lase element:Great"}},
                    {{"level", "error"}, {"text", "table[" + file + "]load data error !"}}}));
}

TEST(TableCheck, LogLinesKeepTheirLevel) {
    std::ostringstream out;
    // Three columns against the four the schema binds: two are missing, "extra" is unused and its
    // "x" is no int. Despite error lines in the log, the read succeeds with 0.
    const int code = CheckTableText("mem", "id\ttext\textra\nint\tstring\tint\nn\tn\tn\n1\ta\tx\n", "scorejudge", out);
    EXPECT_EQ(code, 0);
    const Json report = Json::parse(out.str());
    std::vector<std::pair<std::string, std::string>> log;
    for (const auto& e : report["log"]) log.emplace_back(e["level"], e["text"]);
    EXPECT_EQ(log, (std::vector<std::pair<std::string, std::string>>{
                       {"error", "table[mem]load error:not find [threshold]"},
                       {"error", "table[mem]load error:not find [scorePercent]"},
                       {"warning", "table[mem] column:[extra] Has not been used!"},
                       {"info", "table[mem]load warning:table filed[3]exe filed[4]"},
                       {"error", "table[mem]load error:id[1]colume[extra]error msgInput string was not in a correct "
                                 "format."},
                   }));
    // A field without a column still appears in the row, here as 0.
    EXPECT_EQ(report["rows"][0]["threshold"], 0.0);
}

TEST(TableCheck, UsageErrors) {
    // In order: no file, a flag without its value, an unknown schema, a file that does not exist,
    // two files, an unknown flag.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--schema"}, {DATA + "short_row.txt", "--schema", "songs"}, {DATA + "missing.txt"},
             {"a.txt", "b.txt"}, {"--strict", "a.txt"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CheckRun run = RunCheck(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(run.report.is_null());
    }
}

}  // namespace
}  // namespace game
