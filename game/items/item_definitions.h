#pragma once
// The registry of item definitions, keyed by the stable hash of their names. Built once from
// content/items/ (one JSON file per definition, its name the file name without folder or
// extension) and kept in the process's Content:
//
//   content/items/potions/HealthPotion.json
//   { "type": "PotionItem", "maxStack": 5, "maxDurability": 0, "usageHealth": 30,
//     "toolTip": "{NAME}\nRestores {USAGEHEALTH} health." }
//
//   auto content = Content::Load(folder, components, {ItemDefinitionsLoader()});
//   const ItemDefinitions& items = ItemDefinitionsOf(world);
//   Item potion(*items.Find("HealthPotion"));

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/content.h"
#include "game/items/scriptable_item.h"

namespace survival {

class World;

class ItemDefinitions {
  public:
    /// An empty registry: every lookup fails.
    ItemDefinitions() = default;

    /// Reads every *.json below `folder` (sub-folders included) in path order; throws
    /// ContentError naming the file and field for a malformed definition or unknown type.
    static std::vector<std::shared_ptr<ScriptableItem>> LoadFolder(
        const std::filesystem::path& folder);
    /// The registry of `definitions`, or nullptr when names repeat (one error per repeated
    /// name) or two names share a hash (logged). References between definitions and to
    /// `templates` are resolved and checked (ContentError naming the definition's file).
    static std::shared_ptr<const ItemDefinitions> Build(
        std::vector<std::shared_ptr<ScriptableItem>> definitions,
        const TemplateLibrary* templates = nullptr);

    /// The definition with this hash, or nullptr.
    const ScriptableItem* Find(int32_t hash) const;
    /// The definition with this name, or nullptr.
    const ScriptableItem* Find(std::string_view name) const;
    /// The definition with this hash; throws MissingItemDefinition.
    const ScriptableItem& Get(int32_t hash) const;
    /// The definition as kind T, or nullptr when missing or of another kind.
    template <class T>
    const T* FindAs(std::string_view name) const {
        return dynamic_cast<const T*>(Find(name));
    }

    /// Every definition in load order.
    const std::vector<const ScriptableItem*>& all() const { return order_; }
    std::size_t size() const { return order_.size(); }

  private:
    std::vector<std::shared_ptr<ScriptableItem>> owned_;
    std::vector<const ScriptableItem*> order_;
    std::unordered_map<int32_t, const ScriptableItem*> byHash_;
};

/// The loader for Content::Load that builds the registry from <content>/items. When the
/// definitions repeat names the content gets an empty registry (the errors are logged) so
/// that every item lookup fails until the content is fixed.
Content::Loader ItemDefinitionsLoader();

/// The item definitions of a world's content; an empty registry when none was loaded.
const ItemDefinitions& ItemDefinitionsOf(const World& world);

}  // namespace survival
