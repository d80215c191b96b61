#pragma once
// Images from the content folder as GL textures, loaded on first use.

#include <filesystem>
#include <string>
#include <unordered_map>

namespace survival {

class TextureCache {
  public:
    explicit TextureCache(std::filesystem::path root) : root_(std::move(root)) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The texture of an image file below the content folder; 0 (logged once) when it is
    /// missing, unreadable or outside the folder.
    unsigned Get(const std::string& file);
    /// Makes a texture from RGBA pixels under `name` (fonts, generated images).
    unsigned Add(const std::string& name, const unsigned char* rgba, int width, int height,
                 bool nearest = false);
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::unordered_map<std::string, unsigned> textures_;
};

}  // namespace survival
