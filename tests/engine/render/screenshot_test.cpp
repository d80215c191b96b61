// Opens the client window on a small built-in scene, writes a screenshot and checks the
// picture. Runs under Xvfb or SDL's offscreen driver; skipped where no window can be opened.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <functional>
#include <set>

#include "apps/survival/client/client_app.h"
#include "engine/anim/register_anim_components.h"
#include "engine/audio/register_audio_components.h"
#include "engine/core/content.h"
#include "engine/render/window.h"
#ifdef SURVIVAL_TEST_PHYSICS
#include "engine/physics/physics_components.h"
#endif
#include "engine/presentation/register_presentation_components.h"
#include "engine/ui/gui_drawer.h"
#include "engine/ui/gui_surface.h"
#include "engine/ui/register_ui_components.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// The pixel positions sampled in the tests below are chosen for this picture size.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Lit straight from above with ambient + light = 1, the ground shows exactly this colour.
constexpr int kGround[3] = {51, 153, 64};

// Builds the content in memory, so the client needs no scene file. Component types must be
// registered before the objects are parsed, since ParseNode is given the registry held by the
// content. The result holds a single scene, "Test".
std::shared_ptr<const Content> BuiltInScene() {
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    RegisterUiComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    auto content = std::make_shared<Content>(registry);
    // Shows seven mesh shapes and a small canvas. The ground's colour 0.2, 0.6, 0.25 times 255
    // gives 51, 153 and 64, the values in kGround; the sun points straight down, and its 0.7 plus
    // 0.3 ambient makes 1, so the light leaves that colour unchanged.
    const Json objects = Json::parse(R"([
      {"name": "Ground", "components": [{"type": "MeshRenderer", "shape": "plane", "size": [40, 1, 40],
                                         "color": [0.2, 0.6, 0.25, 1]}]},
      {"name": "Sun", "rotation": [90, 0, 0],
       "components": [{"type": "DirectionalLight", "color": [0.7, 0.7, 0.7], "intensity": 1,
                       "ambient": [0.3, 0.3, 0.3]}]},
      {"name": "Eye", "position": [0, 6, -14], "rotation": [20, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Crate", "position": [-3, 0.5, 2], "rotation": [0, 30, 0],
       "components": [{"type": "MeshRenderer", "shape": "box", "color": [0.8, 0.2, 0.15, 1]}]},
      {"name": "Ball", "position": [0, 1, 3],
       "components": [{"type": "MeshRenderer", "shape": "sphere", "radius": 1, "color": [0.2, 0.3, 0.9, 1]}]},
      {"name": "Pill", "position": [3, 1, 2],
       "components": [{"type": "MeshRenderer", "shape": "capsule", "radius": 0.5, "height": 2,
                       "color": [0.9, 0.8, 0.2, 1]}]},
      {"name": "Post", "position": [5.5, 1, 5],
       "components": [{"type": "MeshRenderer", "shape": "cylinder", "radius": 0.4, "height": 2,
                       "color": [0.6, 0.4, 0.8, 1]}]},
      {"name": "Hill", "position": [-8, 0, 6],
       "components": [{"type": "MeshRenderer", "shape": "heightField", "samplesX": 3, "samplesZ": 3,
                       "size": [6, 2, 6], "heights": [0, 0.2, 0, 0.3, 1, 0.3, 0, 0.2, 0],
                       "color": [0.55, 0.45, 0.3, 1]}]},
      {"name": "Roof", "position": [7, 0, 9],
       "components": [{"type": "MeshRenderer", "shape": "mesh",
                       "vertices": [[-1.5, 0, -1.5], [1.5, 0, -1.5], [1.5, 0, 1.5], [-1.5, 0, 1.5], [0, 2.5, 0]],
                       "triangles": [0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4], "color": [0.85, 0.5, 0.2, 1]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiRect"}],
       "children": [
         {"name": "Panel", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [8, 8], "sizeDelta": [150, 44]},
            {"type": "Image", "color": [0.1, 0.1, 0.12, 0.8]}],
          "children": [
            {"name": "Title", "components": [
               {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-50, 0],
                "anchoredPosition": [-20, 0]},
               {"type": "Text", "text": "survival", "fontSize": 20, "bold": true, "color": [1, 1, 1, 1]}]},
            {"name": "Cooldown", "components": [
               {"type": "UiRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-22, 0],
                "sizeDelta": [32, 32]},
               {"type": "Image", "color": [1, 0.6, 0.1, 1], "fillMethod": 1, "fillAmount": 0.7}]}]}]}
    ])");
    SceneDescription scene;
    scene.name = "Test";
    scene.file = "built-in";
    // The index goes into the path given to the parser, so the crate is known as "objects[3]".
    for (std::size_t i = 0; i < objects.size(); ++i)
        scene.objects.push_back(
            ObjectTemplate::ParseNode(objects[i], "objects[" + std::to_string(i) + "]",
                                      content->components(), content->layers()));
    content->AddScene(std::move(scene));
    return content;
}

/// Opens and closes a small window; a test fails, never skips, where none opens.
testing::AssertionResult CanOpenWindow() {
    WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    // The window is a temporary and is gone once the condition has been evaluated, so the client
    // can open its own afterwards.
    if (Window::Open(settings)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no window could be opened (" << SDL_GetError()
           << "): these tests need a display (Xvfb, package xvfb) or SDL's offscreen driver, and "
              "the Mesa GL driver (packages libgl1-mesa-dri, libglx-mesa0, libegl-mesa0)";
}

// A decoded screenshot, three bytes to a pixel, with the top row first. An empty `rgb` means that
// no picture came about, so tests check it before they call At.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The coordinates must lie inside the picture, as nothing is checked here. In a 320 wide
    // picture, (160, 234) starts at byte 3 * (234 * 320 + 160) = 225120.
    const unsigned char* At(int x, int y) const { return &rgb[3 * (std::size_t(y) * width + x)]; }
};

/// Runs the client on `scene` of `content` and reads back the screenshot it wrote; `ready`
/// may add to the world before the first frame.
Picture Shoot(std::shared_ptr<const Content> content, const std::string& scene,
              std::function<void(World&)> ready = {}) {
    // The screenshot goes into a temporary directory and is read into memory before `dir` goes out
    // of scope.
    test::TempDir dir;
    ClientOptions options;
    options.mode = ClientMode::Host;
    options.content = std::move(content);
    options.scene = scene;
    options.width = kWidth;
    options.height = kHeight;
    // A fixed number of frames lets RunClient return by itself, with nobody there to close the
    // window.
    options.frames = 3;
    options.screenshot = dir.path() / "shot.png";
    options.onWorldReady = std::move(ready);
    Picture picture;
    // A failed run and an unreadable PNG both come back as an empty picture, so callers have one
    // thing to check.
    if (RunClient(options) != 0) return picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(options.screenshot.string().c_str(), &picture.width,
                                      &picture.height, &channels, 3);
    if (!pixels) return picture;
    picture.rgb.assign(pixels, pixels + 3 * picture.width * picture.height);
    stbi_image_free(pixels);
    return picture;
}

TEST(Screenshot, ShowsTheSceneWithTheGroundInItsColour) {
    ASSERT_TRUE(CanOpenWindow());
    const Picture shot = Shoot(BuiltInScene(), "Test");
    ASSERT_FALSE(shot.rgb.empty()) << "no PNG written";
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_EQ(shot.height, kHeight);
    // Packs each pixel into one number to count distinct colours; the ground's 51, 153, 64 becomes
    // 0x339940. Shading, edges and text bring in many colours, a bare background very few.
    std::set<uint32_t> colours;
    for (std::size_t i = 0; i < shot.rgb.size(); i += 3)
        colours.insert(uint32_t(shot.rgb[i]) << 16 | uint32_t(shot.rgb[i + 1]) << 8 |
                       shot.rgb[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "a flat picture: nothing but the background was drawn";

    // The bottom middle looks down at the ground a few metres in front of the camera.
    const unsigned char* ground = shot.At(shot.width / 2, shot.height - 6);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ground[c], kGround[c], 3) << "channel " << c;
    // The sky above the horizon keeps the camera's background colour, not the ground's.
    const unsigned char* sky = shot.At(shot.width / 2, 4);
    // The ground has far more green than blue, so more blue than green cannot be the ground.
    EXPECT_GT(sky[2], sky[1]);
}

#ifdef SURVIVAL_TEST_PHYSICS
TEST(Screenshot, CollidersWithoutRenderersShowAsPlaceholders) {
    ASSERT_TRUE(CanOpenWindow());
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    RegisterPhysicsComponents(registry);
    auto content = std::make_shared<Content>(registry);
    // No object here has a renderer. The box is centred at y = -2 and 4 high, so its top lies at
    // 0. The trigger's radius of 100 encloses the camera, and if it were drawn it would cover the
    // sky.
    const Json objects = Json::parse(R"([
      {"name": "Ground", "position": [0, -2, 0], "components": [{"type": "BoxCollider", "size": [40, 4, 40]}]},
      {"name": "Zone", "components": [{"type": "SphereCollider", "radius": 100, "isTrigger": true}]},
      {"name": "Eye", "position": [0, 6, -14], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]}
    ])");
    SceneDescription scene;
    scene.name = "Colliders";
    for (std::size_t i = 0; i < objects.size(); ++i)
        scene.objects.push_back(ObjectTemplate::ParseNode(
            objects[i], "objects", content->components(), content->layers()));
    content->AddScene(std::move(scene));

    const Picture shot = Shoot(content, "Colliders");
    ASSERT_FALSE(shot.rgb.empty()) << "no PNG written";
    // The ground box is drawn in a grey, and the trigger around everything is not drawn.
    const unsigned char* ground = shot.At(shot.width / 2, shot.height - 6);
    // Nearly equal channels mean grey, and the lower limit of 100 rules out a black or almost
    // black patch.
    EXPECT_GT(ground[0], 100);
    EXPECT_NEAR(ground[0], ground[1], 12);
    EXPECT_NEAR(ground[1], ground[2], 12);
    const unsigned char* sky = shot.At(shot.width / 2, 4);
    // A grey placeholder has about as much red as blue, so a lead of more than 40 for blue shows
    // that none covers the sky.
    EXPECT_GT(sky[2], sky[0] + 40) << "the sky is hidden";
}
#endif

/// A magenta box with a black text too long for the rectangle it is given.
class InterfaceMarker : public Component, public GuiDrawer {
  public:
    void OnGUI(GuiSurface& gui) override {
        // Rectangles are given by their minimum and maximum corners, in pixels. The label lies
        // inside the box with a margin of 10 to 20, so box colour surrounds the text on all sides.
        gui.Box({{200, 20}, {300, 80}}, {1, 0, 1, 1});
        gui.Label({{210, 30}, {280, 70}}, "MMMMMMMMMMMM\nMMMMMMMMMMMM", {0, 0, 0, 1}, 16);
    }
};

TEST(Screenshot, TheInterfacePassDrawsBoxesAndTextCutAtTheirRectangle) {
    ASSERT_TRUE(CanOpenWindow());
    // The marker type is in no registry and cannot be named in the scene's JSON, so it is added in
    // code once the world is ready.
    const Picture shot = Shoot(BuiltInScene(), "Test", [](World& world) {
        world.CreateObject("Marker").AddComponent<InterfaceMarker>();
    });
    ASSERT_FALSE(shot.rgb.empty()) << "no PNG written";
    // Inside the box but left of and above the label, which starts at (210, 30), so pure magenta
    // is expected.
    const unsigned char* box = shot.At(205, 25);
    EXPECT_GT(box[0], 240);
    EXPECT_LT(box[1], 15);
    EXPECT_GT(box[2], 240);
    // Counts pixels with all three channels below 80; the end coordinates are not included.
    // Magenta never counts, because its red and blue are high.
    auto darkIn = [&](int x0, int x1, int y0, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const unsigned char* p = shot.At(x, y); p[0] < 80 && p[1] < 80 && p[2] < 80)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkIn(210, 280, 30, 70), 100) << "the text is drawn";
    // Begins 2 pixels past the label's edge at 280, leaving room for a softened edge. It stops at
    // the box's edge at 300, so dark parts of the scene behind cannot be counted.
    EXPECT_EQ(darkIn(282, 300, 20, 80), 0) << "the text stops at its rectangle";
}

TEST(Screenshot, MissingSceneFailsWithoutOpeningAWindow) {
    // Calls RunClient directly, because Shoot would turn the exit code into an empty picture. The
    // content knows only "Test", so "Nowhere" must give 1.
    ClientOptions options;
    options.content = BuiltInScene();
    options.scene = "Nowhere";
    options.screenshot = "unused.png";
    EXPECT_EQ(RunClient(options), 1);
}

}  // namespace
}  // namespace survival
