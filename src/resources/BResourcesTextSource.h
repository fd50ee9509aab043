#pragma once
// Table texts from the packages: "Table/Music" is the text asset of that logical name.
#include "resources/BResources.h"
#include "tables/TableTextSource.h"

namespace game {

class BResourcesTextSource : public ITableTextSource {
public:
    std::optional<std::string> LoadText(const std::string& path) override {
        auto text = BResources::Load<engine::TextAsset>(path);
        if (!text) return std::nullopt;
        return text->text;
    }
};

}  // namespace game
