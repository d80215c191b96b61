/*
 * Turns anchors, pivots and scales into pixel rectangles, working down from each root canvas, and
 * walks the same trees in drawing order. Each UiRect receives its rectangle, clip area and
 * accumulated scale, which become the frame for its children. Nested canvases are reached through
 * their root canvas.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"

namespace survival {

namespace {

struct Frame {
    ScreenRect rect;
    ScreenRect clip;
    Vec2 scale;
};

void LayoutTree(Transform& node, const Frame& parent) {
    // A node without a UiRect hands this frame on unchanged, so its children anchor to the nearest
    // rectangle above.
    Frame frame = parent;
    if (auto* r = node.gameObject().GetComponent<UiRect>()) {
        const Vec2 psize = parent.rect.size();
        const Vec2 anchorMin = parent.rect.min + r->anchorMin * psize;
        const Vec2 anchorMax = parent.rect.min + r->anchorMax * psize;
        const Vec2 scale = parent.scale * r->scale;
        // The parent's rectangle already includes the parent's scale, so the anchor span takes
        // only the element's own; sizeDelta needs both. With a parent 400 wide at scale 2, anchors
        // 0 to 1, sizeDelta -20 and own scale 1, the width is 400 - 40 = 360.
        const Vec2 size = (anchorMax - anchorMin) * r->scale + r->sizeDelta * scale;
        const Vec2 pivotPoint =
            anchorMin + (anchorMax - anchorMin) * r->pivot + r->anchoredPosition * parent.scale;
        ScreenRect rect;
        // Continuing that example with pivot 0.5 and no offset, the pivot point is 200 and the
        // span 20 to 380.
        rect.min = pivotPoint - r->pivot * size;
        rect.max = rect.min + size;
        r->SetLayout(rect, parent.clip, scale);
        frame = {rect, parent.clip, scale};
        // Narrows the clip for the children only; the element itself keeps its parent's.
        if (r->clipChildren || node.gameObject().GetComponent<ScrollRect>())
            frame.clip = parent.clip.Intersect(rect);
    }
    for (Transform* child : node.children())
        LayoutTree(*child, frame);
}

void Visit(GameObject& object, const std::function<void(GameObject&)>& visit) {
    // Skips the whole subtree. LayoutTree has no such test, so inactive elements still get
    // rectangles.
    if (!object.activeSelf() || object.isBeingDestroyed()) return;
    visit(object);
    // Copy: a visitor may reorder or add children.
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children)
        Visit(child->gameObject(), visit);
}

}  // namespace

std::vector<Canvas*> UiLayout::RootCanvases(World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        const Transform* parent = canvas->transform().parent();
        if (!parent || !parent->gameObject().GetComponentInParent<Canvas>())
            roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

void UiLayout::Compute(World& world, Vec2 screenSize) {
    const ScreenRect screen{{0, 0}, screenSize};
    for (Canvas* canvas : RootCanvases(world)) {
        Transform& root = canvas->transform();
        // A root canvas fills the screen whatever its own anchors, size or scale say.
        if (auto* r = root.gameObject().GetComponent<UiRect>())
            r->SetLayout(screen, screen, {1, 1});
        for (Transform* child : root.children())
            LayoutTree(*child, {screen, screen, {1, 1}});
    }
}

void UiLayout::VisitInDrawOrder(World& world, const std::function<void(GameObject&)>& visit) {
    for (Canvas* canvas : RootCanvases(world))
        Visit(canvas->gameObject(), visit);
}

}  // namespace survival
