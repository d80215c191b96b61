#pragma once
// Shows an item's model at a place on the character (a worn item's body location, the hand):
// the location's first child is the model, named after its template, and is only rebuilt
// when the definition's template changes.

namespace survival {

class GameObject;
class ScriptableItem;
class Transform;
class World;

/// Puts `item`'s model under `location` (nothing for nullptr or an item without a model) and
/// returns it; the model that was there goes.
GameObject* ShowItemModel(World& world, Transform& location, const ScriptableItem* item);
/// Takes the model off `location`, if it has one.
void ClearItemModel(World& world, Transform& location);

}  // namespace survival
