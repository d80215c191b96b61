/*
 * Checks item definitions after loading and fills in their tooltip text. OnValidate repairs values
 * that contradict each other within one definition, while ResolveReferences looks up names in the
 * other definitions and the template library, so it can only run once those are loaded. A bad name
 * ends in a ContentError that carries the field but an empty file name, for the caller to
 * complete.
 */
#include "game/items/scriptable_item.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "game/items/item_definitions.h"
#include "game/items/structure_item.h"
#include "game/items/weapon_item.h"

namespace survival {

namespace tooltip {

void Replace(std::string& text, std::string_view placeholder, std::string_view value) {
    // An empty placeholder matches at every position, so the loop below would never end.
    if (placeholder.empty()) return;
    // The search goes on behind the inserted value, so a value that itself contains the
    // placeholder is not expanded again.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

std::string Number(float value) {
    // to_chars writes no terminating zero, so the string is built from the buffer up to
    // result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace tooltip

std::string ScriptableItem::ToolTip() const {
    // The replacements work on a copy; the shared definition keeps its placeholders for the next
    // call.
    std::string text = toolTip;
    tooltip::Replace(text, "{NAME}", name());
    tooltip::Replace(text, "{DESTROYABLE}", destroyable ? "Yes" : "No");
    return text;
}

void ScriptableItem::OnValidate() {
    // A maxStack of 10 with the default maxDurability of 1000 ends up with durability 0 and a
    // warning.
    if (maxStack >= 2 && maxDurability != 0) {
        maxDurability = 0;
        log::Warning(name() +
                     " maxDurability was reset to 0 because it's not stackable. Set maxStack to 1 "
                     "if you want to use durability.");
    }
}

namespace {
void CheckTemplate(const TemplateLibrary* templates, const std::string& name, const char* field) {
    // An empty name means no template and passes. Without a template library no name can be
    // checked, so all of them pass.
    if (templates && !name.empty() && !templates->Find(name))
        throw ContentError("", field, "unknown template \"" + name + "\"");
}
}  // namespace

void ScriptableItem::ResolveReferences(const ItemDefinitions&, const TemplateLibrary* templates) {
    CheckTemplate(templates, drop, "drop");
    CheckTemplate(templates, modelTemplate, "modelTemplate");
}

const ScriptableItem* ScriptableItemAndAmount::Find(const ItemDefinitions& definitions) const {
    return item.empty() ? nullptr : definitions.Find(item);
}

// --- kinds -----------------------------------------------------------------------------------

void RangedWeaponItem::ResolveReferences(const ItemDefinitions& definitions,
                                         const TemplateLibrary* templates) {
    WeaponItem::ResolveReferences(definitions, templates);
    CheckTemplate(templates, decalTemplate, "decalTemplate");
    // Cleared first, so that resolving again cannot leave an old pointer behind. Null is also what
    // the ranged weapons read as needing no ammunition.
    requiredAmmo = nullptr;
    if (requiredAmmoName.empty()) return;
    requiredAmmo = definitions.FindAs<AmmoItem>(requiredAmmoName);
    if (!requiredAmmo)
        throw ContentError("", "requiredAmmo", "no AmmoItem named \"" + requiredAmmoName + "\"");
}

void RangedProjectileWeaponItem::ResolveReferences(const ItemDefinitions& definitions,
                                                   const TemplateLibrary* templates) {
    RangedWeaponItem::ResolveReferences(definitions, templates);
    // An empty projectile name passes here; Launch warns about it when the weapon is fired.
    CheckTemplate(templates, projectile, "projectile");
}

void StructureItem::OnValidate() {
    UsableItem::OnValidate();
    // The restored entry has no offset and no rotation.
    if (availableRotations.empty()) availableRotations.push_back(CustomRotation{});
}

void StructureItem::ResolveReferences(const ItemDefinitions& definitions,
                                      const TemplateLibrary* templates) {
    UsableItem::ResolveReferences(definitions, templates);
    // The one template name that may not be empty, and this is checked even without a template
    // library.
    if (structureTemplate.empty())
        throw ContentError("", "structureTemplate", "a structure item needs a template");
    CheckTemplate(templates, structureTemplate, "structureTemplate");
}

}  // namespace survival
