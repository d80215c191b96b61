/*
 * Turns JSON into checked node trees and node trees into live objects. Parsing finds unknown
 * fields, bad types and unknown components at load time, while template names are looked up only
 * when objects are built. Build creates the tree without waking it, applying an instance node's
 * settings on top of its template's, and Instantiate then calls FinishConstruction once on the
 * root. Errors start without a file name, which ObjectTemplate::Parse adds.
 */
#include "engine/core/object_template.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <typeindex>

#include "engine/core/world.h"

namespace survival {

namespace {

// Counts template references, not child levels. The outermost node is at 0, so a chain of 16
// references passes and the 17th throws.
constexpr int kMaxTemplateDepth = 16;

// A missing key leaves `out` as it was, so the defaults in TemplateNode hold. A value of the wrong
// type becomes a ContentError that names the field.
template <class T>
void ReadNodeValue(const Json& json, const char* key, const std::string& path, T& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    try {
        FieldCodec<T>::Read(*it, out);
    } catch (const FieldTypeError& e) {
        throw ContentError("", path + "." + key, e.what());
    }
}

int ReadLayer(const Json& value, const std::string& path, const LayerTable& layers) {
    if (value.is_number_integer()) {
        const int layer = value.get<int>();
        if (layer < 0 || layer >= kLayerCount)
            throw ContentError("", path, "layer must be from 0 to 31");
        return layer;
    }
    if (value.is_string()) {
        const int layer = layers.NameToLayer(value.get<std::string>());
        if (layer < 0)
            throw ContentError("", path, "unknown layer \"" + value.get<std::string>() + "\"");
        return layer;
    }
    throw ContentError("", path, "expected a layer name or number");
}

// Compares the exact dynamic type, so a component of a derived class does not count as its base.
// With several of one type, the first attached is returned.
Component* FindOfType(const GameObject& object, std::type_index type) {
    for (const auto& component : object.components())
        if (std::type_index(typeid(*component)) == type) return component.get();
    return nullptr;
}

// For a template reference, the template's root is built first at depth + 1 and this node's
// settings are then laid over that same object; otherwise a new object is made. Components and
// children follow in both cases.
GameObject& Build(World& world, const TemplateNode& node, const TemplateLibrary* library,
                  Transform* parent, int depth) {
    if (depth > kMaxTemplateDepth)
        throw ContentError("", node.templateName, "templates nest too deeply (a cycle?)");
    GameObject* object;
    if (!node.templateName.empty()) {
        const ObjectTemplate* base = library ? library->Find(node.templateName) : nullptr;
        if (!base)
            throw ContentError("", "template", "unknown template \"" + node.templateName + "\"");
        object = &Build(world, base->root(), library, parent, depth + 1);
        // The has flags keep the template's name, tag and layer unless the node gave its own. An
        // active value of true changes nothing here; only false is applied.
        if (node.hasName) object->SetName(node.name);
        if (node.hasTag) object->SetTag(node.tag);
        if (node.hasLayer) object->SetLayer(node.layer);
        if (!node.active) object->SetActive(false);
    } else {
        object = &world.CreateUnconstructedObject(node.name, parent);
        object->SetTag(node.tag);
        object->SetLayer(node.layer);
        object->SetActive(node.active);
    }
    Transform& transform = object->transform();
    // Also runs for instance nodes, so the node's placement, defaults included, replaces that of
    // the template's root.
    transform.SetLocalPosition(node.position);
    transform.SetLocalRotation(node.rotation);
    transform.SetLocalScale(node.scale);
    for (const auto& described : node.components) {
        JsonFieldReader reader(described.settings, described.path, {"type"});
        // On a template's object, a component of a type it has already changes that one's
        // settings: a scene tunes what its templates set.
        if (Component* existing =
                node.templateName.empty() ? nullptr : FindOfType(*object, described.entry->type)) {
            described.entry->read(*existing, reader);
            continue;
        }
        // A plain node always gets here, so it can hold two components of one type. Settings are
        // read before attaching, so the component is complete when the object takes it over.
        auto component = described.entry->create();
        described.entry->read(*component, reader);
        object->AddComponent(std::move(component));
    }
    // On an instance node these are added to the children its template already made. Depth is
    // passed on unchanged, since nesting plain children cannot form a cycle.
    for (const auto& child : node.children)
        Build(world, child, library, &transform, depth);
    return *object;
}

}  // namespace

std::vector<std::filesystem::path> JsonFilesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no set order; sorting gives the same load order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

Json ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw ContentError(path.string(), "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw ContentError(path.string(), "", std::string("is not valid JSON: ") + e.what());
    }
}

// Calls itself for children, extending `path` so an error shows its place. For the second
// component of the root's first child, `path` is "children[0]" and the component's place becomes
// "children[0].components[1]".
TemplateNode ObjectTemplate::ParseNode(const Json& json, const std::string& path,
                                       const ComponentRegistry& registry,
                                       const LayerTable& layers) {
    static const std::unordered_set<std::string> keys = {
        "name",     "tag",   "layer",      "active",   "position",
        "rotation", "scale", "components", "children", "template"};
    const std::string prefix = path.empty() ? "" : path + ".";
    if (!json.is_object()) throw ContentError("", path, "expected an object");
    // Checked before anything is read, so a misspelt field is an error and not a silent default.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!keys.count(it.key())) throw ContentError("", prefix + it.key(), "unknown field");

    TemplateNode node;
    const std::string here = path.empty() ? "object" : path;
    // Presence has to be recorded apart from the value, because a default name or tag looks the
    // same as one that was written out.
    node.hasName = json.contains("name");
    node.hasTag = json.contains("tag");
    ReadNodeValue(json, "name", here, node.name);
    ReadNodeValue(json, "tag", here, node.tag);
    ReadNodeValue(json, "template", here, node.templateName);
    if (json.contains("layer")) {
        node.hasLayer = true;
        node.layer = ReadLayer(json["layer"], prefix + "layer", layers);
    }
    ReadNodeValue(json, "active", here, node.active);
    ReadNodeValue(json, "position", here, node.position);
    ReadNodeValue(json, "rotation", here, node.rotation);
    ReadNodeValue(json, "scale", here, node.scale);

    if (auto it = json.find("components"); it != json.end()) {
        if (!it->is_array()) throw ContentError("", prefix + "components", "expected an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& settings = (*it)[i];
            const std::string at = prefix + "components[" + std::to_string(i) + "]";
            // The order matters: operator[] on a const Json needs the key to exist, so contains is
            // tested first.
            if (!settings.is_object() || !settings.contains("type") ||
                !settings["type"].is_string())
                throw ContentError("", at + ".type", "every component needs a \"type\"");
            const std::string type = settings["type"].get<std::string>();
            const auto* entry = registry.Find(type);
            if (!entry) throw ContentError("", at + ".type", "unknown component \"" + type + "\"");
            const std::string fieldPath = at + " (" + type + ")";
            // Check every setting now, on a throw-away instance, so that a bad file fails at
            // load time and not when the object is first made.
            auto prototype = entry->create();
            JsonFieldReader reader(settings, fieldPath, {"type"});
            entry->read(*prototype, reader);
            reader.Finish();
            // The settings are copied, so the source Json may go away. The entry is only pointed
            // to, so the registry must outlive the node.
            node.components.push_back({entry, settings, fieldPath});
        }
    }
    if (auto it = json.find("children"); it != json.end()) {
        if (!it->is_array()) throw ContentError("", prefix + "children", "expected an array");
        for (std::size_t i = 0; i < it->size(); ++i)
            node.children.push_back(ParseNode(
                (*it)[i], prefix + "children[" + std::to_string(i) + "]", registry, layers));
    }
    return node;
}

ObjectTemplate ObjectTemplate::Parse(const Json& json, const std::string& file,
                                     const ComponentRegistry& registry, const LayerTable& layers) {
    ObjectTemplate result;
    result.file_ = file;
    try {
        result.root_ = ParseNode(json, "", registry, layers);
    } catch (const ContentError& e) {
        throw e.InFile(file);
    }
    // A file "Box.json" without a name gives the template "Box". hasName stays false, so a root
    // that itself refers to a template keeps that template's name on the built object.
    if (!result.root_.hasName) result.root_.name = std::filesystem::path(file).stem().string();
    return result;
}

// Files may refer to templates that load later, since references are not resolved here. If a file
// throws, those added before it stay in the library.
void TemplateLibrary::LoadFolder(const std::filesystem::path& folder,
                                 const ComponentRegistry& registry, const LayerTable& layers) {
    for (const auto& file : JsonFilesBelow(folder))
        Add(ObjectTemplate::Parse(ReadJsonFile(file), file.string(), registry, layers));
}

void TemplateLibrary::Add(ObjectTemplate objectTemplate) {
    // A copy, because name() refers into the object that is moved into the map below.
    const std::string name = objectTemplate.name();
    if (templates_.count(name))
        throw ContentError(objectTemplate.file(), "name",
                           "template \"" + name + "\" is defined twice (also in " +
                               templates_.at(name).file() + ")");
    order_.push_back(name);
    templates_.emplace(name, std::move(objectTemplate));
}

// The map's transparent comparison allows the search without making a std::string. Adding more
// templates does not invalidate the returned pointer.
const ObjectTemplate* TemplateLibrary::Find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

GameObject& Instantiate(World& world, const TemplateNode& node, const TemplateLibrary* library,
                        Transform* parent) {
    GameObject& root = Build(world, node, library, parent, 0);
    // Comes last, once the whole tree stands, so that no Awake sees a half-built one.
    world.FinishConstruction(root);
    return root;
}

GameObject& Instantiate(World& world, const ObjectTemplate& objectTemplate,
                        const TemplateLibrary* library, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    GameObject& root = Build(world, objectTemplate.root(), library, parent, 0);
    // Replaces the position and rotation that Build took from the root node, while its scale
    // stays. This is done before construction finishes, so Awake sees the final place.
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    world.FinishConstruction(root);
    return root;
}

}  // namespace survival
