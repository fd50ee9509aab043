/*
 * Keeps one shared table of factories by name, filled by Add and read by the other calls.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

namespace engine {
namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    // Built on first use, so no registration can run before the map exists.
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

// A repeated name replaces the earlier factory.
void ComponentRegistry::Add(const std::string& name, Factory factory) { Factories()[name] = std::move(factory); }
bool ComponentRegistry::Has(const std::string& name) { return Factories().count(name) > 0; }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto it = Factories().find(name);
    if (it == Factories().end()) return nullptr;
    auto c = it->second();
    // A factory's null result passes through unnamed.
    if (c) c->typeName_ = name;
    return c;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    // The map yields names sorted, not in registration order.
    for (auto& [n, f] : Factories()) out.push_back(n);
    return out;
}

}  // namespace engine
