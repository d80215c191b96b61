#pragma once
// Read-only content shared by every world of the process: component types, object templates,
// scenes, layer names and the typed definition registries that the game adds (items, recipes).
// Loaded once from the content folder; a bad file is a ContentError naming file and field.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/layers.h"
#include "engine/core/object_template.h"
#include "engine/core/type_key.h"

namespace survival {

/// `file` below `root`, or std::nullopt when the name is absolute or climbs out with "..".
std::optional<std::filesystem::path> FileInside(const std::filesystem::path& root,
                                                const std::string& file);

/// One scene file: its name and the objects it places.
struct SceneDescription {
    std::string name;
    std::string file;
    std::vector<TemplateNode> objects;
};

class Content {
  public:
    /// Runs after templates and scenes are loaded, to add a typed registry (or to check).
    using Loader = std::function<void(Content&)>;

    /// Loads `root`: layers.json, templates/, scenes/ (with scenes/build.json for the order of
    /// build indices), then every loader in order.
    static std::shared_ptr<const Content> Load(const std::filesystem::path& root,
                                               ComponentRegistry components,
                                               const std::vector<Loader>& loaders = {});

    Content() = default;
    explicit Content(ComponentRegistry components) : components_(std::move(components)) {}

    const std::filesystem::path& root() const { return root_; }
    const ComponentRegistry& components() const { return components_; }
    const LayerTable& layers() const { return layers_; }
    const TemplateLibrary& templates() const { return templates_; }
    TemplateLibrary& templates() { return templates_; }

    const SceneDescription* FindScene(std::string_view name) const;
    /// The scene at a build index, or nullptr.
    const SceneDescription* SceneAt(int buildIndex) const;
    int BuildIndexOf(std::string_view name) const;
    void AddScene(SceneDescription scene);

    /// A typed registry added by a loader; nullptr when none was added.
    template <class T>
    const T* Find() const {
        auto it = registries_.find(detail::TypeKey<T>());
        return it == registries_.end() ? nullptr : static_cast<const T*>(it->second.get());
    }
    template <class T>
    const T& Get() const {
        const T* found = Find<T>();
        if (!found)
            throw std::logic_error(std::string("content registry missing: ") + typeid(T).name());
        return *found;
    }
    template <class T>
    void Set(std::shared_ptr<const T> registry) {
        registries_[detail::TypeKey<T>()] = std::move(registry);
    }

  private:
    void LoadLayers(const std::filesystem::path& file);
    void LoadScenes(const std::filesystem::path& folder);
    void CheckTemplateReferences() const;

    std::filesystem::path root_;
    ComponentRegistry components_;
    LayerTable layers_;
    TemplateLibrary templates_;
    std::vector<SceneDescription> scenes_;  // in build order
    std::unordered_map<const void*, std::shared_ptr<const void>> registries_;
};

}  // namespace survival
