/*
 * Mirrors the touch input backend in the interface. BuildTouchControls creates the joystick and a
 * disc for each button, and Update then places and colours them every frame from what the controls
 * report. In the other direction Update passes just the screen size.
 */
#include "game/ui/hud_touch_controls.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/match/game_manager.h"
#include "game/player/player.h"

namespace survival {

namespace {
const Vec4 kButtonColor{1, 1, 1, 0.22f};
const Vec4 kHeldColor{1, 1, 1, 0.55f};

// Place takes a corner and a size: centre {100, 100} with radius 40 becomes corner {60, 60} and
// size {80, 80}.
void PlaceAround(UiRect& rect, Vec2 centre, float radius) {
    rect.Place(centre - Vec2{radius, radius}, {2 * radius, 2 * radius});
}

GameObject& Layer(World& world, const std::string& name, GameObject& parent) {
    GameObject& layer = world.CreateObject(name, &parent.transform());
    layer.AddComponent<UiRect>().Stretch();
    return layer;
}

Image& Disc(World& world, GameObject& parent, const std::string& name, Vec4 color) {
    GameObject& object = world.CreateObject(name, &parent.transform());
    object.AddComponent<UiRect>();
    Image& image = object.AddComponent<Image>();
    image.color = color;
    // The layer turns touches into input itself; the interface must not think they hit it.
    image.raycastTarget = false;
    return image;
}
}  // namespace

TouchControls* UITouchControls::Of(World& world) {
    // The cast gives null when the world's input uses another kind of backend, so callers must
    // check the result.
    return dynamic_cast<TouchControls*>(Input::Of(world).backend());
}

void UITouchControls::Update() {
    GameObject* p = panel.Get();
    TouchControls* controls = Of(world());
    if (!p) return;
    const bool shown = controls && controls->visible() && Player::localPlayer(world());
    p->SetActive(shown);
    if (!controls) return;
    // Handed over before the test for a hidden layer, so the controls know the screen size by the
    // time their positions are read below.
    if (const UiSystem* ui = UiSystem::Find(world())) controls->SetScreenSize(ui->screenSize());
    if (!shown) return;
    const float radius = controls->joystickRadius();
    if (UiRect* base = joystickBase.Get()) PlaceAround(*base, controls->joystickCentre(), radius);
    // The offset is a share of the radius: {0.5, 0} with radius 100 puts the knob 50 right of the
    // centre, with a radius of 40.
    if (UiRect* knob = joystickKnob.Get())
        PlaceAround(*knob, controls->joystickCentre() + controls->joystickOffset() * radius,
                    radius * 0.4f);
    const auto& layout = controls->buttons();
    // Discs and buttons are paired by index; the loop ends at the shorter list, so a differing
    // count cannot read past either.
    for (std::size_t i = 0; i < buttons.size() && i < layout.size(); ++i) {
        Image* image = buttons[i].Get();
        if (!image) continue;
        image->color = layout[i].held ? kHeldColor : kButtonColor;
        if (auto* rect = image->GetComponent<UiRect>())
            PlaceAround(*rect, layout[i].centre, layout[i].radius);
    }
}

void BuildTouchControls(World& world, GameObject& root) {
    // The match's controller panel shows and hides its first child; the main panel flips the
    // control groups (see GameManager).
    GameObject& controller = Layer(world, "ControllerPanel", root);
    controller.SetTag(GameManager::k_ControllerTag);
    // The nested layers keep two switches apart: the match toggles "Controls", the controller's
    // first child, while Update toggles "TouchControls" inside it. On a shared object each would
    // overwrite the other's choice.
    GameObject& panel = Layer(world, "TouchControls", Layer(world, "Controls", controller));
    GameObject& joystick = Layer(world, "Joystick", panel);
    GameObject& buttons = Layer(world, "Buttons", panel);
    joystick.SetTag(GameManager::k_ControlGroupTag);
    buttons.SetTag(GameManager::k_ControlGroupTag);
    auto& view = root.AddComponent<UITouchControls>();
    view.panel = &panel;
    view.joystickBase =
        Disc(world, joystick, "JoystickBase", {1, 1, 1, 0.15f}).GetComponent<UiRect>();
    view.joystickKnob =
        Disc(world, joystick, "JoystickKnob", {1, 1, 1, 0.5f}).GetComponent<UiRect>();
    const TouchControls* controls = UITouchControls::Of(world);
    // Without touch controls no discs are made for buttons; the panel and joystick already exist,
    // and Update keeps them hidden.
    if (!controls) return;
    for (const TouchButton& button : controls->buttons()) {
        Image& image = Disc(world, buttons, "Touch" + button.name, kButtonColor);
        // Added in the order of the controls' own list, which the pairing in Update relies on.
        view.buttons.push_back(&image);
        GameObject& label = world.CreateObject("Label", &image.gameObject().transform());
        // The label fills its disc, so it follows when Update moves or resizes the disc.
        label.AddComponent<UiRect>().Stretch();
        Text& text = label.AddComponent<Text>();
        text.text = button.name;
        text.alignment = TextAlign::Center;
        text.wrap = false;
        // A single letter gets the larger size; longer names are set smaller to fit the disc.
        text.fontSize = button.name.size() == 1 ? 18 : 14;
    }
}

}  // namespace survival
