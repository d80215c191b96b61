#pragma once
// Shows a tooltip box with `text` once the pointer has rested on the element for `delay`
// seconds; the box goes when the pointer leaves or the element is disabled or destroyed.

#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer_event.h"

namespace survival {

class TooltipTrigger : public Component, public IPointerEnterHandler, public IPointerExitHandler {
  public:
    /// Multi-line text of the box; changes show at once while it is visible.
    std::string text;
    float delay = 0.5f;
    /// Template of the box (it must contain a Text); empty for a plain dark box.
    std::string tooltipTemplate;
    float fontSize = 14;
    Vec2 size{240, 80};

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("delay", delay);
        v("tooltipTemplate", tooltipTemplate);
        v("fontSize", fontSize);
        v("size", size);
    }

    /// Schedules the box after `seconds`.
    void ShowTooltip(float seconds);
    /// Cancels a scheduled box and removes a shown one.
    void DestroyTooltip();
    bool IsVisible() const { return static_cast<bool>(current_); }
    /// The shown box, or nullptr.
    GameObject* current() const { return current_.Get(); }

    void OnPointerEnter(PointerEventData&) override { ShowTooltip(delay); }
    void OnPointerExit(PointerEventData&) override { DestroyTooltip(); }

  protected:
    void LateUpdate() override;
    void OnDisable() override { DestroyTooltip(); }
    void OnDestroy() override { DestroyTooltip(); }

  private:
    void CreateTooltip();
    Ref<GameObject> current_;
};

}  // namespace survival
