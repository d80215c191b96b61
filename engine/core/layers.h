#pragma once
// 32 named layers and 32-bit layer masks, one bit per layer.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace survival {

inline constexpr int kLayerCount = 32;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;

/// A set of layers; bit n stands for layer n.
struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0}; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u;
    }
    constexpr LayerMask operator|(LayerMask other) const { return {value | other.value}; }
    constexpr LayerMask operator&(LayerMask other) const { return {value & other.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

/// The names of the 32 layers. Starts with the built-in names; content may name the rest.
class LayerTable {
  public:
    LayerTable();

    /// Layer number of a name, -1 when no layer has it.
    int NameToLayer(std::string_view name) const;
    /// Name of a layer, empty when unnamed or out of range.
    const std::string& LayerToName(int layer) const;
    /// Mask of the named layers; unknown names add nothing.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;
    void SetName(int layer, std::string name);

  private:
    std::array<std::string, kLayerCount> names_;
};

}  // namespace survival
