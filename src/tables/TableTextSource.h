#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace game {

// Where table texts come from. The tables ask for a resource path such as "Table/Music" and get the
// raw text, or nothing when no such resource exists. The packaged resources plug in here.
class ITableTextSource {
public:
    virtual ~ITableTextSource() = default;
    virtual std::optional<std::string> LoadText(const std::string& path) = 0;
};

// Reads built-in texts from the content folder: "Table/Music" is <content>/Resources/Table/Music.txt.
// Paths that would leave the resources folder (absolute, or with "..") are treated as missing.
class ContentFolderTextSource : public ITableTextSource {
public:
    explicit ContentFolderTextSource(std::filesystem::path contentFolder);

    std::optional<std::string> LoadText(const std::string& path) override;

    const std::filesystem::path& ContentFolder() const { return contentFolder; }
    // The file a resource path maps to, or nothing when the path is not allowed.
    std::optional<std::filesystem::path> FileFor(const std::string& path) const;

private:
    std::filesystem::path contentFolder;
};

}  // namespace game
