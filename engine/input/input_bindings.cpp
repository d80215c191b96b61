/*
 * Stores axes, buttons and named keys in three lists that are searched by name, and builds the
 * default table. Defaults goes through the same setters as later changes, so a rebinding replaces
 * the default of that name. Lookups scan linearly, compare names exactly and report a miss as
 * null, or as KeyCode::None for keys.
 */
#include "engine/input/input_bindings.h"

#include <algorithm>

namespace survival {

namespace {
// Keeps names unique within a list: a match is overwritten where it stands, so the list order
// survives rebinding.
template <class T>
void Upsert(std::vector<T>& list, T item) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const T& t) { return t.name == item.name; });
    if (it == list.end())
        list.push_back(std::move(item));
    else
        *it = std::move(item);
}
// The result points into the vector, so adding a new name later may reallocate the list and leave
// it dangling.
template <class T>
const T* FindByName(const std::vector<T>& list, std::string_view name) {
    for (const auto& item : list)
        if (item.name == name) return &item;
    return nullptr;
}
}  // namespace

InputBindings InputBindings::Defaults() {
    InputBindings b;
    using K = KeyCode;
    // The keys follow the field order positive, negative, altPositive, altNegative, so D and
    // RightArrow push towards +1.
    b.SetAxis({"Horizontal", AxisSource::Keys, K::D, K::A, K::RightArrow, K::LeftArrow});
    b.SetAxis({"Vertical", AxisSource::Keys, K::W, K::S, K::UpArrow, K::DownArrow});
    b.SetAxis({"Horizontal2", AxisSource::Keys, K::E, K::Q});
    AxisBinding mouseX{"Mouse X", AxisSource::MouseX};
    mouseX.sensitivity = 0.1f;
    b.SetAxis(mouseX);
    AxisBinding mouseY{"Mouse Y", AxisSource::MouseY};
    mouseY.sensitivity = 0.1f;
    b.SetAxis(mouseY);
    AxisBinding scroll{"Mouse ScrollWheel", AxisSource::MouseScroll};
    scroll.sensitivity = 0.1f;
    b.SetAxis(scroll);

    b.SetButton({"Jump", {K::Space}});
    b.SetButton({"Primary", {K::Mouse0}});
    b.SetButton({"Secondary", {K::Mouse1}});
    b.SetButton({"Submit", {K::Return, K::Space}});
    b.SetButton({"Cancel", {K::Escape}});

    b.SetKey("Interact", K::F);
    b.SetKey("MainPanel", K::Tab);
    b.SetKey("Reload", K::R);
    // Sharing R with "Reload" is allowed, since only names must be unique.
    b.SetKey("RotateStructure", K::R);
    b.SetKey("Run", K::LeftShift);
    b.SetKey("Crouch", K::C);
    b.SetKey("Crawl", K::V);
    b.SetKey("FreeLook", K::LeftAlt);
    b.SetKey("Chat", K::Return);
    // The remainder puts 0 last: i = 1 gives Alpha1, i = 10 gives Alpha0. This needs Alpha0 to
    // Alpha9 to stay consecutive in the enum.
    for (int i = 1; i <= 10; ++i)
        b.SetKey("Hotbar" + std::to_string(i),
                 static_cast<K>(static_cast<int>(K::Alpha0) + i % 10));
    return b;
}

const AxisBinding* InputBindings::FindAxis(std::string_view name) const {
    return FindByName(axes_, name);
}
const ButtonBinding* InputBindings::FindButton(std::string_view name) const {
    return FindByName(buttons_, name);
}
KeyCode InputBindings::Key(std::string_view name) const {
    const NamedKey* key = FindByName(keys_, name);
    return key ? key->key : KeyCode::None;
}
void InputBindings::SetAxis(AxisBinding axis) {
    Upsert(axes_, std::move(axis));
}
void InputBindings::SetButton(ButtonBinding button) {
    Upsert(buttons_, std::move(button));
}
void InputBindings::SetKey(std::string name, KeyCode key) {
    Upsert(keys_, NamedKey{std::move(name), key});
}

}  // namespace survival
