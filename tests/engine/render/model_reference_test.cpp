// Draws the game's models in small fixed scenes and compares each picture with a stored
// reference image within a tolerance, so a broken shader, a missing texture, a wrong bone
// order or a lost shadow shows. SURVIVAL_UPDATE_REFERENCES=1 writes the references anew
// (look at them before committing).

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/directional_light.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"
#include "engine/presentation/sky.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// A reference image must have exactly this size. It gives 256 * 144 = 36864 pixels, the base for
// the share of differing ones.
constexpr int kWidth = 256;
constexpr int kHeight = 144;
// A pixel counts as different when a channel is off by more than this; a picture may differ
// in a few pixels (edges rasterised a hair apart), not in a whole part.
constexpr int kPixelTolerance = 40;
// One percent of 36864 is 368.64, so 368 differing pixels still pass and 369 fail.
constexpr double kDifferentShare = 0.01;

const std::filesystem::path kReferences = SURVIVAL_REFERENCE_DIR;

// The stage shared by the tests: a green ground plane, a slanted sun with a sky, and a camera.
// Each test builds its own, so nothing carries over from one picture to the next. `camera` points
// at a component of an object in `world` and must not be used after the scene is gone.
struct Scene {
    test::TestWorld world;
    Camera* camera = nullptr;

    Scene() {
        GameObject& ground = world.CreateObject("Ground");
        auto& plane = ground.AddComponent<MeshRenderer>();
        plane.shape.shape = MeshShape::Plane;
        plane.shape.size = {40, 1, 40};
        plane.material.color = {0.45f, 0.55f, 0.35f, 1};
        GameObject& sun = world.CreateObject("Sun");
        sun.transform().SetRotation(math::Euler(50, -35, 0));
        // Enough for the close-up scenes; the terrain test raises it for its wider view.
        sun.AddComponent<DirectionalLight>().shadowDistance = 12;
        sun.AddComponent<Sky>();
        GameObject& eye = world.CreateObject("Eye");
        camera = &eye.AddComponent<Camera>();
        camera->fieldOfView = 40;
    }

    void Look(Vec3 from, Vec3 at) {
        // The position comes first, because the direction towards `at` depends on where the camera
        // stands.
        camera->transform().SetPosition(from);
        camera->transform().LookAt(at);
    }

    /// An object drawing `model`; with `clip`, animated by a controller that plays it.
    GameObject& Model(const std::string& model, Vec3 position, float yaw = 0,
                      const std::string& clip = "") {
        // The model's name serves twice, as the object's name and as the stem of its .glb path.
        GameObject& object = world.CreateObject(model);
        object.transform().SetPosition(position);
        object.transform().SetRotation(math::Euler(0, yaw, 0));
        object.AddComponent<ModelRenderer>().model = "models/" + model + ".glb";
        if (!clip.empty()) {
            // Without a clip neither the animator nor the controller is added, as for the walls
            // and the furnace.
            object.AddComponent<Animator>();
            AnimationMotion motion;
            motion.clip = clip;
            object.AddComponent<AnimationController>().motions = {motion};
        }
        return object;
    }
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Reads an image as four channels, whatever the file holds, so its bytes line up with those of
// ReadPixels. When nothing can be loaded, `rgba` stays empty; a missing file also leaves the size
// at 0, which the caller's size check reports.
Image Load(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    unsigned char* pixels =
        stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels) return image;
    image.rgba.assign(pixels, pixels + 4 * image.width * image.height);
    stbi_image_free(pixels);
    return image;
}

// Gives each test a fresh window, texture cache and renderer, and holds the comparison they share.
// A test sets up a Scene, aims its camera and hands it to ExpectLooksLike.
class ModelReference : public testing::Test {
  protected:
    void SetUp() override {
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.resizable = false;
        settings.vsync = false;
        window_ = Window::Open(settings);
        // A fatal failure here makes googletest skip the test body, so no test runs on a null
        // renderer_. TearDown still follows, and resetting empty pointers does nothing.
        ASSERT_TRUE(window_) << "no window could be opened (" << SDL_GetError()
                             << "): these tests need SDL's offscreen driver or a display, and "
                                "the Mesa GL driver";
        // The cache comes before the renderer, which is built on a reference to it.
        textures_ = std::make_unique<TextureCache>(test::ContentDir());
        renderer_ = std::make_unique<Renderer>(*textures_);
    }
    void TearDown() override {
        // Undoes SetUp backwards: the renderer goes before the cache it was given, and the window
        // goes last.
        renderer_.reset();
        textures_.reset();
        window_.reset();
    }

    /// Steps the scene `seconds` on (animation moves with each drawn frame), draws it and
    /// compares the picture with the reference `name`.
    void ExpectLooksLike(Scene& scene, const std::string& name, float seconds = 0.1f) {
        // Adding 0.5 rounds to the nearest count, so a quotient just below a whole number loses no
        // frame: 0.25 seconds give 5 frames, 0.1 give 2. At least one frame is drawn even for 0
        // seconds, as there must be a picture to compare.
        const int frames = std::max(1, int(seconds / 0.05f + 0.5f));
        for (int i = 0; i < frames; ++i) {
            scene.world.Step(1, 0.05f);
            renderer_->Render(scene.world, scene.camera, {float(kWidth), float(kHeight)});
        }
        const std::filesystem::path reference = kReferences / (name + ".png");
        const char* update = std::getenv("SURVIVAL_UPDATE_REFERENCES");
        // Only the exact value "1" switches to writing. The function then returns before the
        // comparison, so such a run passes whenever the file could be saved.
        if (update && std::string(update) == "1") {
            ASSERT_TRUE(SaveScreenshot(reference, kWidth, kHeight));
            return;
        }
        const std::vector<uint8_t> shot = ReadPixels(kWidth, kHeight);
        const Image expected = Load(reference);
        // Fatal, because the loop below indexes the reference with offsets taken from the shot; an
        // empty or smaller image would be read past its end.
        ASSERT_EQ(expected.width, kWidth) << "no reference image " << reference;
        ASSERT_EQ(expected.height, kHeight);
        int different = 0;
        // Steps over four bytes per pixel but compares three, so alpha does not count. The worst
        // channel decides: differences of 10, 41 and 0 make the pixel different, while 40, 40 and
        // 40 do not.
        for (std::size_t i = 0; i < shot.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(shot[i + c]) - int(expected.rgba[i + c])));
            if (worst > kPixelTolerance) ++different;
        }
        const double share = double(different) / (kWidth * kHeight);
        if (share > kDifferentShare) {
            const auto actual = std::filesystem::temp_directory_path() / (name + "-actual.png");
            (void)SaveScreenshot(actual, kWidth, kHeight);
            // Not fatal, so a loop over several models goes on to compare the rest. The picture
            // saved beside it lets the two be viewed together.
            ADD_FAILURE() << name << ": " << share * 100 << "% of the pixels differ from "
                          << reference << " (this run's picture: " << actual << ")";
        }
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Renderer> renderer_;
};

TEST_F(ModelReference, EachClassStandsInItsIdlePose) {
    for (const std::string cls : {"Warrior", "Archer"}) {
        SCOPED_TRACE(cls);
        // A new scene for each class, or the second picture would show both figures.
        Scene scene;
        scene.Model("Humanoid" + cls, {0, 0, 0}, 20, "Idle");
        scene.Look({1.2f, 1.6f, 3.4f}, {0, 0.95f, 0});
        ExpectLooksLike(scene, "idle_" + cls, 0.5f);
    }
}

TEST_F(ModelReference, AWalkingFrameSwingsArmsAndLegs) {
    Scene scene;
    // The camera looks mostly along z, so a quarter turn shows the figure from the side, where the
    // swing of the limbs lies across the picture.
    scene.Model("HumanoidWarrior", {0, 0, 0}, 90, "Walk");
    scene.Look({0.5f, 1.3f, 3.6f}, {0, 0.9f, 0});
    ExpectLooksLike(scene, "walk_Warrior", 0.25f);
}

TEST_F(ModelReference, TheMonsterStandsHunched) {
    Scene scene;
    scene.Model("Monster", {0, 0, 0}, 20, "Idle");
    scene.Look({1.4f, 1.6f, 3.4f}, {0, 0.9f, 0});
    ExpectLooksLike(scene, "monster", 0.5f);
}

TEST_F(ModelReference, ADoorwayBetweenWallsWithAFurnace) {
    Scene scene;
    // No clip is passed, so these pieces are not animated and the default 0.1 seconds, two frames,
    // will do. The posts stand mirrored about x = 0, the lintel sits 2.2 up, and the door is
    // turned by 60 degrees.
    scene.Model("WoodenWall", {-2.5f, 0, 0});
    scene.Model("DoorwayPost", {-1.125f, 0, 0});
    scene.Model("DoorwayPost", {1.125f, 0, 0});
    scene.Model("DoorwayLintel", {0, 2.2f, 0});
    scene.Model("WoodenDoor", {-0.75f, 0, 0}, 60);
    scene.Model("Furnace", {2.5f, 0, 1.5f});
    scene.Look({1.5f, 2.6f, 7.5f}, {0, 1, 0});
    ExpectLooksLike(scene, "structure");
}

TEST_F(ModelReference, TerrainWithTreesAndTheirShadows) {
    Scene scene;
    // A slice of the default world's terrain generator's ground, drawn as the world draws it.
    std::ifstream in(test::ContentDir() / "templates" / "world" / "Terrain.json");
    const Json terrain = Json::parse(in);
    const Json& ground = terrain["children"][0];
    // The ground is taken by its place in the list, so this stops the test if the template's
    // children are reordered.
    ASSERT_EQ(ground["name"], "Ground");
    GameObject& field = scene.world.CreateObject("Terrain");
    const Json& position = ground["position"];
    field.transform().SetPosition({position[0], position[1], position[2]});
    for (const Json& c : ground["components"]) {
        // Other components of the ground are passed over. The renderer's fields are copied by
        // hand, so the test needs no component registry.
        if (c["type"] != "MeshRenderer") continue;
        auto& r = field.AddComponent<MeshRenderer>();
        r.shape.shape = MeshShape::HeightField;
        r.shape.samplesX = c["samplesX"];
        r.shape.samplesZ = c["samplesZ"];
        r.shape.size = {c["size"][0], c["size"][1], c["size"][2]};
        r.shape.heights = c["heights"].get<std::vector<float>>();
        r.material.terrain = true;
    }
    // The camera's aim point is about 57 units away, far beyond the scene's usual 12, so the
    // trees' shadows need the longer distance.
    scene.world.FindObjectOfType<DirectionalLight>()->shadowDistance = 60;
    for (const Json& child : terrain["children"]) {
        const std::string name = child["name"];
        // `rfind` with position 0 matches only at the start of the name, so this keeps children
        // whose names begin with "Tree" and drops those with z above 150.
        if (name.rfind("Tree", 0) != 0 || child["position"][2] > 150) continue;
        // Read from the second component by index, so the order of components in the template
        // matters here.
        const std::string model = child["components"][1]["model"];
        GameObject& tree = scene.world.CreateObject(name);
        tree.transform().SetPosition(
            {child["position"][0], child["position"][1], child["position"][2]});
        tree.AddComponent<ModelRenderer>().model = model;
    }
    scene.Look({-10, 22, 70}, {12, 0, 118});
    ExpectLooksLike(scene, "terrain");
}

}  // namespace
}  // namespace survival
