#pragma once
#include <string>

namespace game {

// Handed to every table after it has loaded so that a table can check the resources its rows name.
// The base checks nothing; a checking build overrides what it can verify.
class CheckInfo {
public:
    virtual ~CheckInfo() = default;

    std::string path;
    std::string tableName;

    virtual void CheckAtlas(const std::string& _path, const std::string& img, const std::string& msg) {}
    virtual void CheckMp3(const std::string& _path, const std::string& msg) {}
    virtual void CheckModel(const std::string& _path, const std::string& msg) {}
    virtual void CheckTexture(const std::string& _path, const std::string& msg) {}
    virtual void CheckEffect(const std::string& _path, int id, const std::string& msg) {}
};

}  // namespace game
