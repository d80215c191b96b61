#pragma once
// The templates a server may spawn, by template id (the stable hash of the template name).
// One per world (world.Registry<SpawnableTemplates>()); the server and the client of that
// world share it, and both sides must register the same templates.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

class World;
class GameObject;
class ObjectTemplate;
class TemplateLibrary;

class SpawnableTemplates {
  public:
    /// The template id of a name.
    static uint32_t IdOf(std::string_view templateName);

    /// Registers a template; false (logged) when another registered name has its id.
    bool Register(const ObjectTemplate& objectTemplate, const TemplateLibrary* library);
    /// Registers a template of `library` by name; false (logged) when it does not exist.
    bool Register(std::string_view name, const TemplateLibrary& library);
    const ObjectTemplate* Find(uint32_t templateId) const;
    /// Registered templates in registration order.
    const std::vector<const ObjectTemplate*>& templates() const { return order_; }

    /// Makes an object of a registered template with its template id set; nullptr (logged)
    /// when the template is not registered or cannot be built.
    GameObject* Instantiate(World& world, uint32_t templateId, const Vec3& position,
                            const Quat& rotation) const;
    GameObject* Instantiate(World& world, std::string_view name, const Vec3& position,
                            const Quat& rotation) const {
        return Instantiate(world, IdOf(name), position, rotation);
    }

  private:
    struct Entry {
        const ObjectTemplate* objectTemplate;
        const TemplateLibrary* library;
    };
    std::unordered_map<uint32_t, Entry> byId_;
    std::vector<const ObjectTemplate*> order_;
};

}  // namespace survival
