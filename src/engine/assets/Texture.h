#pragma once
// A decoded image: RGBA bytes, rows from the top. Decoding needs no window, so headless runs and tests
// see the same pixels the game shows. The renderer keeps its own copy on the graphics card in `gpu`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, RGBA, top row first
    // The backend's texture object made from these pixels (SDL_Texture and the like); null headless.
    std::shared_ptr<void> gpu;

    // Decodes a PNG file or PNG bytes (libpng); null and an error line when the data is not a PNG.
    static std::shared_ptr<Texture> LoadPngFile(const std::string& path);
    static std::shared_ptr<Texture> LoadPngMemory(const std::string& name, const void* bytes, size_t size);
    // A texture of one colour, for placeholders and tests.
    static std::shared_ptr<Texture> Create(const std::string& name, int width, int height, uint32_t rgba);

    // The pixel at (x, y) counted from the top left, as 0xRRGGBBAA; 0 outside the image.
    uint32_t GetPixel(int x, int y) const;
};

}  // namespace engine
