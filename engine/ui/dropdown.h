#pragma once
// A drop-down: shows its selected option; a click opens the option list on top of the
// interface, and a click on an option selects it.

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace survival {

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    std::vector<std::string> options;
    float fontSize = 16;
    /// Height of one entry of the open list.
    float itemHeight = 24;
    Vec4 textColor{0.1f, 0.1f, 0.1f, 1};
    Vec4 backgroundColor{1, 1, 1, 1};
    Event<int> onValueChanged;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("options", options);
        v("value", value_);
        v("fontSize", fontSize);
        v("itemHeight", itemHeight);
        v("textColor", textColor);
        v("backgroundColor", backgroundColor);
    }

    /// The selected index; may lie outside the options (then the caption is empty).
    int value() const { return value_; }
    /// Selects an index, raising onValueChanged when it changes.
    void SetValue(int value);
    /// The text of the selected option, empty when the index is out of range.
    std::string captionText() const;
    bool expanded() const { return static_cast<bool>(list_); }
    /// The open list's object, or nullptr.
    GameObject* list() const { return list_.Get(); }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect(GameObject* next) override;

  protected:
    void OnDisable() override;
    void OnDestroy() override { Hide(); }

  private:
    int value_ = 0;
    Ref<GameObject> list_;
};

}  // namespace survival
