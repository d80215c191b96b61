/*
 * Copies the GL back buffer into memory as opaque RGBA, flips it to top row first and hands it to
 * stb as a PNG. ReadPixels returns an empty vector for a size that is not positive, and
 * SaveScreenshot turns that into a logged failure. A GL context must be current, and the call
 * belongs after drawing but before the buffers are swapped, because a swap leaves the back buffer
 * undefined.
 */
#include "engine/render/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/core/log.h"

namespace survival {

std::vector<uint8_t> ReadPixels(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<uint8_t> line(row);
    // Rows trade places from the outside in: with a height of 5, rows 0 and 4 swap, then 1 and 3,
    // and row 2 stays put.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + std::size_t(y) * row;
        uint8_t* b = pixels.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    // Blending can leave partial alpha in the frame, which would make the PNG see-through.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

bool SaveScreenshot(const std::filesystem::path& file, int width, int height) {
    const auto pixels = ReadPixels(width, height);
    if (pixels.empty()) {
        log::Error("screenshot " + file.string() + " has no pixels");
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), width, height, 4, pixels.data(), width * 4)) {
        log::Error("screenshot " + file.string() + " cannot be written");
        return false;
    }
    return true;
}

}  // namespace survival
