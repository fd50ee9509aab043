/*
 * Turns PNG data or a plain colour into a texture of tightly packed RGBA bytes. The file loader
 * only reads the bytes and derives a name, then hands both to the memory loader, which does the
 * decoding. Pixel packing on creation and unpacking on lookup use the same byte order, red first.
 */
#include "engine/assets/Texture.h"

#include <png.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Texture> Texture::LoadPngMemory(const std::string& name, const void* bytes, size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A null or empty buffer never reaches libpng, so the zeroed message stays empty and the log
    // line leaves out the brackets.
    if (!bytes || size == 0 || !png_image_begin_read_from_memory(&image, bytes, size)) {
        Log::Error("Image could not be decoded: " + name + (image.message[0] ? std::string(" (") + image.message + ")" : ""));
        png_image_free(&image);
        return nullptr;
    }
    // Must be set before the size is computed and the read finished: libpng converts to this
    // format, and the buffer size follows from it, 200 bytes for a 10 by 5 image.
    image.format = PNG_FORMAT_RGBA;
    auto tex = std::make_shared<Texture>();
    tex->name = name;
    tex->width = static_cast<int>(image.width);
    tex->height = static_cast<int>(image.height);
    tex->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, tex->pixels.data(), 0, nullptr)) {
        Log::Error("Image could not be decoded: " + name + " (" + image.message + ")");
        png_image_free(&image);
        return nullptr;
    }
    return tex;
}

std::shared_ptr<Texture> Texture::LoadPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Image could not be read: " + path);
        return nullptr;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. Only the last extension
    // goes: "a/b.c.png" gives "b.c".
    auto name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    return LoadPngMemory(name, data.data(), data.size());
}

std::shared_ptr<Texture> Texture::Create(const std::string& name, int width, int height, uint32_t rgba) {
    auto tex = std::make_shared<Texture>();
    tex->name = name;
    // Negative sizes become 0, giving an empty texture instead of a huge allocation.
    tex->width = width > 0 ? width : 0;
    tex->height = height > 0 ? height : 0;
    tex->pixels.resize(static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4);
    for (size_t i = 0; i < tex->pixels.size(); i += 4) {
        tex->pixels[i] = static_cast<uint8_t>(rgba >> 24);
        tex->pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        tex->pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        tex->pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    return tex;
}

uint32_t Texture::GetPixel(int x, int y) const {
    // 0 is also what a fully transparent black pixel returns, so callers cannot tell the two
    // apart.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) | (uint32_t{pixels[i + 2]} << 8) |
           uint32_t{pixels[i + 3]};
}

}  // namespace engine
