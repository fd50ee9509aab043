#pragma once
// The game's toolbox: JSON files with optional AES encryption, time stamps, text checks and
// formatting, and the design size of the screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/DateTime.h"

namespace game {

struct DeviceInfo {
    std::string vendoridentfier;
    std::string system_version;
    std::string device_model;
    std::string device_name;
    std::string device_type;
    std::string device_uniqueidentifier;
    std::string operating_system;
};

class VexaUtil {
public:
    using Json = nlohmann::ordered_json;

    // The key the JSON file operations use when encryption is asked for: 16 ASCII characters whose
    // bytes are the AES-128 key. It is a deployment setting; every build that reads a file must use
    // the key that wrote it. Read on first use from the environment variable "TILES_ENCODE_KEY", else
    // the setting "ENCODE_KEY" (content/StreamingAssets/settings.json), else this default.
    static constexpr const char* DEFAULT_ENCODE_KEY = "Kq7#mWz2Lr9!Hd4x";
    static const std::string& GetEncodeKey();
    static void SetEncodeKey(std::string key);
    // Reads the configured key again (after the environment or the settings changed).
    static void ReloadEncodeKey();

    // AES-128-CBC with PKCS7 padding; the key's bytes are also the IV. The cipher text is standard
    // Base64. Both throw std::runtime_error on failure (key not 16 bytes, bad Base64, wrong key, bad
    // padding).
    static std::string AESEncrypt(const std::string& Data, const std::string& Key);
    static std::string AESDecrypt(const std::string& Data, const std::string& Key);

    // The text a JSON file holds: the byte-order mark and the compact JSON, encrypted first when
    // asked. The save store writes its files through these so the format has one definition.
    static std::string JsonToFileText(const Json& data, bool encode);
    // Reads such a text (with or without the mark); throws on any failure. With `maxDepth` above 0, a
    // text whose arrays and objects nest deeper than that fails too (before it is built).
    static Json JsonFromFileText(std::string_view text, bool decode, int maxDepth = 0);
    // Throws when arrays and objects in `text` nest more than `maxDepth` deep (strings aside).
    static void CheckJsonDepth(std::string_view text, int maxDepth);

    static std::optional<Json> LoadJsonFromFile(const std::string& filePath, bool decode);
    // False for no data (null) or an empty text; a failed write throws std::runtime_error.
    static bool SaveJsonToFile(const std::optional<Json>& data, const std::string& filePath, bool encode);

    // The streaming-assets folder: the engine's (Paths::streamingAssetsPath) until one is set here.
    static void SetStreamingAssetsPath(std::string path);
    static const std::string& GetStreamingAssetsPath();
    static std::string ReadStreamingAssetsFile(const std::string& filename);
    static std::optional<Json> LoadJsonFromFileWithStreamingAssets(const std::string& filePath, bool decode);

    static std::int64_t GetTimeStamp(bool inSec);
    static DateTime Timestamp2DateTime(std::int64_t timestamp);  // throws std::out_of_range past year 9999
    static std::int64_t DateTime2Timestamp(const DateTime& t);
    static std::int64_t JsonData2Timestamp(const Json& data);
    static DateTime JsonData2DateTime(const Json& data);
    static int GetDays(std::int64_t timestamp);
    static int IsSameDay(std::int64_t tsA, std::int64_t tsB);

    static bool IsNumAndEnCh(std::string_view input);
    static bool IsNumAndEnCh_(std::string_view input);
    static bool StringIsAllNumber(std::string_view str);
    static bool StringIsAllLetter(std::string_view str);

    static DeviceInfo GetDeviceInfo();
    static void DeleteDirectory(const std::string& path);
    static void CreateDirectory(const std::string& path);

    static std::string GetPercentStr(float num, int demical);
    static std::string GetPercentStr(double num, int demical);
    static std::string GetTimeStr(int time);
    static std::string GetGoldStr(int gold);

    static double Fmode(double x, double y);
    static float GetDesignAdaptWidth();
    static float GetDesignAdaptHeight();
};

}  // namespace game
