#pragma once
// Where an interface element sits: a rectangle anchored to its parent's rectangle, in screen
// pixels (origin top left, y down). Sibling order is the object's child order: later siblings
// are drawn on top and win the hit test.

#include "engine/core/component.h"
#include "engine/ui/screen_rect.h"

namespace survival {

class UiRect : public Component {
  public:
    /// Corners of the anchor box as fractions of the parent's rectangle; (0, 0) is top left.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle that sits at the anchor position, as a fraction of its size.
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchor position, in pixels.
    Vec2 anchoredPosition{0, 0};
    /// Size added to the anchor box; with both anchors equal it is the size.
    Vec2 sizeDelta{100, 100};
    /// Scales this rectangle and its children about the pivot (tweens animate it).
    Vec2 scale{1, 1};
    /// Children are clipped to this rectangle, for drawing and hit tests (scroll views).
    bool clipChildren = false;

    template <class V>
    void Fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
        v("scale", scale);
        v("clipChildren", clipChildren);
    }

    /// Stretches over the whole parent rectangle with `inset` pixels of margin.
    void Stretch(float inset = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        pivot = {0.5f, 0.5f};
        anchoredPosition = {0, 0};
        sizeDelta = {-2 * inset, -2 * inset};
    }
    /// Places a fixed-size rectangle with its top left corner at `position` of the parent.
    void Place(Vec2 position, Vec2 size) {
        anchorMin = anchorMax = pivot = {0, 0};
        anchoredPosition = position;
        sizeDelta = size;
    }

    /// The rectangle on screen after the last layout.
    const ScreenRect& rect() const { return rect_; }
    /// What the element is clipped to (the screen, or the nearest clipping parent).
    const ScreenRect& clipRect() const { return clip_; }
    /// The accumulated scale of the parents and this element.
    Vec2 worldScale() const { return worldScale_; }

    /// Written by the layout.
    void SetLayout(const ScreenRect& rect, const ScreenRect& clip, Vec2 worldScale) {
        rect_ = rect;
        clip_ = clip;
        worldScale_ = worldScale;
    }

  private:
    ScreenRect rect_;
    ScreenRect clip_;
    Vec2 worldScale_{1, 1};
};

}  // namespace survival
