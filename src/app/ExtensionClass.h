#pragma once
// Small helpers the windows and effects share: a search of an object's children by name, abbreviated
// numbers ("1.23M"), bracket extraction and a tolerant float comparison.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Transform;
}

namespace game {

class ExtensionClass {
public:
    static const char* const integerSymbols[4];
    static const char* const integerFormats[4];

    // Depth first: the root itself when its name matches, else each child in order.
    static engine::Transform* FindAllChild(engine::Transform* root, std::string_view name);

    static std::string ToSymbolString(int value, int digits, int minSymbolValue);
    static std::string ToSymbolString(long long value, int digits, long long minSymbolValue);
    // Integers of any size, given as decimal text with an optional leading "-"; a text that is not
    // such a number comes back unchanged.
    static std::string ToSymbolString(std::string_view bigValue, int digits, long long minSymbolValue);

    // The text between the first `left` and the first `right`; throws std::runtime_error with
    // "括号数据提取失败:{content},{left},{right}" when either is missing or nothing lies between.
    static std::string ExtractBracketStr(const std::string& content, const std::string& left, const std::string& right);

    static bool ApproximatelyEqual(float own, float other);

    // Seconds since 1970-01-01 UTC; the argument is there for callers that pass one and is ignored.
    template <class T>
    static std::int64_t GetTimeStampInSecond(const T&) {
        return GetTimeStampInSecond();
    }
    static std::int64_t GetTimeStampInSecond();
};

}  // namespace game
