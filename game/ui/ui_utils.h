#pragma once
// Helpers every window uses: keeping a list's entries in step with its data, and asking
// whether a text field has the keyboard.

#include <functional>

#include "engine/core/object_template.h"

namespace survival {

class GameObject;
class Transform;
class World;

class UIUtils {
  public:
    UIUtils() = delete;

    /// Makes one new entry under the given parent (a layout's entry template).
    using EntryFactory = std::function<GameObject&(Transform& parent)>;

    /// Makes `parent` have exactly `amount` children: creates the missing ones, then destroys
    /// every child from index `amount` on, the last first (at the end of the frame).
    static void BalanceTemplates(const EntryFactory& entryTemplate, int amount, Transform& parent);
    static void BalanceTemplates(const ObjectTemplate& entryTemplate, int amount,
                                 Transform& parent);
    /// Whether a text field of `world`'s interface has input focus (game keys wait meanwhile).
    static bool AnyInputActive(World& world);
    /// Clears the selected element unless a pointer button is held.
    static void DeselectCarefully(World& world);
};

}  // namespace survival
