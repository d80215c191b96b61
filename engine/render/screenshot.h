#pragma once
// Reading the drawn picture back and writing it as PNG.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace survival {

/// The current frame's pixels, RGBA, top row first.
std::vector<uint8_t> ReadPixels(int width, int height);
/// Writes the current frame to a PNG file; false (logged) when it cannot.
[[nodiscard]] bool SaveScreenshot(const std::filesystem::path& file, int width, int height);

}  // namespace survival
