/*
 * Keeps the first call list seen for a component type and offers it to later instances whose lists
 * match it entry for entry.
 */
#include "engine/net/call_tables.h"

#include <algorithm>

#include "engine/net/network_component.h"

namespace survival {

const std::vector<RemoteCall>* CallTables::Share(const NetworkComponent& component) {
    const std::vector<RemoteCall>& own = component.calls();
    auto [it, added] = tables_.try_emplace(std::type_index(typeid(component)), own);
    const bool same = std::equal(own.begin(), own.end(), it->second.begin(), it->second.end(),
                                 [](const RemoteCall& a, const RemoteCall& b) {
                                     return a.key == b.key && a.id == b.id && a.kind == b.kind &&
                                            a.channel == b.channel && a.invoke == b.invoke;
                                 });
    // unordered_map keeps its elements in place when it rehashes, so this pointer stays good as
    // other types are added.
    return same ? &it->second : nullptr;
}

}  // namespace survival
