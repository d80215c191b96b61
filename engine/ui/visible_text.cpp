/*
 * Collects the texts on show by computing the layout, walking the objects in draw order and asking
 * each one's text, field and drop-down components for what they display.
 */
#include "engine/ui/visible_text.h"

#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

std::vector<std::string> VisibleTexts(World& world) {
    std::vector<std::string> texts;
    // Without an interface system nothing is laid out here, and the walk uses the rectangles as
    // they stand.
    if (UiSystem* ui = UiSystem::Find(world)) ui->Layout();
    UiLayout::VisitInDrawOrder(world, [&](GameObject& object) {
        const UiRect* rect = object.GetComponent<UiRect>();
        // An empty clip rectangle means that no part of the element shows, for instance a list
        // entry scrolled out of view.
        if (!rect || rect->clipRect().width() <= 0 || rect->clipRect().height() <= 0) return;
        auto add = [&](const std::string& text) {
            if (!text.empty()) texts.push_back(text);
        };
        if (const auto* label = object.GetComponent<Text>(); label && label->enabled())
            add(label->shownText());
        if (const auto* field = object.GetComponent<InputField>(); field && field->enabled())
            add(field->text().empty() ? field->placeholder : field->displayText());
        if (const auto* dropdown = object.GetComponent<Dropdown>(); dropdown && dropdown->enabled())
            add(dropdown->captionText());
    });
    return texts;
}

}  // namespace survival
