#pragma once
// Draws the interface of a world (its widget tree, then its interface pass) with Dear ImGui's
// draw lists, over the scene. Texts use the DejaVu fonts; bold and italic pick the matching face.

#include <filesystem>
#include <memory>

#include "engine/math/vector.h"

struct ImGuiContext;
struct ImFont;

namespace survival {

class World;
class TextureCache;

class UiDrawer {
  public:
    /// Fonts come from `fontFolder` (DejaVuSans*.ttf); ImGui's own font stands in when they
    /// are missing.
    UiDrawer(TextureCache& textures,
             const std::filesystem::path& fontFolder = "/usr/share/fonts/truetype/dejavu");
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    /// The pointer as the debug overlay's controls see it (window pixels, y down).
    void SetPointer(Vec2 position, bool left, bool right, bool middle, float wheel);
    /// Whether a debug overlay control is under the pointer or in use.
    bool overlayHot() const { return overlayHot_; }
    /// Starts a frame; between this and EndFrame, ImGui calls draw a debug overlay.
    void BeginFrame(Vec2 screenSize, float dt);
    /// Adds every canvas of `world` in drawing order, then what its GuiDrawer components draw.
    void DrawWorld(World& world, double time);
    /// Draws everything added since BeginFrame over the current picture.
    void EndFrame();

  private:
    ImFont* Font(bool bold, bool italic) const;
    void DrawInterface(World& world);
    void RenderDrawData();

    TextureCache& textures_;
    ImGuiContext* context_ = nullptr;
    ImFont* fonts_[4] = {};
    unsigned fontTexture_ = 0;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    int projection_ = -1, sampler_ = -1;
    unsigned white_ = 0;
    Vec2 screen_{0, 0};
    bool overlayHot_ = false;
};

}  // namespace survival
