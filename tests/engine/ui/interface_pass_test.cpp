// The interface pass: which components draw, and in what order.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/gui_drawer.h"
#include "engine/ui/gui_surface.h"

namespace survival {
namespace {

/// Draws one label with its own name.
class NamedDrawer : public Component, public GuiDrawer {
  public:
    std::string label;
    void OnGUI(GuiSurface& gui) override { gui.Label({{0, 0}, {10, 10}}, label, {1, 1, 1, 1}); }
};

TEST(InterfacePass, EnabledDrawersOnActiveObjectsDrawInCreationOrder) {
    World world;
    auto add = [&](const char* name) -> NamedDrawer& {
        auto& drawer = world.CreateObject(name).AddComponent<NamedDrawer>();
        drawer.label = name;
        return drawer;
    };
    add("first");
    add("disabled").SetEnabled(false);
    add("inactive").gameObject().SetActive(false);
    add("second");
    world.CreateObject("plain");  // objects without a drawer are passed over

    GuiSurface gui({640, 480});
    DrawInterfacePass(world, gui);
    std::vector<std::string> drawn;
    for (const GuiCommand& command : gui.commands())
        drawn.push_back(command.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(gui.screenSize(), Vec2(640, 480));
}

}  // namespace
}  // namespace survival
