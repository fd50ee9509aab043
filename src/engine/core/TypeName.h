#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace engine {

// The unqualified class name of a type ("game::PlayerDataMgr" gives "PlayerDataMgr"), as log lines and
// generated object names use it.
inline std::string ShortTypeName(const std::type_info& info) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : info.name();
    auto templ = name.find('<');
    auto cut = name.rfind("::", templ == std::string::npos ? std::string::npos : templ);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace engine
