/*
 * Turns a tab-separated text into typed values and row objects in two stages. Reading copies the
 * text, checks the header and stores each line's cells as views under the first cell's text;
 * ReadFromString then calls FillData, where a derived table can build its rows. Building takes one
 * waiting row out, converts its cells into a value buffer shared by all rows, and sets the
 * object's fields through a binding that is made once and pointed at each new object. Rows must
 * therefore be built one after another, and the copied text must outlive the views into it.
 */
#include "tables/TableLoader.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/Log.h"
#include "tables/TextDecode.h"

namespace game {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The column type a header type word names; "stringlist" is read as a string column whose cells the
// row class splits at "#" when it needs the parts.
bool ParseTypeWord(const std::string& word, TableLoader::type& column) {
    using T = TableLoader::eColumType;
    // Words are matched exactly, so "Int" is refused, and `column` stays untouched when no branch
    // matches.
    if (word == "uint") {
        column.mType = T::eUInt;
        column._type = "uint";
    } else if (word == "int") {
        column.mType = T::eInt;
        column._type = "int";
    } else if (word == "float") {
        column.mType = T::eFloat;
        column._type = "float";
    } else if (word == "string" || word == "stringlist") {
        column.mType = T::eString;
        column._type = "string";
    } else {
        return false;
    }
    return true;
}

// Turns a typed backslash followed by n into one line break, so a cell can hold several lines
// although a real line break would end the row. Other backslashes are copied as they are,
// including one at the very end.
std::string ReplaceEnter(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// Exceptions raised while the text is being loaded end here; ReadFromString catches those of
// parsing and filling itself.
bool TableLoader::Read(const std::string& filename, bool NeedReplaceEnter) {
    try {
        std::string text = LoadTxt(filename);
        return ReadFromString(filename, text, NeedReplaceEnter);
    } catch (const std::exception& e) {
        engine::Log::Error("read " + filename + " error:" + e.what());
        return false;
    }
}

std::string TableLoader::LoadTxt(const std::string& path) {
    if (!textSource) return std::string();
    std::optional<std::string> text = textSource->LoadText(path);
    if (!text) return std::string();
    // The mark has to go before parsing: ReadFromString does not strip it, and it would become
    // part of the first column's name.
    return StripUtf8Bom(std::move(*text));
}

bool TableLoader::ReadStrem(std::istream& stream, const std::string& filename, bool NeedReplaceEnter) {
    // Stream buffer iterators skip no whitespace, so the tabs and line ends that separate the
    // cells survive.
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return ReadFromString(filename, StripUtf8Bom(std::move(text)), NeedReplaceEnter);
}

bool TableLoader::ReadFromString(const std::string& filename, std::string_view fileContent, bool NeedReplaceEnter) {
    // The binding and its column numbers belong to the previous header. If `hasCatchColume` stayed
    // true, the new rows would be filled by the old column positions.
    Clear();
    needReplaceEnter = NeedReplaceEnter;
    _file_datas.Clear();
    texts_.clear();
    nameToColume.clear();
    fieldPairTable.reset();
    hasCatchColume = false;
    maxId = 0;
    columnCount = 0;
    // Set after Clear, which empties it, and before parsing, whose log lines quote it.
    fileName = filename;
    try {
        if (!ReadData(fileContent)) {
            engine::Log::Error("table[" + filename + "]load data error !");
            // A table with a bad header or a bad row keeps no rows at all.
            _file_datas.Clear();
            return false;
        }
        // Reached only when the whole text was read, so a derived table does not build rows from a
        // text that fails further down.
        return FillData();
    } catch (const std::exception& e) {
        engine::Log::Error("load [" + filename + "]error!" + e.what());
        return false;
    }
}

// Rows already waiting stay and the new ones join them, while the column count and types become
// those of the new header.
bool TableLoader::Analyse(std::string_view fileContent) { return ReadData(fileContent); }

// Collects the header cells in one list and leaves `position` at the first data character. With
// the lines "id, name", "uint, string" and "key, title" the first line sets two columns and the
// list holds 6 cells: 0 and 1 are names, 2 and 3 types, 4 and 5 notes. The third line needs its
// own line end; without it the last cell is not stored and the count is one short.
bool TableLoader::ReadType(std::string_view text, size_t& position) {
    std::vector<std::string> cells;
    columnCount = 0;
    int lineEnds = 0;
    size_t cellStart = 0;
    size_t i = 0;
    for (; i < text.size() && lineEnds < Data_Begin_Line; ++i) {
        const char c = text[i];
        // A null character discards what the cell held so far: "ab", null, "cd" gives "cd".
        if (c == '\0') {
            cellStart = i + 1;
        } else if (c == '\t' || IsLineEnd(c)) {
            cells.emplace_back(text.substr(cellStart, i - cellStart));
            if (lineEnds == 0) ++columnCount;
            if (IsLineEnd(c)) {
                ++lineEnds;
                // Makes "\r\n" count as one line end. Only the next character is tested, so two
                // '\n' in a row also count once.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            }
            cellStart = i + 1;
        }
    }
    position = i;

    // The header lines are taken as one list of cells: names, then types, then notes. Lines of uneven
    // length still load as long as the total fits.
    const auto count = static_cast<size_t>(columnCount);
    // An empty text passes this test with zero columns and zero cells.
    if (cells.size() != count * 3) return false;
    _data_type.assign(count, type{});
    for (size_t c = 0; c < count; ++c) {
        type& column = _data_type[c];
        column._name = cells[c];
        column._note = cells[2 * count + c];
        if (!ParseTypeWord(cells[count + c], column)) {
            engine::Log::Error("not convert type:" + cells[count + c]);
            _data_type.clear();
            return false;
        }
    }
    return true;
}

// Adds one row per line and stops at the first line with the wrong number of cells. Rows stored
// before that line remain here; ReadFromString drops them, Analyse does not.
bool TableLoader::ReadData(std::string_view content) {
    maxId = 0;
    // Rows keep views into the text, so it is kept with them: one copy instead of one per cell.
    if (_file_datas.Empty()) texts_.clear();
    // Each text sits in its own heap string. Held directly in the vector, a short text's
    // characters could move when the vector grows, and the views of earlier rows would dangle.
    texts_.push_back(std::make_unique<std::string>(content));
    const std::string_view text = *texts_.back();
    size_t position = 0;
    if (!ReadType(text, position)) {
        engine::Log::Error("[" + fileName + "] ReadType error!");
        return false;
    }

    const auto count = static_cast<size_t>(columnCount);
    // One row per line end at most; sizing the row store once saves rehashing on large tables.
    _file_datas.Reserve(_file_datas.Count() +
                        static_cast<size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(position), text.end(),
                                                          [](char c) { return c == '\r' || c == '\n'; })));
    RowCells row;
    row.reserve(count);
    size_t cellStart = position;
    for (size_t i = position; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            cellStart = i + 1;
        } else if (c == '\t') {
            row.push_back(text.substr(cellStart, i - cellStart));
            cellStart = i + 1;
        } else if (IsLineEnd(c)) {
            row.push_back(text.substr(cellStart, i - cellStart));
            // A blank line that gets here is one empty cell, so it fails in a table of two or more
            // columns.
            if (row.size() != count) {
                engine::Log::Error("table[" + fileName + "]load id data colume error !data column:" +
                                   std::to_string(row.size()) + " , title colume" + std::to_string(columnCount) +
                                   ",lase element:" + std::string(row.back()));
                return false;
            }
            // Taken as an owned string first, because the next step moves the row away and the log
            // line still needs the key.
            std::string key(row.front());
            // A repeated key is logged but does not stop the reading or make it fail.
            if (!_file_datas.TryAdd(key, std::move(row))) {
                engine::Log::Error("table[" + fileName + "]load id " + key + " error !" +
                                   "An item with the same key has already been added. Key: " + key);
            }
            // The vector may have been moved from, so a fresh one is started instead of relying on
            // its state.
            row = RowCells();
            row.reserve(count);
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            cellStart = i + 1;
        }
    }
    // Whatever follows the last line end is not a row: a row is taken when its line end is read.
    return true;
}

int TableLoader::getColumIndex(const std::string& name) const {
    auto it = nameToColume.find(name);
    return it == nameToColume.end() ? -1 : it->second;
}

// `columnCount` is not adjusted; with fewer types than columns GenerateDataByLine returns false.
void TableLoader::SetTableTypes(std::vector<type> types) { _data_type = std::move(types); }

// Drops a waiting row without building an object; its text is kept, as other rows may still look
// into it.
void TableLoader::ClearRowFileDataByLine(const std::string& id) { _file_datas.Remove(id); }

// Converts cell i by the type of column i into `outValues[i]`; missing cells count as empty, and
// the buffer grows but does not shrink. False means that a column has no usable type. A cell that
// fails to convert is only logged and given a default, and the result stays true.
bool TableLoader::GenerateDataByLine(const RowCells& strLineValues, std::vector<TableItem::_DataItem>& outValues) {
    if (columnCount <= 0) return true;
    const auto count = static_cast<size_t>(columnCount);
    if (outValues.size() < count) outValues.resize(count);
    const std::string_view rowKey = strLineValues.empty() ? std::string_view() : strLineValues.front();
    bool result = true;
    std::string error;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view cell = i < strLineValues.size() ? strLineValues[i] : std::string_view();
        TableValue& value = outValues[i].dataValue;
        if (i >= _data_type.size()) {
            result = false;
            continue;
        }
        const type& column = _data_type[i];
        bool converted = true;
        switch (column.mType) {
            case eColumType::eUInt: {
                // An empty cell means zero and is not parsed, so it raises no error; the other
                // number types do the same.
                auto v = cell.empty() ? std::optional<uint32_t>(0u) : ParseUInt32(cell, error);
                converted = v.has_value();
                // A cell that does not convert gives the type's default, never the previous row's value.
                value = v.value_or(0u);
                break;
            }
            case eColumType::eInt: {
                auto v = cell.empty() ? std::optional<int32_t>(0) : ParseInt32(cell, error);
                converted = v.has_value();
                value = v.value_or(0);
                break;
            }
            case eColumType::eFloat: {
                std::optional<float> v(0.0f);
                if (!cell.empty()) {
                    size_t percent = cell.find('%');
                    // "50%" is parsed as 50 and stored as 0.5, and text after the sign is ignored.
                    // A cell that starts with '%' has no number in front of it, so it goes to the
                    // parser whole.
                    if (percent != std::string_view::npos && percent >= 1) {
                        v = ParseSingle(cell.substr(0, percent), error);
                        if (v) *v = *v / 100.0f;
                    } else {
                        v = ParseSingle(cell, error);
                    }
                }
                converted = v.has_value();
                value = v.value_or(0.0f);
                break;
            }
            case eColumType::eString:
                if (needReplaceEnter) {
                    value = ReplaceEnter(cell);
                } else if (auto* text = std::get_if<std::string>(&value)) {
                    text->assign(cell);  // reuses the buffer's storage from the previous row
                } else {
                    value = std::string(cell);
                }
                break;
            default:
                result = false;
                continue;
        }
        if (!converted) {
            engine::Log::Error("table[" + fileName + "]load error:id[" + std::string(rowKey) + "]colume[" + column._name +
                               "]error msg" + error);
        }
    }
    return result;
}

// The text source is kept, so the loader can read again straight away.
void TableLoader::Clear() {
    _data_type.clear();
    needReplaceEnter = false;
    _file_datas.Clear();
    texts_.clear();
    nameToColume.clear();
    fieldPairTable.reset();
    hasCatchColume = false;
    maxId = 0;
    columnCount = 0;
    fileName.clear();
    catchDatas.clear();
}

// Returns the binding with its fields attached to `_item`. Columns are remembered by field index,
// so every row object must list its fields in the same order.
FieldPairTable& TableLoader::makeFieldPairTable(TableItem& _item) {
    if (!fieldPairTable) {
        // Built aside so that a row class naming a missing field leaves no half-made binding behind.
        auto binding = std::make_unique<FieldPairTable>();
        _item.CollectFields(*binding);
        binding->catchField();
        fieldPairTable = std::move(binding);
    } else {
        fieldPairTable->ResetCurIndex();
    }
    FieldPairTable& binding = *fieldPairTable;
    // The collecting pass runs for every object, the first one included, and has to start from
    // index 0 again to meet the same entries.
    binding.ResetCurIndex();
    _item.CollectFields(binding);

    // Columns are looked up once per table. While no column names are known, the flag stays false
    // and a later call can still do the lookup.
    if (hasCatchColume || nameToColume.empty()) return binding;

    const auto& fields = binding.Fields();
    for (size_t f = 0; f < fields.size(); ++f) {
        const int index = static_cast<int>(f);
        // An index that already has a column keeps it and is not looked up by name.
        if (binding.getCatchColume(index) != -1) continue;
        const int column = getColumIndex(fields[f].name);
        if (column == -1) {
            engine::Log::Error("table[" + fileName + "]load error:not find [" + fields[f].name + "]");
        }
        // A missing column is stored as -1, which makes _createItemByRowDatas skip the field and
        // leave it as the row object was constructed.
        binding.setCatchColume(index, column);
    }
    for (size_t c = 0; c < _data_type.size(); ++c) {
        const std::string& name = _data_type[c]._name;
        // A repeated column name is one dictionary entry; report it once.
        if (getColumIndex(name) != static_cast<int>(c)) continue;
        // A column that no field asks for is harmless to the rows, hence a warning where a missing
        // column is an error.
        if (binding.getFiledIndexByName(name) == -1) {
            engine::Log::Warning("table[" + fileName + "] column:[" + name + "] Has not been used!");
        }
    }
    hasCatchColume = true;
    return binding;
}

// Builds one object from a row's cells, or returns null when there is no object to fill, a column
// type is unusable or FillData refuses the values. The caller owns the result.
std::unique_ptr<TableItem> TableLoader::_createItemByRowDatas(const std::string& id, const RowCells& fileDatas) {
    std::unique_ptr<TableItem> item = GenerateItem();
    if (!item) return nullptr;
    FieldPairTable& binding = makeFieldPairTable(*item);
    // Overwrites the values of the previous row, so they have to be passed on to the object before
    // the next row is converted.
    if (!GenerateDataByLine(fileDatas, catchDatas)) {
        engine::Log::Error("table[" + fileName + "] GenerateDataByLine error:id[" + id + "]");
        return nullptr;
    }
    if (!binding.isEmpty()) {
        const size_t fieldCount = binding.FieldCount();
        for (size_t f = 0; f < fieldCount; ++f) {
            const int column = binding.getCatchColume(static_cast<int>(f));
            // Skips fields without a column and guards the index into the buffer.
            if (column < 0 || column >= columnCount || static_cast<size_t>(column) >= catchDatas.size()) continue;
            const TableItem::_DataItem& data = catchDatas[static_cast<size_t>(column)];
            try {
                // A value that the field rejects costs only that field: the error is logged and
                // the rest of the row is still filled.
                binding.SetValue(static_cast<int>(f), data.dataValue);
            } catch (const std::exception& e) {
                engine::Log::Error("table[" + fileName + "]load error:[" + data.dataName + "]msg:" + e.what());
            }
        }
        return item;
    }
    // Without bound fields the values are matched to the fields by name instead.
    if (!item->FillData(catchDatas)) {
        engine::Log::Error("load table[" + fileName + "]error!");
        return nullptr;
    }
    return item;
}

// Takes the row out of the waiting store and builds its object. The row is gone even when building
// fails, so a second call with the same id returns null.
std::unique_ptr<TableItem> TableLoader::createItemByRowDatas(const std::string& idRef) {
    // `idRef` may be the waiting row's own key, which the removal below destroys.
    const std::string id = idRef;
    RowCells* cells = _file_datas.Find(id);
    if (cells == nullptr) return nullptr;
    // Moves the list of views out before the entry is removed; the characters they point to stay
    // in `texts_`.
    RowCells row = std::move(*cells);
    _file_datas.Remove(id);
    std::unique_ptr<TableItem> item = _createItemByRowDatas(id, row);
    // Tested after the object is built, because the conversion still reads the text through the
    // row's views.
    if (_file_datas.Empty()) {
        _file_datas.Clear();
        texts_.clear();  // no view is left into them
    }
    return item;
}

}  // namespace game
