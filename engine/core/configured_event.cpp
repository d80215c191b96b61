/*
 * Turns the "Component.Operation" names of an event into listeners: each name is looked up in the
 * component registry, matched to a component on the owner's object and added with that component's
 * lifetime. Names that fail a step are logged and the rest still bind.
 */
#include "engine/core/configured_event.h"

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace survival {

void ConfiguredEvent::Bind(Component& owner) {
    if (bound_) return;
    bound_ = true;
    const Content* content = owner.world().content();
    for (const std::string& target : targets) {
        const auto dot = target.find('.');
        const ComponentRegistry::Entry* entry =
            content && dot != std::string::npos ? content->components().Find(target.substr(0, dot))
                                                : nullptr;
        // Without an entry this iterator is only a placeholder; the test of entry below comes
        // first, so it is never compared.
        auto operation = entry ? entry->operations.find(target.substr(dot + 1))
                               : decltype(entry->operations.end()){};
        if (!entry || operation == entry->operations.end()) {
            log::Error(owner.gameObject().name() + ": unknown event target " + target);
            continue;
        }
        Component* receiver = nullptr;
        // The match is on the exact type, so a derived component does not count, and of several
        // the last one receives the call.
        for (const auto& c : owner.gameObject().components())
            if (std::type_index(typeid(*c)) == entry->type) receiver = c.get();
        if (!receiver) {
            log::Error(owner.gameObject().name() + ": event target " + target +
                       " is not on the object");
            continue;
        }
        auto call = operation->second;
        Ref<Component> handle = receiver;
        AddListener(receiver->lifetime(), [call, handle] {
            if (Component* c = handle.Get()) call(*c);
        });
    }
}

}  // namespace survival
