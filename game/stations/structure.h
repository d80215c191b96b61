#pragma once
// A structure players built: an entity (it can be damaged and destroyed) made from a template
// tagged "Structure". The database stores its object name (the template's name), position and
// rotation, and rebuilds it from the template of that name when the server starts.

#include <vector>

#include "engine/core/ref.h"
#include "game/persistence/rows.h"
#include "game/survival/entity.h"

namespace survival {

class Structure : public Entity {
  public:
    /// The row it is saved as: template name, position, Euler angles in degrees.
    StructureRow ToRow() const;

    /// Joins the world's StructureRegistry.
    void OnStartServer() override;

  protected:
    /// A structure changes where monsters can walk, on every process that has a mesh.
    void Start() override;
    void OnDestroy() override;
};

/// Every structure of a world that started on its server, in start order.
struct StructureRegistry {
    std::vector<Ref<Structure>> structures;
};

}  // namespace survival
