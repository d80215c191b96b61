/*
 * Turns JSON files into item definitions and indexes them by the stable hash of their names.
 * LoadFolder parses each file into an object of the kind it names; Build then rejects clashing
 * names or hashes, fills the index and lets the definitions resolve references to each other. The
 * loader runs both steps and stores the result in Content, where ItemDefinitionsOf finds it for a
 * world. Malformed content is reported by throwing ContentError, whereas clashes are logged and
 * yield no registry.
 */
#include "game/items/item_definitions.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/stable_hash.h"
#include "game/common/extensions.h"
#include "game/items/ammo_item.h"
#include "game/items/equipment_item.h"
#include "game/items/item.h"
#include "game/items/potion_item.h"
#include "game/items/structure_item.h"
#include "game/items/weapon_item.h"

namespace survival {

namespace {

// Creation and reading for one concrete kind, with the type erased so that all kinds fit in one
// map.
struct Kind {
    std::function<std::shared_ptr<ScriptableItem>()> make;
    std::function<void(ScriptableItem&, JsonFieldReader&)> read;
};

template <class T>
Kind KindOf() {
    return {[] { return std::make_shared<T>(); },
            [](ScriptableItem& item, JsonFieldReader& reader) {
                // The downcast is valid because ParseDefinition passes this reader the object made
                // by the same Kind entry, which is therefore a T.
                static_cast<T&>(item).Fields(reader);
            }};
}

// The kinds a definition file may name; the abstract ones are absent.
const std::map<std::string, Kind, std::less<>>& Kinds() {
    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"ScriptableItem", KindOf<ScriptableItem>()},
        {"AmmoItem", KindOf<AmmoItem>()},
        {"PotionItem", KindOf<PotionItem>()},
        {"EquipmentItem", KindOf<EquipmentItem>()},
        {"StructureItem", KindOf<StructureItem>()},
        {"MeleeWeaponItem", KindOf<MeleeWeaponItem>()},
        {"RangedRaycastWeaponItem", KindOf<RangedRaycastWeaponItem>()},
        {"RangedProjectileWeaponItem", KindOf<RangedProjectileWeaponItem>()},
    };
    return kinds;
}

// Picks the kind, creates the object, names it after the file, reads its fields and validates it
// last, once the values are in place. A file without "type" becomes a plain ScriptableItem.
std::shared_ptr<ScriptableItem> ParseDefinition(const Json& json,
                                                const std::filesystem::path& file) {
    const std::string path = file.string();
    if (!json.is_object()) throw ContentError(path, "", "expected an object");
    std::string type = "ScriptableItem";
    if (auto it = json.find("type"); it != json.end()) {
        if (!it->is_string()) throw ContentError(path, "type", "expected a kind name");
        type = it->get<std::string>();
    }
    const auto kind = Kinds().find(type);
    if (kind == Kinds().end())
        throw ContentError(path, "type", "unknown item kind \"" + type + "\"");
    auto definition = kind->second.make();
    definition->assetName = file.stem().string();
    definition->assetFile = path;
    try {
        JsonFieldReader reader(json, "", {"type"});
        kind->second.read(*definition, reader);
        reader.Finish();
    } catch (const ContentError& e) {
        std::string field = e.field();
        // Drops the leading dot of a field path, so ".maxStack" is reported as "maxStack". The
        // rethrow adds the file path, which the reader was not given.
        if (!field.empty() && field.front() == '.') field.erase(0, 1);
        throw ContentError(path, field, e.message());
    }
    definition->OnValidate();
    return definition;
}

// A static object, so the reference handed out by ItemDefinitionsOf stays valid after the call.
const ItemDefinitions& EmptyDefinitions() {
    static const ItemDefinitions empty;
    return empty;
}

}  // namespace

std::vector<std::shared_ptr<ScriptableItem>> ItemDefinitions::LoadFolder(
    const std::filesystem::path& folder) {
    std::vector<std::shared_ptr<ScriptableItem>> definitions;
    for (const auto& file : JsonFilesBelow(folder))
        definitions.push_back(ParseDefinition(ReadJsonFile(file), file));
    return definitions;
}

std::shared_ptr<const ItemDefinitions> ItemDefinitions::Build(
    std::vector<std::shared_ptr<ScriptableItem>> definitions, const TemplateLibrary* templates) {
    // Must come first: the steps below dereference each pointer.
    std::erase(definitions, nullptr);
    const auto duplicates = Extensions::FindDuplicates(
        definitions, [](const std::shared_ptr<ScriptableItem>& d) { return d->name(); });
    for (const std::string& name : duplicates)
        log::Error("Resources folder contains multiple ScriptableItems with the name " + name +
                   ". If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then "
                   "rename them to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.");
    // Tested after the loop so that one run logs all the repeated names.
    if (!duplicates.empty()) return nullptr;

    auto registry = std::make_shared<ItemDefinitions>();
    for (const auto& definition : definitions) {
        const int32_t hash = GetStableHashCode(definition->name());
        // emplace leaves an existing entry in place, so on a clash it->second is the earlier
        // definition and both names can be logged.
        auto [it, added] = registry->byHash_.emplace(hash, definition.get());
        if (!added) {
            // Items carry only the hash, so such a pair could never be told apart.
            log::Error("ScriptableItems " + it->second->name() + " and " + definition->name() +
                       " have the same hash " + std::to_string(hash) + "; rename one of them.");
            return nullptr;
        }
        registry->order_.push_back(definition.get());
    }
    // A second pass, because a definition may refer to one that comes later in the list; by now
    // the index holds them all.
    for (const auto& definition : definitions) {
        try {
            definition->ResolveReferences(*registry, templates);
        } catch (const ContentError& e) {
            throw ContentError(definition->assetFile, e.field(), e.message());
        }
    }
    // Moving the vector does not move the definitions themselves, so the raw pointers in order_
    // and byHash_ stay valid for as long as the registry owns them.
    registry->owned_ = std::move(definitions);
    return registry;
}

const ScriptableItem* ItemDefinitions::Find(int32_t hash) const {
    auto it = byHash_.find(hash);
    return it == byHash_.end() ? nullptr : it->second;
}

// The name is compared after the hash lookup because an unregistered name can share its hash with
// a registered one.
const ScriptableItem* ItemDefinitions::Find(std::string_view name) const {
    const ScriptableItem* found = Find(GetStableHashCode(name));
    return found && found->name() == name ? found : nullptr;
}

const ScriptableItem& ItemDefinitions::Get(int32_t hash) const {
    if (const ScriptableItem* found = Find(hash)) return *found;
    throw MissingItemDefinition(hash);
}

// A null result from Build becomes an empty registry; a ContentError from loading or resolving
// passes through to the caller.
Content::Loader ItemDefinitionsLoader() {
    return [](Content& content) {
        auto built = ItemDefinitions::Build(ItemDefinitions::LoadFolder(content.root() / "items"),
                                            &content.templates());
        content.Set<ItemDefinitions>(built ? built : std::make_shared<const ItemDefinitions>());
    };
}

// Falls back to the shared empty registry both when the world has no content and when its content
// holds no definitions.
const ItemDefinitions& ItemDefinitionsOf(const World& world) {
    const Content* content = world.content();
    const ItemDefinitions* found = content ? content->Find<ItemDefinitions>() : nullptr;
    return found ? *found : EmptyDefinitions();
}

}  // namespace survival
