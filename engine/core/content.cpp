/*
 * Builds the shared content from a folder and answers scene lookups by name or build index. Load
 * runs the steps in a fixed order: layer names first, because parsing templates and scenes takes
 * the layer table, then the reference check, then the loaders, which see everything before them.
 * Problems found here are thrown as ContentError, so a failed load returns no content.
 */
#include "engine/core/content.h"

#include <algorithm>

namespace survival {

std::optional<std::filesystem::path> FileInside(const std::filesystem::path& root,
                                                const std::string& file) {
    const std::filesystem::path relative(file);
    // On Windows a name such as "C:a.json" is not absolute but has a root name, and joining it
    // would discard root. An empty name would yield root itself.
    if (file.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    // Whole path parts are compared, so "a..b" passes while "a/../b" is refused even though it
    // would end up below root.
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    return root / relative;
}

std::shared_ptr<const Content> Content::Load(const std::filesystem::path& root,
                                             ComponentRegistry components,
                                             const std::vector<Loader>& loaders) {
    auto content = std::make_shared<Content>(std::move(components));
    content->root_ = root;
    if (!std::filesystem::is_directory(root))
        throw ContentError(root.string(), "", "content folder not found");
    content->LoadLayers(root / "layers.json");
    content->templates_.LoadFolder(root / "templates", content->components_, content->layers_);
    content->LoadScenes(root / "scenes");
    // Runs once all templates and scenes are loaded, so files may name templates that are read
    // after them.
    content->CheckTemplateReferences();
    for (const auto& loader : loaders)
        loader(*content);
    return content;
}

void Content::LoadLayers(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return;
    const Json json = ReadJsonFile(file);
    if (!json.is_object())
        throw ContentError(file.string(), "", "expected an object of layer names");
    for (auto it = json.begin(); it != json.end(); ++it) {
        // A key that is not a number makes stoi throw and leaves -1, so it fails the same range
        // check as "32" does.
        int layer = -1;
        try {
            layer = std::stoi(it.key());
        } catch (...) {
        }
        if (layer < 0 || layer >= kLayerCount || !it.value().is_string())
            throw ContentError(file.string(), it.key(),
                               "expected a layer number from 0 to 31 with a name");
        layers_.SetName(layer, it.value().get<std::string>());
    }
}

void Content::LoadScenes(const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder)) return;
    std::vector<std::string> order;
    const auto buildFile = folder / "build.json";
    if (std::filesystem::exists(buildFile)) {
        const Json build = ReadJsonFile(buildFile);
        // The contains test must come before the indexing: on a const Json, operator[] requires
        // the key to exist.
        if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array())
            throw ContentError(buildFile.string(), "scenes", "expected a list of scene names");
        for (const auto& name : build["scenes"]) {
            if (!name.is_string())
                throw ContentError(buildFile.string(), "scenes", "expected names");
            order.push_back(name.get<std::string>());
        }
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            entry.path().filename() != "build.json")
            files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps the build indices of unlisted
    // scenes the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<SceneDescription> loaded;
    for (const auto& file : files) {
        const Json json = ReadJsonFile(file);
        SceneDescription scene;
        scene.file = file.string();
        scene.name = file.stem().string();
        // Errors raised while parsing carry only a field such as "objects[2]"; the catch adds the
        // scene's file.
        try {
            if (!json.is_object()) throw ContentError("", "", "expected an object");
            for (auto it = json.begin(); it != json.end(); ++it)
                if (it.key() != "objects") throw ContentError("", it.key(), "unknown field");
            if (auto objects = json.find("objects"); objects != json.end()) {
                if (!objects->is_array()) throw ContentError("", "objects", "expected an array");
                for (std::size_t i = 0; i < objects->size(); ++i)
                    scene.objects.push_back(ObjectTemplate::ParseNode(
                        (*objects)[i], "objects[" + std::to_string(i) + "]", components_, layers_));
            }
        } catch (const ContentError& e) {
            throw e.InFile(scene.file);
        }
        loaded.push_back(std::move(scene));
    }
    // Scenes named in build.json come first, in its order; the rest follow by name.
    for (const auto& name : order) {
        // With files a, b and c and the order [c, a], the result is c, a, b at indices 0, 1 and 2.
        // Each scene found is erased from loaded, so the last loop does not add it again, and a
        // name listed twice fails on its second lookup.
        auto it =
            std::find_if(loaded.begin(), loaded.end(), [&](auto& s) { return s.name == name; });
        if (it == loaded.end())
            throw ContentError(buildFile.string(), "scenes", "no scene file for \"" + name + "\"");
        scenes_.push_back(std::move(*it));
        loaded.erase(it);
    }
    for (auto& scene : loaded)
        scenes_.push_back(std::move(scene));
}

void Content::CheckTemplateReferences() const {
    // A std::function rather than a plain lambda, because the check calls itself for the children
    // at every depth. Nodes without a template name are passed over, but their children are still
    // checked.
    std::function<void(const TemplateNode&, const std::string&)> check =
        [&](const TemplateNode& node, const std::string& file) {
            if (!node.templateName.empty() && !templates_.Find(node.templateName))
                throw ContentError(file, "template",
                                   "unknown template \"" + node.templateName + "\"");
            for (const auto& child : node.children)
                check(child, file);
        };
    for (const auto& name : templates_.names()) {
        const auto* t = templates_.Find(name);
        check(t->root(), t->file());
    }
    for (const auto& scene : scenes_)
        for (const auto& node : scene.objects)
            check(node, scene.file);
}

// Returns a pointer into scenes_, owned by this content. If two scenes share a name, the one with
// the lower build index is found.
const SceneDescription* Content::FindScene(std::string_view name) const {
    for (const auto& scene : scenes_)
        if (scene.name == name) return &scene;
    return nullptr;
}

const SceneDescription* Content::SceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) return nullptr;
    return &scenes_[static_cast<std::size_t>(buildIndex)];
}

// The -1 for an unknown name can go straight to SceneAt, which answers nullptr for it.
int Content::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The scene takes the next build index. Growing the vector may move its elements, so pointers from
// FindScene or SceneAt must not be kept across this call.
void Content::AddScene(SceneDescription scene) {
    scenes_.push_back(std::move(scene));
}

}  // namespace survival
