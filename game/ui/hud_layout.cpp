/*
 * Creates the HUD's object tree once and wires it up: each Build function makes panels and widgets
 * with the small helpers, then stores references to them in a component on the shared root. The
 * components that switch a panel sit on the root, outside the object they hide, so they do not
 * depend on it being active to show it again. BuildHud makes the canvas and the root first,
 * because everything else hangs from them.
 */
#include "game/ui/hud_layout.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/hud.h"
#include "game/ui/hud_latency.h"
#include "game/ui/hud_prompts.h"
#include "game/ui/hud_touch_controls.h"
#include "game/ui/hud_vignette.h"

namespace survival {

namespace {

// Five rows take 120 units; the panels add room for the lines below them.
constexpr float kRowHeight = 24;
// The last column of a stat row starts at 192 and is 104 wide, so it ends at 296 and leaves a
// margin of 4.
constexpr float kPanelWidth = 300;
const Vec4 kPanelColor{0, 0, 0, 0.45f};

GameObject& Child(World& world, const char* name, GameObject& parent) {
    return world.CreateObject(name, &parent.transform());
}

/// A fixed-size rectangle whose pivot sits `offset` from the `anchor` of its parent.
UiRect& Anchored(GameObject& object, Vec2 anchor, Vec2 offset, Vec2 size) {
    UiRect& rect = object.AddComponent<UiRect>();
    // One point for both anchors and the pivot keeps the size fixed and measures the offset from
    // matching corners: anchor {1, 0} with offset {-10, 10} puts the right edge 10 units inside
    // the parent's right edge.
    rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
    rect.anchoredPosition = offset;
    rect.sizeDelta = size;
    return rect;
}

/// A widget of type W in a fixed rectangle at `position` of its parent.
template <class W>
W& Placed(World& world, GameObject& parent, const char* name, Vec2 position, Vec2 size) {
    GameObject& object = Child(world, name, parent);
    object.AddComponent<UiRect>().Place(position, size);
    return object.AddComponent<W>();
}

Text& Label(World& world, GameObject& parent, const char* name, Vec2 position, Vec2 size,
            const std::string& text, TextAlign align = TextAlign::Left) {
    Text& label = Placed<Text>(world, parent, name, position, size);
    label.text = text;
    label.alignment = align;
    // Without wrapping, a text wider than its rectangle stays on one line instead of running into
    // the row below.
    label.wrap = false;
    label.color = {0.95f, 0.95f, 0.95f, 1};
    return label;
}

Slider& Bar(World& world, GameObject& parent, const char* name, Vec2 position, Vec2 size,
            Vec4 fill) {
    Slider& slider = Placed<Slider>(world, parent, name, position, size);
    // The bar displays a value that is written every frame, so the user must not be able to drag
    // it.
    slider.interactable = false;
    slider.fillColor = fill;
    slider.backgroundColor = {0.15f, 0.15f, 0.15f, 0.8f};
    return slider;
}

GameObject& Panel(World& world, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset,
                  Vec2 size) {
    GameObject& panel = Child(world, name, parent);
    Anchored(panel, anchor, offset, size);
    Image& background = panel.AddComponent<Image>();
    background.color = kPanelColor;
    // The background must not catch pointer hits meant for what lies behind the panel.
    background.raycastTarget = false;
    return panel;
}

/// The five stat rows from `top` down: name, bar, numbers.
void StatRows(World& world, GameObject& panel, float top, HudStatElements& stats) {
    // Holds pointers to the caller's Ref fields rather than copies, so that the loop below can
    // fill in `stats` itself.
    struct Row {
        const char* name;
        Ref<Slider>* slider;
        Ref<Text>* status;
        Vec4 fill;
    };
    const std::array<Row, 5> rows{{
        {"Health", &stats.healthSlider, &stats.healthStatus, {0.85f, 0.2f, 0.2f, 1}},
        {"Hydration", &stats.hydrationSlider, &stats.hydrationStatus, {0.25f, 0.55f, 0.95f, 1}},
        {"Nutrition", &stats.nutritionSlider, &stats.nutritionStatus, {0.9f, 0.6f, 0.2f, 1}},
        {"Temperature",
         &stats.temperatureSlider,
         &stats.temperatureStatus,
         {0.95f, 0.85f, 0.3f, 1}},
        {"Endurance", &stats.enduranceSlider, &stats.enduranceStatus, {0.4f, 0.8f, 0.35f, 1}},
    }};
    float y = top;
    for (const Row& row : rows) {
        // With `top` at 6 the first label covers y 6 to 26 and its bar 10 to 22, which centres the
        // bar on the text; the next row starts at 30.
        Label(world, panel, row.name, {8, y}, {96, kRowHeight - 4}, row.name);
        *row.slider = &Bar(world, panel, row.name, {106, y + 4}, {80, kRowHeight - 12}, row.fill);
        *row.status = &Label(world, panel, row.name, {192, y}, {104, kRowHeight - 4}, "");
        y += kRowHeight;
    }
}

void BuildStats(World& world, GameObject& root) {
    // The rows end at 6 + 120 = 126 and the ammunition line at 150, inside a height of 154.
    GameObject& hudPanel =
        Panel(world, root, "HudPanel", {0, 0}, {10, 10}, {kPanelWidth, 5 * kRowHeight + 34});
    auto& hud = root.AddComponent<UIHud>();
    hud.panel = &hudPanel;
    StatRows(world, hudPanel, 6, hud);
    Label(world, hudPanel, "AmmoLabel", {8, 6 + 5 * kRowHeight}, {96, 24}, "Ammo");
    hud.ammoText = &Label(world, hudPanel, "Ammo", {106, 6 + 5 * kRowHeight}, {180, 24}, "0 / 0");

    // The offset of 40 clears the latency text, which covers y 10 to 34 at the same right edge.
    // The rows end at 126 and the two lines below them at 174, inside a height of 180.
    GameObject& statusPanel =
        Panel(world, root, "StatusPanel", {1, 0}, {-10, 40}, {kPanelWidth, 5 * kRowHeight + 60});
    auto& status = root.AddComponent<UIStatus>();
    status.panel = &statusPanel;
    StatRows(world, statusPanel, 6, status);
    const float y = 6 + 5 * kRowHeight;
    Label(world, statusPanel, "DamageLabel", {8, y}, {96, 24}, "Damage");
    status.damageText = &Label(world, statusPanel, "Damage", {106, y}, {60, 24}, "0");
    Label(world, statusPanel, "DefenseLabel", {8, y + 24}, {96, 24}, "Defense");
    status.defenseText = &Label(world, statusPanel, "Defense", {106, y + 24}, {60, 24}, "0");
}

// The three panels share the screen's centre as anchor and pivot, so their offsets give their
// middles. Vertically they cover -35 to 35, 53 to 87 and 95 to 129 and can be shown together
// without overlap. Each starts hidden until its component finds a reason to show it.
void BuildPrompts(World& world, GameObject& root) {
    GameObject& respawnPanel = Panel(world, root, "RespawnPanel", {0.5f, 0.5f}, {0, 0}, {260, 70});
    auto& respawn = root.AddComponent<UIRespawn>();
    respawn.panel = &respawnPanel;
    Label(world, respawnPanel, "RespawnLabel", {0, 4}, {260, 30}, "Respawn in", TextAlign::Center);
    respawn.timeText =
        &Label(world, respawnPanel, "RespawnTime", {0, 34}, {260, 30}, "0", TextAlign::Center);
    respawn.timeText.Get()->fontSize = 24;
    respawnPanel.SetActive(false);

    GameObject& interactionPanel =
        Panel(world, root, "InteractionPanel", {0.5f, 0.5f}, {0, 70}, {240, 34});
    auto& interaction = root.AddComponent<UIInteraction>();
    interaction.panel = &interactionPanel;
    interaction.hotkeyText =
        &Label(world, interactionPanel, "InteractionKey", {6, 2}, {40, 30}, "F", TextAlign::Center);
    interaction.hotkeyText.Get()->bold = true;
    interaction.actionText =
        &Label(world, interactionPanel, "InteractionAction", {52, 2}, {182, 30}, "");
    interactionPanel.SetActive(false);

    GameObject& progressPanel =
        Panel(world, root, "ProgressPanel", {0.5f, 0.5f}, {0, 112}, {300, 34});
    auto& progress = root.AddComponent<UIProgressBar>();
    progress.panel = &progressPanel;
    // The three parts share the 300 units of width: the action covers 6 to 96, the bar 98 to 238
    // and the percentage 242 to 296.
    progress.actionText = &Label(world, progressPanel, "ProgressAction", {6, 2}, {90, 30}, "");
    progress.slider =
        &Bar(world, progressPanel, "ProgressBar", {98, 10}, {140, 14}, {0.9f, 0.8f, 0.3f, 1});
    progress.progressText =
        &Label(world, progressPanel, "ProgressText", {242, 2}, {54, 30}, "", TextAlign::Right);
    progressPanel.SetActive(false);
}

void BuildLatency(World& world, GameObject& root) {
    GameObject& object = Child(world, "Latency", root);
    Anchored(object, {1, 0}, {-10, 10}, {120, 24});
    Text& text = object.AddComponent<Text>();
    // Right alignment keeps the end of the text at the screen's edge while the number of digits
    // changes.
    text.alignment = TextAlign::Right;
    text.wrap = false;
    auto& latency = root.AddComponent<UILatency>();
    latency.latencyText = &text;
}

void BuildVignette(World& world, GameObject& root) {
    GameObject& frame = Child(world, "Vignette", root);
    // The frame fills the root, so the strips' anchors below are shares of the whole area.
    frame.AddComponent<UiRect>().Stretch();
    auto& vignette = root.AddComponent<HealthBasedVignette>();
    // Each strip is a share of the screen's smaller side deep, stacked inwards from its edge.
    constexpr float kDepth = 0.022f;
    for (int edge = 0; edge < 4; ++edge) {
        for (int i = 0; i < kVignetteStripsPerEdge; ++i) {
            GameObject& strip = Child(world, "VignetteStrip", frame);
            UiRect& rect = strip.AddComponent<UiRect>();
            // Strip 0 covers 0 to 0.022 of the frame, strip 1 covers 0.022 to 0.044, and so on
            // inwards.
            const float from = i * kDepth, to = (i + 1) * kDepth;
            switch (edge) {
                case 0:
                    rect.anchorMin = {0, from};
                    rect.anchorMax = {1, to};
                    break;
                case 1:
                    rect.anchorMin = {0, 1 - to};
                    rect.anchorMax = {1, 1 - from};
                    break;
                case 2:
                    // The side strips begin at `to` and end at 1 - to, clear of the horizontal
                    // strips of the same index; strip 0 spans 0.022 to 0.978 vertically.
                    rect.anchorMin = {from, to};
                    rect.anchorMax = {to, 1 - to};
                    break;
                default:
                    rect.anchorMin = {1 - to, to};
                    rect.anchorMax = {1 - from, 1 - to};
                    break;
            }
            // With no extra size or offset the strip fills exactly the area between its anchors
            // and follows every change of the screen size.
            rect.sizeDelta = {0, 0};
            rect.anchoredPosition = {0, 0};
            Image& image = strip.AddComponent<Image>();
            // Alpha 0 leaves the strip invisible until its colour is changed.
            image.color = {0.8f, 0, 0, 0};
            image.raycastTarget = false;
            // Strips are stored edge by edge and, within an edge, from the outside in.
            vignette.strips.push_back(&image);
        }
    }
}

}  // namespace

void BuildHud(World& world, const HudOptions& options) {
    GameObject& canvas = world.CreateObject("HudCanvas");
    canvas.AddComponent<Canvas>().sortOrder = 5;
    canvas.AddComponent<UiRect>().Stretch();
    GameObject& root = Child(world, "Hud", canvas);
    // The root must fill the canvas, since the panels' anchors are shares of its area.
    root.AddComponent<UiRect>().Stretch();
    BuildVignette(world, root);
    BuildStats(world, root);
    BuildPrompts(world, root);
    BuildLatency(world, root);
    if (options.touchControls) BuildTouchControls(world, root);
}

}  // namespace survival
