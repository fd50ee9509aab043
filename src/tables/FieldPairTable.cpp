/*
 * Records which row fields take which columns, then moves values between cells and row objects by
 * slot number. Collecting calls fill mListFields; catchField moves that list to mFields, and from
 * then on the same calls just store object pointers in mObjects. SetValue and GetValue pair
 * mObjects[i] with mFields[i], so both vectors must keep the same size and order.
 */
#include "tables/FieldPairTable.h"

#include "tables/TableItem.h"

namespace game {

void FieldPairTable::addField(TableItem* obj, std::string_view fieldName, std::string_view name) {
    // Once frozen, the names are ignored and the position of the call picks the slot, so a row
    // must repeat its calls in collecting order, after ResetCurIndex. Calls past the last slot
    // store nothing.
    if (mCatchFields) {
        if (static_cast<size_t>(mCurIndex) < mObjects.size()) mObjects[static_cast<size_t>(mCurIndex)] = obj;
        ++mCurIndex;
        return;
    }
    FieldPair pair(obj->FindField(fieldName), std::string(name));
    // A repeated column name keeps both fields in the list, but the index finds the later one.
    mFiledNameToIndex[pair.name] = static_cast<int>(mListFields.size());
    mListFields.push_back(std::move(pair));
}

void FieldPairTable::addArrayFileds(TableItem* obj, std::string_view fieldName, const std::vector<std::string>& names) {
    if (mCatchFields) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (static_cast<size_t>(mCurIndex) < mObjects.size()) mObjects[static_cast<size_t>(mCurIndex)] = obj;
            ++mCurIndex;
        }
        return;
    }
    const FieldInfo* field = obj->FindField(fieldName);
    for (size_t i = 0; i < names.size(); ++i) {
        FieldPair pair(field, static_cast<int>(i), names[i]);
        mFiledNameToIndex[pair.name] = static_cast<int>(mListFields.size());
        mListFields.push_back(std::move(pair));
    }
}

void FieldPairTable::catchField() {
    mFields = std::move(mListFields);
    mListFields.clear();
    // No slot has an object until the next round of addField calls.
    mObjects.assign(mFields.size(), nullptr);
    mCatchColumes.assign(mFields.size(), -1);
    mCatchFields = true;
    mCurIndex = 0;
}

void FieldPairTable::clear() {
    mObjects.clear();
    mFields.clear();
    mListFields.clear();
    mFiledNameToIndex.clear();
    mCatchColumes.clear();
    mCatchFields = false;
    mCurIndex = 0;
}

void FieldPairTable::SetValue(int indexer, const TableValue& vValue) {
    auto i = static_cast<size_t>(indexer);
    // at() throws std::out_of_range for a bad slot; a negative indexer turns into a huge size_t
    // and throws too.
    TableItem* obj = mObjects.at(i);
    // Not pointed at a row yet: there is nothing to fill.
    if (obj == nullptr) return;
    mFields.at(i).setValue(*obj, vValue);
}

TableValue FieldPairTable::GetValue(int indexer) const {
    auto i = static_cast<size_t>(indexer);
    const TableItem* obj = mObjects.at(i);
    if (obj == nullptr) return std::monostate{};
    return mFields.at(i).getValue(*obj);
}

int FieldPairTable::getFiledIndexByName(const std::string& name) const {
    auto it = mFiledNameToIndex.find(name);
    return it == mFiledNameToIndex.end() ? -1 : it->second;
}

int FieldPairTable::getCatchColume(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mCatchColumes.size()) return -1;
    return mCatchColumes[static_cast<size_t>(index)];
}

void FieldPairTable::setCatchColume(int index, int iCatchColumeIndex) {
    if (index < 0 || static_cast<size_t>(index) >= mCatchColumes.size()) return;
    mCatchColumes[static_cast<size_t>(index)] = iCatchColumeIndex;
}

}  // namespace game
