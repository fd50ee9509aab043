#pragma once
// Row classes used by the table tests: one of every field kind the tables bind.
#include <cstdint>
#include <string>
#include <vector>

#include "tables/FieldPairTable.h"
#include "tables/Table.h"
#include "tables/TableItem.h"

namespace game::testing {

struct SampleRow : TableItem {
    int32_t id = -1;
    uint32_t count = 99;
    float rate = -1.0f;
    std::string label = "unset";
    int initCalls = 0;

    void CollectFields(FieldPairTable& fields) override {
        fields.addField(this, "id", "id");
        fields.addField(this, "count", "count");
        fields.addField(this, "rate", "rate");
        fields.addField(this, "label", "label");
    }
    void Init() override { ++initCalls; }
    const std::vector<FieldInfo>& Fields() const override {
        static const std::vector<FieldInfo> list = {
            TableField("id", &SampleRow::id),
            TableField("count", &SampleRow::count),
            TableField("rate", &SampleRow::rate),
            TableField("label", &SampleRow::label),
        };
        return list;
    }
};

// Binds an array field: element i takes the i-th column name.
struct ArrayRow : TableItem {
    int32_t id = 0;
    std::vector<float> pos = std::vector<float>(2, 0.0f);

    void CollectFields(FieldPairTable& fields) override {
        fields.addField(this, "id", "id");
        fields.addArrayFileds(this, "pos", {"x", "y"});
    }
    const std::vector<FieldInfo>& Fields() const override {
        static const std::vector<FieldInfo> list = {TableField("id", &ArrayRow::id), TableField("pos", &ArrayRow::pos)};
        return list;
    }
};

// Names a field it does not have.
struct MisnamedRow : TableItem {
    int32_t id = 0;
    void CollectFields(FieldPairTable& fields) override {
        fields.addField(this, "id", "id");
        fields.addField(this, "speed", "speed");
    }
    const std::vector<FieldInfo>& Fields() const override {
        static const std::vector<FieldInfo> list = {TableField("id", &MisnamedRow::id)};
        return list;
    }
};

// Binds nothing, so rows are filled by field name.
struct LooseRow : TableItem {
    int32_t id = 0;
    std::string label;
    void CollectFields(FieldPairTable&) override {}
    const std::vector<FieldInfo>& Fields() const override {
        static const std::vector<FieldInfo> list = {TableField("id", &LooseRow::id),
                                                    TableField("label", &LooseRow::label)};
        return list;
    }
};

// The header every SampleRow text starts with.
inline const char* SAMPLE_HEADER = "id\tcount\trate\tlabel\nint\tuint\tfloat\tstring\nkey\thow many\tshare\tname\n";

}  // namespace game::testing
