/*
 * Maps layer names to bit positions and builds masks from them, skipping unknown names and
 * ignoring out-of-range numbers.
 */
#include "engine/core/layers.h"

namespace survival {

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return names_[layer];
}

LayerMask LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
    LayerMask mask;
    for (auto name : names) {
        const int layer = NameToLayer(name);
        // With the built-in names, "Water" and "UI" set bits 4 and 5, giving 0x30.
        if (layer >= 0) mask.value |= 1u << layer;
    }
    return mask;
}

void LayerTable::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) names_[layer] = std::move(name);
}

}  // namespace survival
