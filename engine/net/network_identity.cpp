/*
 * Binds an object's networked components to its identity, giving each its index and shared call
 * list, and undoes that when they are collected again or the identity is destroyed.
 */
#include "engine/net/network_identity.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/call_tables.h"
#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_client.h"
#include "engine/net/network_component.h"
#include "engine/net/network_server.h"

namespace survival {

void NetworkIdentity::CollectComponents() {
    ReleaseComponents();
    auto found = gameObject().GetComponentsInChildren<NetworkComponent>(true);
    // dirtyComponents_ has one bit per component. Those cut off here get no identity_, so their
    // changes are never marked.
    if (found.size() > detail::kMaxComponents) {
        log::Error(gameObject().name() +
                   " has more than 64 networked components; the rest do "
                   "not replicate");
        found.resize(detail::kMaxComponents);
    }
    components_ = std::move(found);
    dirtyComponents_ = 0;
    auto& tables = world().Registry<CallTables>();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i]->identity_ = this;
        components_[i]->sharedCalls_ = tables.Share(*components_[i]);
        components_[i]->index_ = static_cast<int>(i);
        // Earlier changes are dropped here, so deltas start from this point.
        components_[i]->ClearDirty();
    }
}

void NetworkIdentity::ResumeObjectUpdates() {
    for (Component* component : gameObject().GetComponentsInChildren<Component>(true))
        component->ResumeUpdates();
}

void NetworkIdentity::ReleaseComponents() {
    for (NetworkComponent* component : components_) {
        component->ClearDirty();
        // With identity_ null, a component destroyed later does not reach back into this identity.
        component->identity_ = nullptr;
        component->sharedCalls_ = nullptr;
        component->index_ = -1;
    }
    components_.clear();
}

void NetworkIdentity::OnDestroy() {
    // On a host both pointers may be set; the server path wins.
    if (isServer_ && server_) {
        server_->UnspawnIdentity(*this, true);
    } else if (client_) {
        client_->OnIdentityDestroyed(*this);
    }
    ReleaseComponents();
}

}  // namespace survival
