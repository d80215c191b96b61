#pragma once
// An item definition: read-only content shared by every world of the process. A plain
// ScriptableItem is a material without behaviour; the kinds in the other headers add fields.
// Definitions are loaded from content/items/ (see item_definitions.h) and found by the stable
// hash of their name.

#include <string>

#include "engine/core/fields.h"
#include "game/common/data_asset_non_alloc.h"

namespace survival {

class ItemDefinitions;
class TemplateLibrary;

class ScriptableItem : public DataAssetNonAlloc {
  public:
    /// Most items one slot may hold.
    int maxStack = 1;
    /// Durability of a new copy; 0 means the item does not wear.
    int maxDurability = 1000;
    /// Shown in the tooltip only.
    bool destroyable = false;
    /// Tooltip template with placeholders such as {NAME} and {AMOUNT}.
    std::string toolTip;
    /// Icon drawn in slot windows (sprite name, empty for none).
    std::string image;
    /// Item-drop template spawned when a copy is dropped (empty for none).
    std::string drop;
    /// Template of the model shown in the hand or on the body (empty for none).
    std::string modelTemplate;
    /// The file the definition was loaded from (for error messages).
    std::string assetFile;

    template <class V>
    void Fields(V& v) {
        v("maxStack", maxStack);
        v("maxDurability", maxDurability);
        v("destroyable", destroyable);
        v("toolTip", toolTip);
        v("image", image);
        v("drop", drop);
        v("modelTemplate", modelTemplate);
    }

    /// The tooltip with this level's placeholders filled in; kinds add their own.
    virtual std::string ToolTip() const;
    /// Definition check after loading: a stackable item never wears (reset and warned).
    virtual void OnValidate();
    /// Resolves references to other definitions and checks template names once every
    /// definition is loaded; throws ContentError (without file) for a bad reference.
    virtual void ResolveReferences(const ItemDefinitions& definitions,
                                   const TemplateLibrary* templates);
};

/// A definition with a count: starting contents and recipe ingredients. In content:
/// { "item": "Apple", "amount": 3 }.
struct ScriptableItemAndAmount {
    /// Definition name; empty for none.
    std::string item;
    int amount = 1;

    template <class V>
    void Fields(V& v) {
        v("item", item);
        v("amount", amount);
    }
    /// The named definition, or nullptr for none or an unknown name.
    const ScriptableItem* Find(const ItemDefinitions& definitions) const;
};

template <>
struct FieldCodec<ScriptableItemAndAmount> : RecordFieldCodec<ScriptableItemAndAmount> {};

namespace tooltip {
/// Replaces every occurrence of `placeholder` in `text`.
void Replace(std::string& text, std::string_view placeholder, std::string_view value);
/// A float in the general number format: 1.5, 20, 0.25.
std::string Number(float value);
}  // namespace tooltip

}  // namespace survival
