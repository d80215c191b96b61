#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/content.h"

namespace survival {

/// Every component type that content may name, from every module of the program.
ComponentRegistry AllComponents();

/// The game's content from `folder`: templates, scenes and the definition registries.
/// Throws ContentError naming the file and field of the first bad definition.
std::shared_ptr<const Content> LoadGameContent(const std::filesystem::path& folder);

}  // namespace survival
