// The table text format: line ends, NUL, blank lines, header shapes, cell conversion and the messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "tables/SampleRows.h"

namespace game::testing {
namespace {

using engine::LogLevel;

// A plain copy of one row's values, so a whole table can be compared with one ==. The defaulted
// operator compares floats exactly, so an expected rate must be the very float the conversion
// gives; that is why a case below writes 85.0f / 100.0f.
struct RowView {
    int32_t id;
    uint32_t count;
    float rate;
    std::string label;
    bool operator==(const RowView&) const = default;
};

// Items() builds rows that still wait and leaves out keys without a row object, so the pointers
// need no null check here. The result follows the order of the text, which tests that index it
// rely on.
std::vector<RowView> Rows(Table<SampleRow>& table) {
    std::vector<RowView> rows;
    for (SampleRow* row : table.Items()) rows.push_back({row->id, row->count, row->rate, row->label});
    return rows;
}

TEST(TableFormat, CrLfAndLfReadTheSame) {
    const std::string lf = std::string(SAMPLE_HEADER) + "1\t2\t0.5\tone\n2\t3\t25%\ttwo\n";
    std::string crlf;
    // Both arms must be std::string, because a line end grows to two characters here.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string cr;
    // A lone CR also ends a line. The three texts differ in nothing but their line ends, so one
    // expected list serves them all.
    for (char c : lf) cr += c == '\n' ? '\r' : c;

    Table<SampleRow> a, b, c;
    ASSERT_TRUE(a.ReadFromString("lf", lf, false));
    ASSERT_TRUE(b.ReadFromString("crlf", crlf, false));
    ASSERT_TRUE(c.ReadFromString("cr", cr, false));
    const std::vector<RowView> expected = {{1, 2, 0.5f, "one"}, {2, 3, 0.25f, "two"}};
    EXPECT_EQ(Rows(a), expected);
    EXPECT_EQ(Rows(b), expected);
    EXPECT_EQ(Rows(c), expected);
    // The count is asserted first because index 3 would be out of range in a shorter header. The
    // fourth note sits right before the line end, so a CR left in the cell would show up as
    // "name\r".
    ASSERT_EQ(b.GetTableTypes().size(), 4u);
    EXPECT_EQ(b.GetTableTypes()[3]._note, "name");
}

TEST(TableFormat, BlankLines) {
    const std::string header = SAMPLE_HEADER;
    {
        // LF LF is one line end, so a single blank line in an LF file is skipped.
        Table<SampleRow> table;
        engine::LogCapture cap;
        ASSERT_TRUE(table.ReadFromString("t", header + "1\t2\t3\ta\n\n2\t2\t3\tb\n", false));
        EXPECT_EQ(table.ItemCount(), 2);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    struct FailingCase {
        const char* name;
        std::string text;
    };
    // Both texts leave one line end too many. In LF LF LF the first two count as one and the third
    // closes a line holding a single empty cell; CR LF CR LF is two line ends with the same
    // result. That gives 1 cell against 4 columns, and the message stops after "lase element:"
    // because the last cell is empty.
    const FailingCase failing[] = {
        {"two blank LF lines", header + "1\t2\t3\ta\n\n\n2\t2\t3\tb\n"},
        {"one blank CR LF line", header + "1\t2\t3\ta\r\n\r\n2\t2\t3\tb\r\n"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        Table<SampleRow> table;
        engine::LogCapture cap;
        EXPECT_FALSE(table.ReadFromString("t", c.text, false));
        EXPECT_TRUE(cap.Contains(LogLevel::Error,
                                 "table[t]load id data colume error !data column:1 , title colume4,lase element:"));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "table[t]load data error !"));
        // The rows before the blank line are not kept either: the whole table fails.
        EXPECT_EQ(table.ItemCount(), 0);
        EXPECT_EQ(table.GetItemByID(1), nullptr);
    }
    {
        // With one column a blank line is a row whose key is the empty text.
        TableLoader table;
        // The rows use CR LF because a doubled LF would be taken as one line end and the blank row
        // would vanish. The bare loader builds no row objects, so the cells can be inspected as
        // text.
        ASSERT_TRUE(table.ReadFromString("t", "id\nint\nnote\r\n1\r\n\r\n2\r\n", false));
        std::vector<std::string> keys;
        for (const auto& [key, cells] : table.WaitingRows()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"1", "", "2"}));
    }
}

TEST(TableFormat, NulDiscardsWhatTheCellHeld) {
    Table<SampleRow> table;
    using namespace std::string_literals;
    // The s suffix keeps the whole literal; built from a plain char pointer, the string would end
    // at the first NUL, after "la". The character after each \0 must not be an octal digit, or it
    // would become part of the escape.
    const std::string text = "id\tcount\trate\tla\0label\nint\tuint\tfloat\tstring\nk\tc\tr\tl\n1\t2\t3\tjunk\0kept\n"s;
    ASSERT_TRUE(table.ReadFromString("t", text, false));
    ASSERT_NE(table.GetItemByID(1), nullptr);
    EXPECT_EQ(table.GetItemByID(1)->label, "kept");
    // Header cells follow the same rule: "la", NUL, "label" leaves "label". The field binds by
    // that name, so the check on the row's label above depends on it too.
    EXPECT_EQ(table.GetTableTypes()[3]._name, "label");
}

TEST(TableFormat, UnterminatedLastRowIsDroppedSilently) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // A row is stored when its line end is reached. The second row has all four cells but no line
    // end, so a table text has to finish with one or its last row is lost, while the read still
    // returns true.
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n2\t2\t3\tb", false));
    EXPECT_EQ(table.ItemCount(), 1);
    EXPECT_NE(table.GetItemByID(1), nullptr);
    EXPECT_TRUE(cap.Entries().empty());
}

TEST(TableFormat, HeaderShapes) {
    {
        // 2 + 3 + 1 cells: the total is three times the first line's count, so it loads; names, types
        // and notes are taken in order from the whole header.
        TableLoader table;
        engine::LogCapture cap;
        ASSERT_TRUE(table.ReadFromString("t", "id\tname\nint\tstring\tfirst\nsecond\n1\tx\n", false));
        ASSERT_EQ(table.ColumnCount(), 2);
        const auto& types = table.GetTableTypes();
        EXPECT_EQ(types[0]._name, "id");
        EXPECT_EQ(types[1]._type, "string");
        EXPECT_EQ(types[0]._note, "first");
        EXPECT_EQ(types[1]._note, "second");
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    struct Case {
        const char* name;
        std::string text;
        const char* firstError;  // logged before "[t] ReadType error!", or null
    };
    // The first header has 2 + 2 + 1 = 5 cells where 6 are needed. The second has its six words,
    // but no line end closes the third line. The third has the right count and fails on the type
    // word, which is the one case that logs a message of its own first.
    const Case cases[] = {
        {"cell total not three times the names", "id\tname\nint\tstring\nnote\n1\tx\n", nullptr},
        {"header cut short", "id\tname\nint\tstring\nnote\tnote", nullptr},
        {"unknown type word", "id\tname\nint\tdouble\nnote\tnote\n1\t2\n", "not convert type:double"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableLoader table;
        engine::LogCapture cap;
        EXPECT_FALSE(table.ReadFromString("t", c.text, false));
        const auto entries = cap.Entries();
        std::vector<std::string> texts;
        for (const auto& e : entries) texts.push_back(e.text);
        std::vector<std::string> expected;
        if (c.firstError) expected.push_back(c.firstError);
        expected.push_back("[t] ReadType error!");
        expected.push_back("table[t]load data error !");
        // Comparing the full list checks the order of the messages and that no others were logged.
        EXPECT_EQ(texts, expected);
    }
    {
        // "stringlist" reads as a string column.
        TableLoader table;
        ASSERT_TRUE(table.ReadFromString("t", "id\tparts\nuint\tstringlist\nn\tn\n1\ta#b\n", false));
        EXPECT_EQ(table.GetTableTypes()[1]._type, "string");
        EXPECT_EQ(table.GetTableTypes()[1].mType, TableLoader::eColumType::eString);
        EXPECT_EQ(table.GetTableTypes()[0].mType, TableLoader::eColumType::eUInt);
    }
}

TEST(TableFormat, EmptyTextIsAnEmptyTableWithoutError) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // No header at all is accepted, unlike a header that is cut short, which fails the read.
    EXPECT_TRUE(table.ReadFromString("t", "", false));
    EXPECT_EQ(table.ColumnCount(), 0);
    EXPECT_EQ(table.ItemCount(), 0);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
}

TEST(TableFormat, RowWithWrongCellCountFailsTheTable) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // The second row has five cells for four columns. The message gives that count and the last
    // cell, "extra", and the valid first row is dropped with it.
    EXPECT_FALSE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n2\t2\t3\tb\textra\n", false));
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "table[t]load id data colume error !data column:5 , title colume4,lase element:extra"));
    EXPECT_EQ(table.ItemCount(), 0);
}

TEST(TableFormat, DuplicateKeyKeepsTheFirstRow) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "7\t1\t0\tfirst\n7\t2\t0\tsecond\n8\t3\t0\tx\n",
                                     false));
    // A duplicate costs only its own row: the read succeeds, and the row keyed 8 after it is still
    // loaded.
    EXPECT_EQ(table.ItemCount(), 2);
    EXPECT_EQ(table.GetItemByID(7)->label, "first");
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "table[t]load id 7 error !An item with the same key has already been added. Key: 7"));
}

TEST(TableFormat, CellConversion) {
    struct Case {
        const char* column;  // which SampleRow column the cell sits in
        const char* cell;
        RowView expected;    // the row with the cell in place (others are empty cells)
        bool logged;         // a conversion error is logged for the cell
    };
    // The number before a percent sign is divided by 100 and text after the sign is ignored, so
    // "50%x" gives 0.5, while "%50" has no number before it and fails. 4294967296 and 2147483648
    // are each one past the largest value of their type. A failed cell reads as zero and is
    // logged, but the row stays.
    const Case cases[] = {
        {"rate", "50%", {1, 0, 0.5f, ""}, false},
        {"rate", "85%", {1, 0, 85.0f / 100.0f, ""}, false},
        {"rate", "50%x", {1, 0, 0.5f, ""}, false},
        {"rate", "%50", {1, 0, 0.0f, ""}, true},
        {"rate", "1.25", {1, 0, 1.25f, ""}, false},
        {"rate", "-2e1", {1, 0, -20.0f, ""}, false},
        {"rate", "fast", {1, 0, 0.0f, ""}, true},
        {"count", "4294967295", {1, 4294967295u, 0.0f, ""}, false},
        {"count", "4294967296", {1, 0, 0.0f, ""}, true},
        {"count", "-1", {1, 0, 0.0f, ""}, true},
        {"count", " 12 ", {1, 12, 0.0f, ""}, false},
        {"count", "1.5", {1, 0, 0.0f, ""}, true},
        {"id", "-2147483648", {INT32_MIN, 0, 0.0f, ""}, false},
        {"id", "2147483648", {0, 0, 0.0f, ""}, true},
        {"label", "a b", {1, 0, 0.0f, "a b"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = \"" + c.cell + "\"");
        const std::string column = c.column;
        // The id cell is "1" unless the case tests the id itself, so the row has a key that
        // differs from the 5 before it. For rate and "50%" the finished line is 1, empty, 50%,
        // empty.
        std::string row = column == "id" ? c.cell : "1";
        for (const char* name : {"count", "rate", "label"}) row += "\t" + (column == name ? std::string(c.cell) : "");
        // The row before it has non-zero values everywhere: a cell that does not convert must not
        // inherit them from the shared value buffer.
        const std::string text = std::string(SAMPLE_HEADER) + "5\t5\t5\tfive\n" + row + "\n";
        Table<SampleRow> table;
        engine::LogCapture cap;
        ASSERT_TRUE(table.ReadFromString("t", text, false));
        const auto rows = Rows(table);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], c.expected);
        // The message names the row by the text of its first cell, not by the converted id. For
        // the id case 2147483648 it shows that text although the field becomes 0.
        const std::string prefix = "table[t]load error:id[" + row.substr(0, row.find('\t')) + "]colume[" + column +
                                   "]error msg";
        // An equality, so the cases that convert also prove that nothing was logged for their
        // cell.
        EXPECT_EQ(cap.ContainsSubstring(prefix), c.logged);
    }
}

TEST(TableFormat, ConversionErrorTexts) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // The two cells fail in different ways: -1 is a well-formed number outside the unsigned range,
    // and %5 has no number before the sign.
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "3\t-1\t%5\tx\n", false));
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "table[t]load error:id[3]colume[count]error msgValue was either too large or too small "
                             "for a UInt32."));
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "table[t]load error:id[3]colume[rate]error msgInput string was not in a correct format."));
}

TEST(TableFormat, EmptyNumberCellsReadAsZero) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // Three tabs make four cells, the last three empty. An empty number cell counts as zero and
    // not as a failed conversion, so it logs nothing.
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "1\t\t\t\n", false));
    EXPECT_EQ(Rows(table), (std::vector<RowView>{{1, 0, 0.0f, ""}}));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST(TableFormat, ReplaceEnterOnlyWhenAsked) {
    // The cell holds a backslash and an n, not a line feed, so it does not end the row. Passing
    // true turns those two characters into one line feed.
    const std::string text = std::string(SAMPLE_HEADER) + "1\t0\t0\tline\\nnext\n";
    Table<SampleRow> plain, replaced;
    ASSERT_TRUE(plain.ReadFromString("t", text, false));
    ASSERT_TRUE(replaced.ReadFromString("t", text, true));
    EXPECT_EQ(plain.GetItemByID(1)->label, "line\\nnext");
    EXPECT_EQ(replaced.GetItemByID(1)->label, "line\nnext");
}

TEST(TableFormat, AnalyseReadsRowsWithoutBuildingThem) {
    TableLoader table;
    EXPECT_TRUE(table.Analyse(std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n4\t5\t6\tb\n"));
    EXPECT_EQ(table.WaitingRows().Count(), 2u);
    table.ClearRowFileDataByLine("1");
    ASSERT_EQ(table.WaitingRows().Count(), 1u);
    EXPECT_EQ(table.WaitingRows().begin()->first, "4");
    // The text was a temporary: the cells outlive it.
    EXPECT_EQ(table.WaitingRows().begin()->second.back(), "b");
    // Two header cells where three are needed, so this fails, yet the rows of the earlier call are
    // still waiting. Callers have to check the result, since the rows alone do not show the
    // failure.
    EXPECT_FALSE(table.Analyse("id\nint\n"));
    EXPECT_EQ(table.WaitingRows().begin()->second.back(), "b");
}

}  // namespace
}  // namespace game::testing
