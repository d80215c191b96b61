#pragma once
// The drag-and-drop messages to the local player's components. A message is found by its name
// in a fixed table of the handlers that exist; one that no component handles does nothing.

#include <cstdint>
#include <string_view>

namespace survival {

class World;

namespace drag_and_drop {

/// Sends "OnDragAndDrop_" + source + "_" + target with (from, to); false when nothing handles it.
bool SendDrop(World& world, std::string_view sourceKind, std::string_view targetKind, int32_t from,
              int32_t to);
/// Sends "OnDragAndClear_" + kind with the index; false when nothing handles it.
bool SendClear(World& world, std::string_view kind, int32_t index);

}  // namespace drag_and_drop
}  // namespace survival
