/*
 * Keeps GL textures by name: Get decodes an image file on first request and passes its pixels to
 * Add, which uploads them and records the handle, while callers with pixels of their own go
 * straight to Add. Both share one map, so a generated name must not equal a file name in use. The
 * cache owns the handles and deletes them in its destructor, which needs the GL context to be
 * current still.
 */
#include "engine/render/texture_cache.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/core/content.h"
#include "engine/core/log.h"

namespace survival {

TextureCache::~TextureCache() {
    for (auto& [name, texture] : textures_)
        if (texture) glDeleteTextures(1, &texture);
}

unsigned TextureCache::Add(const std::string& name, const unsigned char* rgba, int width,
                           int height, bool nearest) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Palette images keep their cells apart: no blending between texels or mip levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Adding a name again deletes its former texture, so handles kept from before stop being
    // valid.
    if (auto it = textures_.find(name); it != textures_.end() && it->second)
        glDeleteTextures(1, &it->second);
    textures_[name] = texture;
    return texture;
}

unsigned TextureCache::Get(const std::string& file) {
    if (file.empty()) return 0;
    // A stored 0 is a hit too, so a file that failed is neither tried nor logged again.
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    // Only files inside the content folder are read.
    const auto path = FileInside(root_, file);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = nullptr;
    // The 4 makes stb expand the image to RGBA whatever the file holds, which is the layout Add
    // uploads.
    if (path) pixels = stbi_load(path->string().c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        log::Warning("texture " + file + " cannot be loaded");
        textures_[file] = 0;
        return 0;
    }
    const unsigned texture = Add(file, pixels, width, height);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace survival
