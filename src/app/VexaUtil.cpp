// VexaUtil: encryption and the JSON file operations. Time, text and formatting helpers are in
// VexaUtilText.cpp.
#include "app/VexaUtil.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"
#include "engine/system/Paths.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The deployment's key: the environment variable "TILES_ENCODE_KEY", else the setting "ENCODE_KEY" of
// the streaming assets' settings.json, else the built-in default. A key that is not 16 bytes could
// not encrypt anything; it is reported and the default is used.
std::string ConfiguredEncodeKey() {
    std::string key;
    if (const char* env = std::getenv("TILES_ENCODE_KEY"); env && *env) key = env;
    else key = engine::AndroidSettings::GetString("ENCODE_KEY");
    if (key.empty()) return VexaUtil::DEFAULT_ENCODE_KEY;
    if (key.size() != 16) {
        engine::Log::Error("ENCODE_KEY must be 16 ASCII characters; the built-in key is used");
        return VexaUtil::DEFAULT_ENCODE_KEY;
    }
    return key;
}

std::string& EncodeKeySetting() {
    static std::string key = ConfiguredEncodeKey();
    return key;
}

std::string& StreamingPathSetting() {
    static std::string path;
    return path;
}

std::string Base64Encode(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string Base64Decode(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    if (clean.size() % 4 != 0) throw std::runtime_error("Invalid Base64 text: length is not a multiple of 4");
    size_t pad = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        if (c == '=') {
            if (i + 2 < clean.size()) throw std::runtime_error("Invalid Base64 text: misplaced padding");
            ++pad;
        } else if (pad > 0 || !IsBase64Char(c)) {
            throw std::runtime_error("Invalid Base64 text: bad character");
        }
    }
    std::string out(clean.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) throw std::runtime_error("Invalid Base64 text");
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string AesCbc(const std::string& input, const std::string& key, bool encrypt) {
    if (key.size() != 16) throw std::runtime_error("AES key must be 16 bytes, got " + std::to_string(key.size()));
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("AES: cannot create cipher context");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, k, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES: cipher init failed");
    std::string out(input.size() + 32, '\0');
    int len1 = 0, len2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len1,
                         reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1)
        throw std::runtime_error("AES: cipher update failed");
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len1, &len2) != 1)
        throw std::runtime_error(encrypt ? "AES: encryption failed" : "AES: bad padding or wrong key");
    out.resize(static_cast<size_t>(len1 + len2));
    return out;
}

}  // namespace

const std::string& VexaUtil::GetEncodeKey() { return EncodeKeySetting(); }
void VexaUtil::SetEncodeKey(std::string key) { EncodeKeySetting() = std::move(key); }
void VexaUtil::ReloadEncodeKey() { EncodeKeySetting() = ConfiguredEncodeKey(); }

std::string VexaUtil::AESEncrypt(const std::string& Data, const std::string& Key) {
    return Base64Encode(AesCbc(Data, Key, true));
}

std::string VexaUtil::AESDecrypt(const std::string& Data, const std::string& Key) {
    return AesCbc(Base64Decode(Data), Key, false);
}

std::string VexaUtil::JsonToFileText(const Json& data, bool encode) {
    // Invalid UTF-8 in a text is replaced rather than failing the whole file.
    std::string text = data.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (encode) text = AESEncrypt(text, GetEncodeKey());
    return std::string(UTF8_BOM) + text;
}

VexaUtil::Json VexaUtil::JsonFromFileText(std::string_view text, bool decode, int maxDepth) {
    if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM) text.remove_prefix(UTF8_BOM.size());
    std::string plain;
    if (decode) {
        plain = AESDecrypt(std::string(text), GetEncodeKey());
        text = plain;
    }
    if (maxDepth > 0) CheckJsonDepth(text, maxDepth);
    return Json::parse(text);
}

void VexaUtil::CheckJsonDepth(std::string_view text, int maxDepth) {
    // One pass over the brackets outside strings, before parsing. (A parser callback could count the
    // levels too, but with one the parser looks through the whole enclosing array or object each
    // time an object ends: a save with 20,000 entries in a list took over a minute.)
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (depth >= maxDepth) throw std::runtime_error("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

std::optional<VexaUtil::Json> VexaUtil::LoadJsonFromFile(const std::string& filePath, bool decode) {
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) {
        engine::Log::Error("Json File Not found!!  Path: " + filePath);
        return std::nullopt;
    }
    try {
        std::ifstream in(filePath, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + filePath);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) throw std::runtime_error("cannot read " + filePath);
        return JsonFromFileText(ss.str(), decode);
    } catch (const std::exception& e) {
        engine::Log::Error("Json Error: " + filePath);
        engine::Log::Error(std::string("Json Error: ") + e.what());
        return std::nullopt;
    }
}

bool VexaUtil::SaveJsonToFile(const std::optional<Json>& data, const std::string& filePath, bool encode) {
    if (!data || data->is_null()) return false;
    if (data->dump(-1, ' ', false, Json::error_handler_t::replace).empty()) return false;
    std::string text = JsonToFileText(*data, encode);
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open for writing: " + filePath);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw std::runtime_error("write failed: " + filePath);
    return true;
}

void VexaUtil::SetStreamingAssetsPath(std::string path) { StreamingPathSetting() = std::move(path); }
const std::string& VexaUtil::GetStreamingAssetsPath() { return StreamingPathSetting(); }

std::string VexaUtil::ReadStreamingAssetsFile(const std::string& filename) {
    // The engine's streaming folder unless start-up or a test chose another.
    const std::string base = GetStreamingAssetsPath().empty() ? engine::Paths::streamingAssetsPath()
                                                                : GetStreamingAssetsPath();
    std::string path = base.empty() ? filename : (fs::path(base) / filename).string();
    // Assets inside an application package are read through the platform's file bridge; a desktop
    // build keeps them in a plain folder, so there is nothing to read in that case.
    if (path.find("://") != std::string::npos) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string out;
    // Line breaks of any style (\n, \r\n, \r) are dropped; the lines are joined with nothing between.
    char c;
    while (in.get(c)) {
        if (c == '\n') continue;
        if (c == '\r') {
            if (in.peek() == '\n') in.get(c);
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<VexaUtil::Json> VexaUtil::LoadJsonFromFileWithStreamingAssets(const std::string& filePath, bool decode) {
    std::string text = ReadStreamingAssetsFile(filePath);
    if (!text.empty()) {
        try {
            return JsonFromFileText(text, decode);
        } catch (const std::exception&) {
            // Falls through to the not-found line below, as an unreadable file does.
        }
    }
    engine::Log::Error("Json File Not found!!  Path: " + filePath);
    return std::nullopt;
}

void VexaUtil::DeleteDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_directory()) fs::remove_all(entry.path());
    fs::remove_all(path);
}

void VexaUtil::CreateDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) fs::create_directories(path);
}

}  // namespace game
