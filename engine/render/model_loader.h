#pragma once
// Reads glTF 2.0 models (.glb, or .gltf with embedded data) into ModelData. Client-only: a
// server never loads art. Files are read only from inside the content folder, and a model
// never reaches for other files (external buffers and images are refused).

#include <filesystem>
#include <optional>
#include <string>

#include "engine/presentation/model_data.h"

namespace survival {

/// The model in `file` below `contentRoot`, converted to our axes; std::nullopt (logged as
/// "model FILE cannot be loaded: REASON") for a missing, outside or malformed file.
std::optional<ModelData> LoadModel(const std::filesystem::path& contentRoot,
                                   const std::string& file);

/// The same from bytes already in memory; `name` is for the log line.
std::optional<ModelData> LoadModelFromMemory(const std::string& bytes, const std::string& name);

}  // namespace survival
