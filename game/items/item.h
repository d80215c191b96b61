#pragma once
// One copy of an item: which definition it is (by the stable hash of the definition's name)
// and the two pieces of per-copy state, loaded ammunition and durability.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace survival {

class ScriptableItem;
class ItemDefinitions;

/// The one thrown failure of the item model: an item names a definition the registry lacks.
class MissingItemDefinition : public std::out_of_range {
  public:
    explicit MissingItemDefinition(int32_t hash);
    int32_t hash() const { return hash_; }

  private:
    int32_t hash_;
};

struct Item {
    /// Stable hash of the definition's name.
    int32_t hash = 0;
    /// Shots loaded in this copy (ranged weapons); 0 for everything else.
    int32_t ammo = 0;
    /// Wear left in this copy; meaningful only when the definition's maxDurability is above 0.
    int32_t durability = 0;

    Item() = default;
    /// A new copy: full durability, nothing loaded.
    explicit Item(const ScriptableItem& data);

    /// All three fields: copies with different wear or load never stack.
    bool operator==(const Item&) const = default;

    /// The definition; throws MissingItemDefinition when the registry lacks it.
    const ScriptableItem& data(const ItemDefinitions& definitions) const;
    const std::string& name(const ItemDefinitions& definitions) const;
    int maxStack(const ItemDefinitions& definitions) const;
    int maxDurability(const ItemDefinitions& definitions) const;
    bool destroyable(const ItemDefinitions& definitions) const;
    const std::string& image(const ItemDefinitions& definitions) const;

    /// durability / maxDurability, or 0 when either is 0.
    float DurabilityPercent(const ItemDefinitions& definitions) const;
    /// False for a broken copy: it wears (maxDurability > 0) and has no durability left.
    bool CheckDurability(const ItemDefinitions& definitions) const;
    /// The definition's tooltip with {AMMO} and (for wearing items) {DURABILITY} filled in.
    std::string ToolTip(const ItemDefinitions& definitions) const;
};

}  // namespace survival
