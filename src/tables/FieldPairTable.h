#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/FieldPair.h"

namespace game {

class TableItem;

// The binding of one table: which row fields take which columns. It is built once, by name, from the
// first row object (collecting mode), then frozen; for every further row it is only re-pointed at the
// new object, so the per-row cost is a copy by field index.
class FieldPairTable {
public:
    // Collecting: look the field up by name and bind it to the column `name`.
    // Frozen: point the next slot at obj.
    void addField(TableItem* obj, std::string_view fieldName, std::string_view name);
    // One element per column name: element i takes column names[i].
    void addArrayFileds(TableItem* obj, std::string_view fieldName, const std::vector<std::string>& names);

    void catchField();
    void clear();

    void SetValue(int indexer, const TableValue& vValue);
    TableValue GetValue(int indexer) const;

    int getFiledIndexByName(const std::string& name) const;
    int getCatchColume(int index) const;
    void setCatchColume(int index, int iCatchColumeIndex);
    bool isCatched() const { return mCatchFields; }
    bool isEmpty() const { return mFields.empty() && mListFields.empty(); }

    size_t FieldCount() const { return mCatchFields ? mFields.size() : mListFields.size(); }
    const std::vector<FieldPair>& Fields() const { return mCatchFields ? mFields : mListFields; }

    // Re-pointing starts over from the first slot for every new row object.
    void ResetCurIndex() { mCurIndex = 0; }

private:
    std::vector<TableItem*> mObjects;
    std::vector<FieldPair> mFields;
    std::vector<FieldPair> mListFields;
    std::unordered_map<std::string, int> mFiledNameToIndex;
    std::vector<int> mCatchColumes;
    bool mCatchFields = false;
    int mCurIndex = 0;
};

}  // namespace game
