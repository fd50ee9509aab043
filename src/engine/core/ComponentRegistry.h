#pragma once
// Creates components by type name, as templates name them. Each subsystem registers its component
// types in one explicit function (static self-registration would be dropped by the linker).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static void Register(const std::string& name) {
        Add(name, [] { return std::unique_ptr<Component>(new T()); });
    }
    static void Add(const std::string& name, Factory factory);
    static bool Has(const std::string& name);
    // Null when the name is unknown.
    static std::unique_ptr<Component> Create(const std::string& name);
    static std::vector<std::string> Names();
};

// Registers the engine's own component types (transforms aside: every object has one).
void RegisterEngineComponents();

}  // namespace engine
