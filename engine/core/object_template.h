#pragma once
// Object templates: JSON descriptions of object trees with components and their settings
// (player classes, monsters, drops, structures, scene objects).
//
//   { "name": "Box", "tag": "Structure", "layer": 0, "position": [0, 1, 0],
//     "rotation": [0, 90, 0], "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ],
//     "children": [ ... ] }
// A node may instead refer to a whole template by name: { "template": "Furnace", "position": ... }.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace survival {

class World;
class GameObject;
class Transform;
class TemplateLibrary;

struct TemplateNode {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation = quat::identity;
    Vec3 scale{1, 1, 1};
    /// Non-empty: this node is an instance of the named template (its own settings override).
    std::string templateName;
    bool hasName = false, hasTag = false, hasLayer = false;
    struct ComponentSpec {
        const ComponentRegistry::Entry* entry;
        Json settings;
        std::string path;  // where the settings stand in the file
    };
    std::vector<ComponentSpec> components;
    std::vector<TemplateNode> children;
};

class ObjectTemplate {
  public:
    /// Parses and checks a template; throws ContentError naming `file` and the field.
    static ObjectTemplate Parse(const Json& json, const std::string& file,
                                const ComponentRegistry& registry, const LayerTable& layers);
    /// Parses one node (also used for scene objects); `path` is its place in the file.
    static TemplateNode ParseNode(const Json& json, const std::string& path,
                                  const ComponentRegistry& registry, const LayerTable& layers);

    const std::string& name() const { return root_.name; }
    const std::string& file() const { return file_; }
    const TemplateNode& root() const { return root_; }

  private:
    std::string file_;
    TemplateNode root_;
};

/// Every template of the content folder, by name.
class TemplateLibrary {
  public:
    /// Loads every *.json below `folder`; the template's name is its "name" or the file stem.
    void LoadFolder(const std::filesystem::path& folder, const ComponentRegistry& registry,
                    const LayerTable& layers);
    void Add(ObjectTemplate objectTemplate);
    const ObjectTemplate* Find(std::string_view name) const;
    /// Names in registration (load) order.
    const std::vector<std::string>& names() const { return order_; }

  private:
    std::map<std::string, ObjectTemplate, std::less<>> templates_;
    std::vector<std::string> order_;
};

/// Creates the objects of a node tree in `world`, every setting in place before any Awake.
/// Template references resolve through `library` (an unknown name is a ContentError).
GameObject& Instantiate(World& world, const TemplateNode& node, const TemplateLibrary* library,
                        Transform* parent = nullptr);
GameObject& Instantiate(World& world, const ObjectTemplate& objectTemplate,
                        const TemplateLibrary* library, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

/// Reads a JSON file; throws ContentError naming the file when it is missing or malformed.
Json ReadJsonFile(const std::filesystem::path& path);
/// Every *.json file below `folder` (sub-folders included) in path order; none when the
/// folder does not exist.
std::vector<std::filesystem::path> JsonFilesBelow(const std::filesystem::path& folder);

}  // namespace survival
