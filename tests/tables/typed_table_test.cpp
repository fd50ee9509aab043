// Typed tables: field binding and its messages, lookups, enumeration order and writing back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tables/Music_TableItem.h"
#include "tables/ReadOnlyDictionary.h"
#include "tables/SampleRows.h"

namespace game::testing {
namespace {

using engine::LogLevel;

// A column the row class lacks and a field the text lacks are both tolerated: the read succeeds
// and each is reported once, although the text has three rows.
TEST(TypedTable, MissingAndUnusedColumnsAreReportedOncePerTable) {
    // "count" is missing from the file, "extra" is bound to nothing.
    const std::string text =
        "id\trate\tlabel\textra\nint\tfloat\tstring\tint\nn\tn\tn\tn\n1\t0.5\ta\t9\n2\t1\tb\t9\n3\t2\tc\t9\n";
    Table<SampleRow> table;
    engine::LogCapture cap;
    ASSERT_TRUE(table.ReadFromString("t", text, false));
    // Four columns meet four fields, so no message about differing counts is added and the two
    // below are all there is.
    EXPECT_EQ(cap.Entries().size(), 2u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "table[t]load error:not find [count]"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "table[t] column:[extra] Has not been used!"));
    // The field whose column is missing keeps its default in every row.
    for (SampleRow* row : table.Items()) EXPECT_EQ(row->count, 99u);
    // Columns are matched by name and not by position: label is the third column here but the
    // fourth field.
    EXPECT_EQ(table.GetItemByID(3)->label, "c");
}

TEST(TypedTable, FieldCountDifferingFromColumnsIsAnInformation) {
    Table<SampleRow> table;
    engine::LogCapture cap;
    // Two columns against the four fields of the row class give the [2] and [4] in the message.
    // The read still succeeds.
    ASSERT_TRUE(table.ReadFromString("t", "id\tlabel\nint\tstring\nn\tn\n1\ta\n", false));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "table[t]load warning:table filed[2]exe filed[4]"));
}

TEST(TypedTable, RowClassNamingAMissingFieldFailsTheRead) {
    Table<MisnamedRow> table;
    engine::LogCapture cap;
    // Here the fault lies in the row class and not in the text, so the whole read fails, whereas a
    // column missing from the text is merely logged.
    EXPECT_FALSE(table.ReadFromString("t", "id\tspeed\nint\tfloat\nn\tn\n1\t2\n", false));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "load [t]error!get FieldPair [speed]"));
    EXPECT_EQ(table.ItemCount(), 0);
    // The failed table stays empty for its users: nothing is waiting to be built and nothing throws.
    EXPECT_TRUE(table.WaitingRows().Empty());
    EXPECT_NO_THROW(EXPECT_TRUE(table.Items().empty()));
    EXPECT_NO_THROW(EXPECT_EQ(table.GetItemByID(1), nullptr));
    EXPECT_NO_THROW(EXPECT_FALSE(table.GetItemValueByName(1, "id").has_value()));
    // Only the absence of an exception is checked; the returned text is ignored.
    EXPECT_NO_THROW(table.makeTableString());
}

// The binding never points at a row that is gone, and filling an unbound slot does nothing.
TEST(TypedTable, BindingOutlivesFailedAndRemovedRows) {
    Table<SampleRow> table;
    // Analyse leaves the rows unbuilt, so the column types can still be changed before Items()
    // converts the cells.
    ASSERT_TRUE(table.Analyse(std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n"));
    // This is a copy, so a change has no effect until SetTableTypes hands it back.
    auto types = table.GetTableTypes();
    types[1].mType = static_cast<TableLoader::eColumType>(9);  // the row's conversion fails
    table.SetTableTypes(types);
    EXPECT_TRUE(table.Items().empty());
    ASSERT_NE(table.GetFieldPairTable(), nullptr);
    // Read through the binding (the sanitizer build sees a read of the freed row).
    EXPECT_EQ(std::get<int32_t>(table.GetFieldPairTable()->GetValue(0)), -1);

    Table<SampleRow> rows;
    ASSERT_TRUE(rows.ReadFromString("t", std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n2\t5\t6\tb\n", false));
    ASSERT_TRUE(rows.RemoveRow("2"));  // the row the binding filled last
    // The remaining row has id 1 and the removed one had 2; -1 is neither, so the binding was not
    // left on a row of the table.
    EXPECT_EQ(std::get<int32_t>(rows.GetFieldPairTable()->GetValue(0)), -1);

    FieldPairTable unbound;
    SampleRow probe;
    probe.CollectFields(unbound);
    unbound.catchField();
    EXPECT_NO_THROW(unbound.SetValue(0, int32_t{5}));
    // std::monostate is the variant's empty state: the 5 set just before was not stored anywhere.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(unbound.GetValue(0)));
}

TEST(TypedTable, RowWithoutBoundFieldsIsFilledByName) {
    Table<LooseRow> table;
    engine::LogCapture cap;
    // The row receives its cells by column name. A name it does not know, "other", gives a warning
    // that carries the row class and not the table name, and the remaining cells are still taken.
    ASSERT_TRUE(table.ReadFromString("t", "id\tlabel\tother\nint\tstring\tint\nn\tn\tn\n4\tfour\t1\n", false));
    ASSERT_NE(table.GetItemByID(4), nullptr);
    EXPECT_EQ(table.GetItemByID(4)->label, "four");
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "read table Warning data_name:[LooseRow]other"));
}

// A fallback row that refuses its data.
struct RefusingRow : LooseRow {
    // Returning false makes the table log the error and keep the key without a row object.
    bool FillData(const std::vector<_DataItem>&) override { return false; }
};

TEST(TypedTable, RowsThatCannotBeBuiltAreKeptAsNone) {
    {
        Table<RefusingRow> table;
        engine::LogCapture cap;
        // A refused row does not fail the read, so a true result does not promise that each key
        // has an object.
        ASSERT_TRUE(table.ReadFromString("t", "id\tlabel\nint\tstring\nn\tn\n4\tfour\n", false));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "load table[t]error!"));
        // ItemCount() counts keys while Items() returns objects, so the two can differ. Looking up
        // such a key gives null, just like an unknown key.
        EXPECT_EQ(table.ItemCount(), 1);  // the key stays, without a row object
        EXPECT_EQ(table.GetItemByID(4), nullptr);
        EXPECT_TRUE(table.Items().empty());
    }
    {
        // A column type outside the four (only possible through SetTableTypes) fails the row's conversion.
        Table<SampleRow> table;
        ASSERT_TRUE(table.Analyse(std::string(SAMPLE_HEADER) + "1\t2\t3\ta\n"));
        auto types = table.GetTableTypes();
        types[1].mType = static_cast<TableLoader::eColumType>(9);
        table.SetTableTypes(types);
        engine::LogCapture cap;
        EXPECT_TRUE(table.Items().empty());
        // The brackets are empty because Analyse was given no table name.
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "table[] GenerateDataByLine error:id[1]"));
        // The failed row does not go on waiting, so a later access has nothing left to convert
        // again.
        EXPECT_TRUE(table.WaitingRows().Empty());
    }
}

TEST(TypedTable, ValuesOfTheWrongTypeAreLoggedAndSkipped) {
    // label bound to an int column, rate to an int column: an int widens into a float field, it does
    // not go into a string field.
    Table<SampleRow> table;
    engine::LogCapture cap;
    // The types come from the text, not from the fields. The int 3 widens to 3.0f for rate, but
    // the int 4 is refused for the string field label, which keeps its default "unset". The rest
    // of the row is filled as usual.
    ASSERT_TRUE(table.ReadFromString("t", "id\tcount\trate\tlabel\nint\tuint\tint\tint\nn\tn\tn\tn\n1\t2\t3\t4\n", false));
    SampleRow* row = table.GetItemByID(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rate, 3.0f);
    EXPECT_EQ(row->label, "unset");
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "table[t]load error:[label]msg:Object of type 'int' cannot be converted to type 'string'."));
}

TEST(TypedTable, ArrayFieldsTakeOneColumnPerElement) {
    Table<ArrayRow> table;
    engine::LogCapture cap;
    // Column x fills pos[0] and column y is meant for pos[1]. The latter has type int and is
    // refused, although a plain float field would accept an int.
    ASSERT_TRUE(table.ReadFromString("t", "id\tx\ty\nint\tfloat\tint\nn\tn\tn\n1\t0.25\t3\n", false));
    ArrayRow* row = table.GetItemByID(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->pos[0], 0.25f);
    // Array elements take only their own element type.
    EXPECT_EQ(row->pos[1], 0.0f);
    EXPECT_TRUE(cap.ContainsSubstring("table[t]load error:[y]msg:"));
    ASSERT_NE(table.GetFieldPairTable(), nullptr);
    const auto& fields = table.GetFieldPairTable()->Fields();
    // The id and the two array elements each have their own entry, so entry 2 is the element with
    // index 1.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[2].fieldIndex, 1);
    EXPECT_EQ(fields[2].type, FieldPair::ArrayType::eSingle);
}

TEST(TypedTable, LookupByIntAndTextId) {
    Table<SampleRow> table;
    // Keys are compared as text, so "7" and "07" are two rows and not a duplicate, even though
    // both convert to the id 7.
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "7\t1\t0\tseven\n07\t2\t0\tzero-seven\n", false));
    ASSERT_NE(table.GetItemByID(7), nullptr);
    // An int id is looked up through its plain decimal text, so both calls return the same object.
    EXPECT_EQ(table.GetItemByID(7), table.GetItemByID("7"));
    EXPECT_EQ(table.GetItemByID(7)->label, "seven");
    EXPECT_EQ(table.GetItemByID("07")->label, "zero-seven");

    engine::LogCapture cap;
    // Neither 7 as a number nor as text finds the row keyed "07"; a plain lookup only informs.
    EXPECT_EQ(table.GetItemByID(8), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Not Find id:8 in t"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0u);
    // The index operator also returns null for an unknown id, but logs a warning where GetItemByID
    // logs an information. Use the latter when a miss is normal.
    EXPECT_EQ(table[9], nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[t] table not find [9] item "));
    EXPECT_EQ(table[7]->label, "seven");
}

TEST(TypedTable, EnumerationFollowsTheFileAndInitRunsOnce) {
    Table<SampleRow> table;
    // The ids are in neither number nor text order, so sorting would show: by number the labels
    // would read "dbac", by text "cdab".
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "30\t0\t0\ta\n4\t0\t0\tb\n100\t0\t0\tc\n2\t0\t0\td\n",
                                     false));
    std::string labels;
    for (SampleRow* row : table.Items()) {
        labels += row->label;
        EXPECT_EQ(row->initCalls, 1);
    }
    EXPECT_EQ(labels, "abcd");
    ASSERT_EQ(table.ResItems().size(), 4u);
    // Both ways of listing give the same objects, not copies, and index 2 is the third row of the
    // text.
    EXPECT_EQ(table.ResItems()[2], table.GetItemByID(100));
    EXPECT_TRUE(table.WaitingRows().Empty());
    // Reading again starts from nothing.
    ASSERT_TRUE(table.ReadFromString("u", std::string(SAMPLE_HEADER) + "5\t0\t0\te\n", false));
    EXPECT_EQ(table.ItemCount(), 1);
    EXPECT_EQ(table.GetItemByID(30), nullptr);
    EXPECT_EQ(table.FileName(), "u");
}

TEST(TypedTable, ItemValueByColumnName) {
    Table<SampleRow> table;
    ASSERT_TRUE(table.ReadFromString("t", std::string(SAMPLE_HEADER) + "1\t2\t0.5\tone\n2\t3\t1\ttwo\n", false));
    // The result is an optional holding a variant: it is empty when the row or column is unknown,
    // so it has to be tested before it is read. std::get then needs the exact type of the column,
    // such as uint32_t for count, or it throws.
    auto value = table.GetItemValueByName(1, "label");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::get<std::string>(*value), "one");
    EXPECT_EQ(std::get<uint32_t>(*table.GetItemValueByName("2", "count")), 3u);

    engine::LogCapture cap;
    EXPECT_FALSE(table.GetItemValueByName(1, "speed").has_value());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "not find file [t]field[speed]"));
    // The column exists here but the row does not; the result is just as empty.
    EXPECT_FALSE(table.GetItemValueByName(5, "label").has_value());
}

TEST(TypedTable, WriteBackReadsBackTheSameRows) {
    // The values are ones that writing could easily damage: the largest unsigned number, a
    // percentage, a negative id, an empty cell, a line break and floats such as 0.1 and 1e-07 that
    // need enough digits to come back unchanged.
    const std::string text = std::string(SAMPLE_HEADER) +
                             "30\t4294967295\t85%\tline\\nbreak\n-4\t0\t0.1\t\n2\t7\t1e-07\tplain text\n";
    Table<SampleRow> original;
    // With true the label holds a real line feed. The writer has to turn it back into a backslash
    // and an n, or it would split the row when read again.
    ASSERT_TRUE(original.ReadFromString("t", text, true));

    // The process id keeps test processes that run at the same time from using one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tables_write_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(original.WriteTableToFile(path.string()));
    // Binary mode gives the bytes as written, without any translation of line ends.
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // The text is already in memory, so the file is removed before the checks that could end the
    // test early.
    std::filesystem::remove(path);

    // The header comes back in the reader's order: names, types, notes.
    EXPECT_EQ(written.str().substr(0, std::string(SAMPLE_HEADER).size()), SAMPLE_HEADER);

    Table<SampleRow> reread;
    engine::LogCapture cap;
    ASSERT_TRUE(reread.ReadFromString("t2", written.str(), true));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    // Asserted because the loop below uses one index for both lists.
    ASSERT_EQ(reread.ItemCount(), original.ItemCount());
    auto a = original.Items();
    auto b = reread.Items();
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]->id, b[i]->id);
        EXPECT_EQ(a[i]->count, b[i]->count);
        EXPECT_EQ(a[i]->rate, b[i]->rate);  // bit for bit
        EXPECT_EQ(a[i]->label, b[i]->label);
    }
    EXPECT_EQ(reread.GetItemByID(30)->label, "line\nbreak");
    EXPECT_FALSE(original.WriteTableToFile(""));
}

TEST(TypedTable, WriteBackOfATableNeverReadTakesColumnsFromTheFields) {
    auto rows = std::make_shared<Table<SampleRow>::ItemDictionary>();
    auto row = std::make_unique<SampleRow>();
    row->id = 3;
    row->count = 4;
    row->rate = 0.5f;
    row->label = "x";
    // The dictionary takes over the row and leaves this pointer null, so the fields have to be
    // filled first. The key is set separately and should match the id.
    rows->Set("3", std::move(row));
    Table<SampleRow> table(rows);
    // With no header to reuse, names and types come from the fields. There are no notes, so the
    // third line is three tabs between four empty cells.
    EXPECT_EQ(table.makeTableString(), "id\tcount\trate\tlabel\nint\tuint\tfloat\tstring\n\t\t\t\n3\t4\t0.5\tx\n");
}

TEST(TableItemSplit, ListCells) {
    EXPECT_EQ(TableItem::SplitToInts("1#x#3", 0), (std::vector<int32_t>{1, 0, 3}));
    // The second argument replaces an element that is not a number, an empty one included, so
    // positions do not shift: 5, nothing, -2 becomes 5, 9, -2.
    EXPECT_EQ(TableItem::SplitToInts("5##-2", 9), (std::vector<int32_t>{5, 9, -2}));
    EXPECT_EQ(TableItem::SplitToString("a##b"), (std::vector<std::string>{"a", "", "b"}));
    // Empty text gives one empty element and not an empty list, so the size cannot tell whether a
    // cell was blank.
    EXPECT_EQ(TableItem::SplitToString(""), (std::vector<std::string>{""}));
}

TEST(ReadOnlyDictionaryView, ReadsThroughAndRefusesChanges) {
    std::map<std::string, int> owned = {{"a", 1}, {"b", 2}};
    // The view refers to the map and does not own it, so the map must outlive it.
    ReadOnlyDictionary<std::string, int, std::map<std::string, int>> view(owned);
    EXPECT_EQ(view["a"], 1);
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_TRUE(view.ContainsKey("b"));
    // Contains compares key and value together: "b" with 3 is not found, although the key exists.
    EXPECT_TRUE(view.Contains({"b", 2}));
    EXPECT_FALSE(view.Contains({"b", 3}));
    int value = 0;
    EXPECT_TRUE(view.TryGetValue("b", value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(view.Keys(), (std::vector<std::string>{"a", "b"}));
    owned["c"] = 3;  // a view, not a copy
    EXPECT_EQ(view.Values(), (std::vector<int>{1, 2, 3}));
    // Written out because EXPECT_THROW checks the type alone, and here the message matters too.
    // FAIL is reached only if Add returns normally.
    try {
        view.Add("d", 4);
        FAIL() << "Add went through";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "This dictionary is read-only");
    }
    EXPECT_THROW(view.Remove("a"), std::logic_error);
    EXPECT_THROW(view.Clear(), std::logic_error);
    // The original two entries plus "c": none of the refused calls changed the map.
    EXPECT_EQ(owned.size(), 3u);
}

// A text source for Read tests: serves a map of texts, or throws.
class MapTextSource : public ITableTextSource {
public:
    std::map<std::string, std::string> texts;
    // When set, LoadText throws before it looks at the map, which stands for a source that breaks
    // and not for one that lacks the text.
    bool fail = false;
    std::optional<std::string> LoadText(const std::string& path) override {
        if (fail) throw std::runtime_error("device gone");
        auto it = texts.find(path);
        // An empty optional means there is no such text, which Read accepts as an empty table; an
        // exception makes it return false.
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
};

TEST(TableRead, ThroughTheTextSource) {
    auto source = std::make_shared<MapTextSource>();
    // If the byte-order mark were kept, it would become part of the first column name and the id
    // field would find no column.
    source->texts["Table/Sample"] = std::string("\xEF\xBB\xBF") + SAMPLE_HEADER + "1\t2\t3\ta\n";
    Table<SampleRow> table;
    // The test keeps its own pointer to the source, so it can switch on the failure later.
    table.SetTextSource(source);
    {
        engine::LogCapture cap;
        ASSERT_TRUE(table.Read("Table/Sample", false));
        ASSERT_NE(table.GetItemByID(1), nullptr);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    {
        // No such resource: an empty table, no error.
        engine::LogCapture cap;
        EXPECT_TRUE(table.Read("Table/None", false));
        // The row from the earlier read is gone too: reading a missing text clears the table.
        EXPECT_EQ(table.ItemCount(), 0);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
    {
        engine::LogCapture cap;
        source->fail = true;
        // Read catches the exception itself and puts its text into the message, so callers see
        // only false.
        EXPECT_FALSE(table.Read("Table/Sample", false));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "read Table/Sample error:device gone"));
    }
    std::istringstream stream(std::string("\xEF\xBB\xBF") + SAMPLE_HEADER + "4\t2\t3\ta\n");
    // The source is still set to fail, so this row can come only from the stream. The mark is
    // dropped on this path as well, and the name is passed in because a stream has none.
    ASSERT_TRUE(table.ReadStrem(stream, "stream", false));
    EXPECT_NE(table.GetItemByID(4), nullptr);
}

TEST(TableRead, MusicRowsResolveTheirResourcePaths) {
    Table<Music_TableItem> table;
    ASSERT_TRUE(table.ReadFromString(
        "m", "id\tname\topen_type\topen_value\tsinger\tbasebeat\nint\tstring\tint\tint\tstring\tfloat\nn\tn\tn\tn\tn\tn\n"
             "3\tX\t6\t2\tsomeone\t0.5\n",
        false));
    Music_TableItem* song = table.GetItemByID(3);
    ASSERT_NE(song, nullptr);
    // The int cell 6 is stored in an enum field, so the number in the text has to match the enum's
    // value.
    EXPECT_EQ(song->open_type, MusicOpenType::Crown);
    EXPECT_EQ(song->open_value, 2);
    EXPECT_EQ(song->basebeat, 0.5f);
    // The paths are not columns: each is made from the name "X" with its own prefix, so renaming a
    // song changes all three.
    EXPECT_EQ(song->mp3(), "MP3/X");
    EXPECT_EQ(song->perfab(), "Music/Music_X");
    EXPECT_EQ(song->EventTrackName(), "Level_X");
}

}  // namespace
}  // namespace game::testing
