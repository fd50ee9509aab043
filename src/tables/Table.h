#pragma once
// A table whose rows are objects of one row class T, found by their id and listed in file order.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "tables/TableLoader.h"

namespace game {

// Shared by every Table<T>: writing a table back as text.
namespace table_write {
std::string TypeWord(TableLoader::eColumType type);
// Line breaks in a string cell would split the row; they are written as the two characters "\n".
std::string EscapeCell(const std::string& text);
TableLoader::type ColumnFor(const FieldPair& field);
}  // namespace table_write

template <class T>
class Table : public TableLoader {
    static_assert(std::is_base_of_v<TableItem, T>, "table rows derive from TableItem");
    static_assert(std::is_default_constructible_v<T>, "table rows need a parameterless constructor");

public:
    // Row key (the text of the row's first cell) to row object; a row that failed to build is null.
    using ItemDictionary = OrderedDictionary<std::string, std::unique_ptr<T>>;

    Table() : item_dic(std::make_shared<ItemDictionary>()) {}
    explicit Table(std::shared_ptr<ItemDictionary> dic)
        : item_dic(dic ? std::move(dic) : std::make_shared<ItemDictionary>()) {}

    std::unique_ptr<TableItem> GenerateItem() override { return std::make_unique<T>(); }

    void Clear() override {
        TableLoader::Clear();
        item_dic->Clear();
        bindingProbe.reset();
    }

    // A row class that names a field it does not have throws out of here (the read logs it and fails);
    // the table is left empty so nothing later tries to build its rows again.
    bool FillData() override {
        try {
            return BuildAll();
        } catch (...) {
            _file_datas.Clear();
            item_dic->Clear();
            throw;
        }
    }

    T* GetItemByID(int id) { return GetItemByID(std::to_string(id)); }
    T* GetItemByID(const std::string& id) {
        if (std::unique_ptr<T>* slot = item_dic->Find(id)) {
            if (!*slot) *slot = BuildWaiting(id);
            return slot->get();
        }
        engine::Log::Info("Not Find id:" + id + " in " + fileName);
        return nullptr;
    }

private:
    bool BuildAll() {
        catchDatas.clear();
        catchDatas.reserve(_data_type.size());
        for (size_t i = 0; i < _data_type.size(); ++i) {
            catchDatas.push_back({_data_type[i]._name, std::monostate{}});
            nameToColume.try_emplace(_data_type[i]._name, static_cast<int>(i));
        }
        bindingProbe = std::make_unique<T>();
        FieldPairTable& binding = makeFieldPairTable(*bindingProbe);
        if (!binding.isEmpty() && binding.FieldCount() != static_cast<size_t>(columnCount)) {
            engine::Log::Info("table[" + fileName + "]load warning:table filed[" + std::to_string(columnCount) +
                              "]exe filed[" + std::to_string(binding.FieldCount()) + "]");
        }
        item_dic->Reserve(item_dic->Count() + _file_datas.Count());
        for (auto& [key, cells] : _file_datas) {
            std::unique_ptr<T> row = AsRow(_createItemByRowDatas(key, cells));
            if (!row) KeepBindingAlive();
            item_dic->Set(key, std::move(row));
        }
        _file_datas.Clear();
        for (auto& [key, row] : *item_dic) {
            if (row) row->Init();
        }
        return true;
    }

public:
    // The indexer: like GetItemByID, with a warning when the row is absent.
    T* Item(int id) {
        T* row = GetItemByID(id);
        if (row == nullptr) {
            engine::Log::Warning("[" + fileName + "] table not find [" + std::to_string(id) + "] item ");
        }
        return row;
    }
    T* operator[](int id) { return Item(id); }

    int ItemCount() const { return static_cast<int>(item_dic->Count()); }

    // Rows of another table of the same kind added after these ones (a second text read into its own
    // table first, since reading starts a table afresh); a key already present keeps its row here.
    void AppendRowsFrom(Table<T>& other) {
        other.BuildWaitingRows();
        for (auto& [key, row] : *other.item_dic) {
            if (row && !item_dic->ContainsKey(key)) item_dic->Set(key, std::move(row));
        }
        other.item_dic->Clear();
        other.KeepBindingAlive();
    }
    // Drops one row; false when there is none under that key.
    bool RemoveRow(const std::string& key) {
        if (!item_dic->Remove(key)) return false;
        KeepBindingAlive();
        return true;
    }

    // The row objects in file order (rows that failed to build are left out).
    std::vector<T*> Items() {
        BuildWaitingRows();
        std::vector<T*> rows;
        rows.reserve(item_dic->Count());
        for (auto& [key, row] : *item_dic) {
            if (row) rows.push_back(row.get());
        }
        return rows;
    }
    std::vector<TableItem*> ResItems() {
        std::vector<TableItem*> rows;
        for (T* row : Items()) rows.push_back(row);
        return rows;
    }
    std::vector<TableItem*> getEnumerator() override { return ResItems(); }

    const ItemDictionary& ItemDic() const { return *item_dic; }

    // The value of the row's field bound to column `name`, or nothing.
    std::optional<TableValue> GetItemValueByName(int id, const std::string& name) {
        return GetItemValueByName(std::to_string(id), name);
    }
    std::optional<TableValue> GetItemValueByName(const std::string& id, const std::string& name) {
        T* row = GetItemByID(id);
        if (row == nullptr) return std::nullopt;
        FieldPairTable& binding = makeFieldPairTable(*row);
        const int field = binding.getFiledIndexByName(name);
        if (field < 0) {
            engine::Log::Error("not find file [" + fileName + "]field[" + name + "]");
            return std::nullopt;
        }
        return binding.GetValue(field);
    }

    static bool CheckFile(const std::string& m_path) {
        std::error_code ec;
        return std::filesystem::exists(m_path, ec);
    }

    // Writes the table as a text this loader reads back to the same rows: names, types and notes on
    // the three header lines, then one line per row, every line ending with LF.
    bool WriteTableToFile(const std::string& filename) {
        if (filename.empty()) return false;
        const std::string text = makeTableString();
        std::ofstream out(filename, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.close();
        return static_cast<bool>(out);
    }

    // Without column types (a table that was never read) the columns follow the bound fields.
    void makeDataType() {
        if (!_data_type.empty()) return;
        FieldPairTable& binding = EnsureBinding();
        for (const FieldPair& field : binding.Fields()) _data_type.push_back(table_write::ColumnFor(field));
        columnCount = static_cast<int>(_data_type.size());
    }

    std::string makeHeaderString() {
        makeDataType();
        std::string names, types, notes;
        for (size_t i = 0; i < _data_type.size(); ++i) {
            const char* sep = i == 0 ? "" : "\t";
            names += sep + table_write::EscapeCell(_data_type[i]._name);
            types += sep + table_write::TypeWord(_data_type[i].mType);
            notes += sep + table_write::EscapeCell(_data_type[i]._note);
        }
        return names + "\n" + types + "\n" + notes + "\n";
    }

    // One row's cells, TAB-separated, without the line end; empty when there is no such row object.
    std::string makeItemString(const std::string& id) {
        std::unique_ptr<T>* slot = item_dic->Find(id);
        if (slot == nullptr || !*slot) return std::string();
        T& row = **slot;
        makeDataType();
        FieldPairTable& binding = EnsureBinding();
        makeFieldPairTable(row);
        std::string line;
        for (size_t i = 0; i < _data_type.size(); ++i) {
            if (i > 0) line += '\t';
            std::optional<std::string> text = row.OutPut(static_cast<int>(i));
            if (!text) {
                // Rows that do not format their own cells are written from their bound fields.
                const int field = binding.getFiledIndexByName(_data_type[i]._name);
                text = field < 0 ? std::string() : TableValueToText(binding.GetValue(field));
            }
            line += table_write::EscapeCell(*text);
        }
        return line;
    }

    std::string makeTableString() {
        std::string text = makeHeaderString();
        for (auto& [key, row] : *item_dic) {
            if (!row) continue;
            text += makeItemString(key);
            text += '\n';
        }
        return text;
    }

private:
    static std::unique_ptr<T> AsRow(std::unique_ptr<TableItem> item) {
        return std::unique_ptr<T>(static_cast<T*>(item.release()));
    }

    // A row class that names a missing field has no binding; writing such a table back uses an empty one.
    FieldPairTable& EnsureBinding() {
        if (!fieldPairTable) {
            try {
                bindingProbe = std::make_unique<T>();
                return makeFieldPairTable(*bindingProbe);
            } catch (const std::exception& e) {
                engine::Log::Error("load [" + fileName + "]error!" + e.what());
                noBinding_.clear();
                return noBinding_;
            }
        }
        return *fieldPairTable;
    }

    // The binding keeps pointing at the last row it filled; when that row is gone (it failed to build or
    // was removed) it is pointed at the table's own probe row instead, never at freed memory.
    void KeepBindingAlive() {
        if (!fieldPairTable) return;
        if (!bindingProbe) bindingProbe = std::make_unique<T>();
        makeFieldPairTable(*bindingProbe);
    }

    // Builds a waiting row; a failure of any kind is logged and gives no row (nothing reaches the caller).
    std::unique_ptr<T> BuildWaiting(const std::string& key) {
        std::unique_ptr<T> row;
        try {
            row = AsRow(createItemByRowDatas(key));
        } catch (const std::exception& e) {
            engine::Log::Error("load [" + fileName + "]error!" + e.what());
            _file_datas.Clear();
            return nullptr;
        }
        if (!row) KeepBindingAlive();
        return row;
    }

    void BuildWaitingRows() {
        if (_file_datas.Empty()) return;
        std::vector<std::string> keys;
        for (auto& [key, cells] : _file_datas) keys.push_back(key);
        for (const std::string& key : keys) {
            std::unique_ptr<T>* slot = item_dic->Find(key);
            if (slot == nullptr || !*slot) item_dic->Set(key, BuildWaiting(key));
        }
    }

    std::shared_ptr<ItemDictionary> item_dic;
    // The row object the binding was first made from; kept so the binding never points at a dead row.
    std::unique_ptr<T> bindingProbe;
    FieldPairTable noBinding_;
};

}  // namespace game
