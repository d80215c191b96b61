/*
 * Keeps spawnable templates in a map from id to template and library, plus a list in registration
 * order. The id is computed from the name alone, so two peers agree on it without exchanging a
 * table. Instantiate goes from id to entry to built object. Entries hold plain pointers, so
 * templates and libraries must outlive their registration.
 */
#include "engine/net/spawnable_templates.h"

#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/stable_hash.h"

namespace survival {

uint32_t SpawnableTemplates::IdOf(std::string_view templateName) {
    return static_cast<uint32_t>(GetStableHashCode(templateName));
}

bool SpawnableTemplates::Register(const ObjectTemplate& objectTemplate,
                                  const TemplateLibrary* library) {
    const uint32_t id = IdOf(objectTemplate.name());
    auto it = byId_.find(id);
    if (it != byId_.end()) {
        // Registering the same object again succeeds, adds nothing to order_ and keeps the library
        // given first. A different object with the same id fails, even under an equal name.
        if (it->second.objectTemplate == &objectTemplate) return true;
        log::Error("spawnable templates \"" + it->second.objectTemplate->name() + "\" and \"" +
                   objectTemplate.name() + "\" have the same id");
        return false;
    }
    byId_[id] = {&objectTemplate, library};
    order_.push_back(&objectTemplate);
    return true;
}

bool SpawnableTemplates::Register(std::string_view name, const TemplateLibrary& library) {
    const ObjectTemplate* found = library.Find(name);
    if (!found) {
        log::Error("spawnable template \"" + std::string(name) + "\" does not exist");
        return false;
    }
    return Register(*found, &library);
}

const ObjectTemplate* SpawnableTemplates::Find(uint32_t templateId) const {
    auto it = byId_.find(templateId);
    return it == byId_.end() ? nullptr : it->second.objectTemplate;
}

GameObject* SpawnableTemplates::Instantiate(World& world, uint32_t templateId, const Vec3& position,
                                            const Quat& rotation) const {
    auto it = byId_.find(templateId);
    if (it == byId_.end()) {
        log::Error("no spawnable template with id " + std::to_string(templateId));
        return nullptr;
    }
    try {
        // The qualifier is needed because the member functions named Instantiate hide the free
        // one.
        GameObject& object = survival::Instantiate(world, *it->second.objectTemplate,
                                                   it->second.library, position, rotation);
        // An object without a NetworkIdentity is still returned, just with no template id set.
        if (auto* identity = object.GetComponent<NetworkIdentity>())
            identity->SetTemplateId(templateId);
        return &object;
    } catch (const std::exception& e) {
        log::Error("cannot make \"" + it->second.objectTemplate->name() + "\": " + e.what());
        return nullptr;
    }
}

}  // namespace survival
