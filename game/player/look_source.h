#pragma once
// Implemented by the component that aims the player's view (the look). Interaction casts
// from here; without one, the player's own position and forward stand in.

#include "engine/core/layers.h"
#include "engine/math/vector.h"

namespace survival {

class ILookSource {
  public:
    virtual ~ILookSource() = default;
    /// World position of the first-person eye, where look rays start.
    virtual Vec3 lookOrigin() const = 0;
    /// Unit direction the player looks along, corrected by the look's own raycast.
    virtual Vec3 lookDirectionRaycasted() const = 0;
    /// The point the player looks at.
    virtual Vec3 lookPositionRaycasted() const = 0;
    /// Layers the look rays see.
    virtual LayerMask raycastLayers() const = 0;
};

}  // namespace survival
