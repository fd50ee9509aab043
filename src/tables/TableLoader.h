#pragma once
// The reader of the game's tab-separated tables and the base of every typed table.
//
// A table text has three header lines (column names, column types, a note per column) and then one
// line per row. The loader scans the text once, keeps each row's cell texts under the text of its first
// cell, and converts one row at a time into typed values; Table<T> turns those into row objects.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/CheckInfo.h"
#include "tables/FieldPairTable.h"
#include "tables/OrderedDictionary.h"
#include "tables/TableItem.h"
#include "tables/TableTextSource.h"

namespace game {

enum class TableInitType { Client = 1, Server = 2 };

class TableLoader {
public:
    enum class eColumType { eUInt = 0, eInt = 1, eFloat = 2, eString = 3 };

    // One column: canonical type name, column name, note, and the type.
    struct type {
        std::string _type;
        std::string _name;
        std::string _note;
        eColumType mType = eColumType::eString;
    };

    // A row's cells are views into the table's text, which the loader keeps while it has rows.
    using RowCells = std::vector<std::string_view>;

    static constexpr int MAX_TABLE_ID = 0;
    // Data rows begin after the three header lines.
    static constexpr int Data_Begin_Line = 3;

    TableLoader() = default;
    virtual ~TableLoader() = default;
    TableLoader(const TableLoader&) = delete;
    TableLoader& operator=(const TableLoader&) = delete;

    // Loads the text resource at `filename` and reads it. Never throws; false on any failure.
    bool Read(const std::string& filename, bool NeedReplaceEnter);
    // The decoded text of a resource, or the empty text when there is none.
    std::string LoadTxt(const std::string& fileName);
    bool ReadStrem(std::istream& stream, const std::string& filename, bool NeedReplaceEnter);
    bool ReadFromString(const std::string& filename, std::string_view fileContent, bool NeedReplaceEnter);
    // Header and row reading only: no reset and no row objects.
    bool Analyse(std::string_view fileContent);

    int getColumIndex(const std::string& name) const;
    const std::vector<type>& GetTableTypes() const { return _data_type; }
    void SetTableTypes(std::vector<type> types);
    void ClearRowFileDataByLine(const std::string& id);
    bool GenerateDataByLine(const RowCells& strLineValues, std::vector<TableItem::_DataItem>& outValues);

    virtual void Clear();
    virtual bool FillData() { return true; }
    virtual std::unique_ptr<TableItem> GenerateItem() { return nullptr; }
    virtual std::vector<TableItem*> getEnumerator() { return {}; }
    virtual void CheckRes(std::vector<std::string>& list) {}
    virtual void Init(TableInitType initType) {}
    virtual void Check(CheckInfo& info) { info.tableName = fileName; }

    // Binding of columns to row fields, shared by all rows of the table.
    FieldPairTable& makeFieldPairTable(TableItem& _item);
    std::unique_ptr<TableItem> _createItemByRowDatas(const std::string& id, const RowCells& fileDatas);
    std::unique_ptr<TableItem> createItemByRowDatas(const std::string& id);

    // Where LoadTxt takes its texts from; without a source every resource is missing.
    void SetTextSource(std::shared_ptr<ITableTextSource> source) { textSource = std::move(source); }
    const std::shared_ptr<ITableTextSource>& GetTextSource() const { return textSource; }

    const std::string& FileName() const { return fileName; }
    int ColumnCount() const { return columnCount; }
    int MaxId() const { return maxId; }
    bool NeedReplaceEnter() const { return needReplaceEnter; }
    bool HasCatchColume() const { return hasCatchColume; }
    const FieldPairTable* GetFieldPairTable() const { return fieldPairTable.get(); }
    // Rows read but not yet turned into row objects, in file order.
    const OrderedDictionary<std::string, RowCells>& WaitingRows() const { return _file_datas; }

protected:
    bool ReadData(std::string_view fileContent);
    bool ReadType(std::string_view fileContent, size_t& position);

    std::string fileName;
    std::unordered_map<std::string, int> nameToColume;
    std::unique_ptr<FieldPairTable> fieldPairTable;
    bool hasCatchColume = false;
    int columnCount = 0;
    bool needReplaceEnter = false;
    std::vector<TableItem::_DataItem> catchDatas;
    int maxId = 0;
    std::vector<type> _data_type;
    OrderedDictionary<std::string, RowCells> _file_datas;

private:
    // The texts the waiting rows look into (a table may be read from more than one text).
    std::vector<std::unique_ptr<std::string>> texts_;
    std::shared_ptr<ITableTextSource> textSource;
};

}  // namespace game
