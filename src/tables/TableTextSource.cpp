/*
 * Maps a resource path to a text file under the content folder and reads it whole; a path that
 * FileFor turns down and a file that is missing both come back from LoadText as nothing.
 */
#include "tables/TableTextSource.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace game {

ContentFolderTextSource::ContentFolderTextSource(std::filesystem::path contentFolder_)
    : contentFolder(std::move(contentFolder_)) {}

std::optional<std::filesystem::path> ContentFolderTextSource::FileFor(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    std::filesystem::path relative(path);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    // The extension is appended to the text, not swapped in, so a name with a dot keeps it:
    // "Table/a.b" reads "a.b.txt".
    return contentFolder / "Resources" / std::filesystem::path(path + ".txt");
}

std::optional<std::string> ContentFolderTextSource::LoadText(const std::string& path) {
    auto file = FileFor(path);
    if (!file) return std::nullopt;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace game
