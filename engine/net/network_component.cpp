/*
 * Tracks changes to a component's replicated state, writes and reads that state, and routes its
 * remote calls. Fields and collections add themselves to their owner when constructed, so their
 * place in its lists is their bit number, and both ends must construct them in the same order. A
 * change sets a bit in the component, then one in its identity, and queues that identity with the
 * server. Serializing leaves the bits set until ClearDirty.
 */
#include "engine/net/network_component.h"

#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"

namespace survival {

// --- fields and collections ---------------------------------------------------------------

SyncVarBase::SyncVarBase(NetworkComponent& owner)
    : owner_(owner), bit_(static_cast<int>(owner.fields_.size())) {
    // A field past the 64th is still added, so full states carry it, but its bit number of 64 or
    // more keeps it out of deltas.
    if (owner.fields_.size() >= 64)
        log::Error(owner.TypeName() + ": more than 64 replicated fields; the rest never send");
    owner.fields_.push_back(this);
}

void SyncVarBase::MarkDirty() {
    // Shifting by 64 or more is undefined, hence the bound. The third field has bit_ 2 and sets
    // mask value 4.
    if (bit_ < 64 && owner_.Spawned()) {
        owner_.fieldDirty_ |= 1ull << bit_;
        owner_.MarkIdentityDirty();
    }
}

bool SyncVarBase::RaisesHooksHere() const {
    return owner_.RaisesHooksHere();
}

SyncObject::SyncObject(NetworkComponent& owner)
    : owner_(owner), index_(static_cast<int>(owner.collections_.size())) {
    if (owner.collections_.size() >= 64)
        log::Error(owner.TypeName() + ": more than 64 replicated collections");
    owner.collections_.push_back(this);
}

bool SyncObject::Recording() const {
    return owner_.Spawned();
}

void SyncObject::MarkDirty() {
    if (index_ < 64 && owner_.Spawned()) {
        owner_.collectionDirty_ |= 1ull << index_;
        owner_.MarkIdentityDirty();
    }
}

bool SyncObject::RaisesHooksHere() const {
    return owner_.RaisesHooksHere();
}

// --- the component ------------------------------------------------------------------------

NetworkComponent::~NetworkComponent() {
    // Removed alone while its object stays spawned: the identity must not keep it. The others
    // move up, so every one of them is looked at for changes again.
    if (identity_) {
        std::erase(identity_->components_, this);
        identity_->dirtyComponents_ = ~0ull;
    }
}

uint32_t NetworkComponent::netId() const {
    return identity_ ? identity_->netId() : 0;
}
bool NetworkComponent::isServer() const {
    return identity_ && identity_->isServer();
}
bool NetworkComponent::isClient() const {
    return identity_ && identity_->isClient();
}
bool NetworkComponent::isOwned() const {
    return identity_ && identity_->isOwned();
}
bool NetworkComponent::isLocalPlayer() const {
    return identity_ && identity_->isLocalPlayer();
}
NetworkConnection* NetworkComponent::connectionToClient() const {
    return identity_ ? identity_->connectionToClient() : nullptr;
}

// False on a pure client, so MarkDirty and SetDirtyBits do nothing there: state changes are
// tracked only on the server.
bool NetworkComponent::Spawned() const {
    return identity_ && identity_->isServer_ && identity_->server_;
}

// True only on a host, where one identity holds both roles; a dedicated server and a pure client
// both get false.
bool NetworkComponent::RaisesHooksHere() const {
    return identity_ && identity_->isServer_ && identity_->isClient_;
}

void NetworkComponent::MarkIdentityDirty() {
    if (!identity_ || !identity_->server_) return;
    // Component index 5 sets bit 5. The & 63 keeps the shift defined whatever index_ holds.
    identity_->dirtyComponents_ |= 1ull << (index_ & 63);
    identity_->server_->QueueDirty(*identity_);
}

void NetworkComponent::SetDirtyBits(uint64_t mask) {
    if (!Spawned() || mask == 0) return;
    // Bits are taken as given. In the default layout a bit at or beyond the field count makes
    // DeserializeFields throw on the other end, so such bits suit only an overridden layout.
    fieldDirty_ |= mask;
    MarkIdentityDirty();
}

void NetworkComponent::ClearDirty() {
    fieldDirty_ = 0;
    collectionDirty_ = 0;
    for (SyncObject* collection : collections_)
        collection->ClearChanges();
}

void NetworkComponent::OnSerialize(NetworkWriter& writer, bool initialState) {
    SerializeFields(writer, initialState);
    if (!collections_.empty()) SerializeCollections(writer, initialState);
}

void NetworkComponent::OnDeserialize(NetworkReader& reader, bool initialState) {
    DeserializeFields(reader, initialState);
    if (!collections_.empty()) DeserializeCollections(reader, initialState);
}

void NetworkComponent::SerializeFields(NetworkWriter& writer, bool initialState) const {
    if (initialState) {
        for (const SyncVarBase* field : fields_)
            field->Write(writer);
        return;
    }
    writer.WriteUInt64(fieldDirty_);
    // With fieldDirty_ 5 (binary 101), fields 0 and 2 follow the mask. Testing bit() first avoids
    // an undefined shift.
    for (const SyncVarBase* field : fields_)
        if (field->bit() < 64 && (fieldDirty_ >> field->bit() & 1)) field->Write(writer);
}

void NetworkComponent::DeserializeFields(NetworkReader& reader, bool initialState) {
    if (initialState) {
        for (SyncVarBase* field : fields_)
            field->Read(reader);
        return;
    }
    const uint64_t mask = reader.ReadUInt64();
    // With 3 fields the highest valid mask is 7: mask 9 shifted right by 3 leaves 1 and throws
    // before any field is read. With 64 or more fields every bit names a field, so the test is
    // skipped.
    if (fields_.size() < 64 && (mask >> fields_.size()) != 0)
        throw InvalidMessage(TypeName() + ": dirty mask names fields it does not have");
    for (SyncVarBase* field : fields_)
        if (field->bit() < 64 && (mask >> field->bit() & 1)) field->Read(reader);
}

void NetworkComponent::SerializeCollections(NetworkWriter& writer, bool initialState) const {
    if (initialState) {
        for (const SyncObject* collection : collections_)
            collection->WriteFull(writer);
        return;
    }
    writer.WriteUInt64(collectionDirty_);
    for (const SyncObject* collection : collections_)
        if (collection->index() < 64 && (collectionDirty_ >> collection->index() & 1))
            collection->WriteChanges(writer);
}

void NetworkComponent::DeserializeCollections(NetworkReader& reader, bool initialState) {
    if (initialState) {
        for (SyncObject* collection : collections_)
            collection->ReadFull(reader);
        return;
    }
    const uint64_t mask = reader.ReadUInt64();
    if (collections_.size() < 64 && (mask >> collections_.size()) != 0)
        throw InvalidMessage(TypeName() + ": change mask names collections it does not have");
    // Nothing here marks where one collection ends, so ReadChanges must consume exactly what
    // WriteChanges wrote.
    for (SyncObject* collection : collections_)
        if (collection->index() < 64 && (mask >> collection->index() & 1))
            collection->ReadChanges(reader);
}

const RemoteCall* NetworkComponent::FindCall(uint16_t id) const {
    for (const auto& call : LookupCalls())
        if (call.id == id) return &call;
    return nullptr;
}

// The key is an address tied to the function itself, so local callers need no name or hash.
// PerformCall logs and drops the call on nullptr.
const RemoteCall* NetworkComponent::FindCallByKey(const void* key) const {
    for (const auto& call : LookupCalls())
        if (call.key == key) return &call;
    return nullptr;
}

namespace detail {

// Returns whether PerformCall should also run the function in this process. False therefore covers
// both a refused call and one that was only sent, with runHere left for SendCommand or SendCall to
// set.
bool SendComponentCall(NetworkComponent& component, const RemoteCall& call,
                       std::span<const uint8_t> args) {
    NetworkIdentity* identity = component.identity_;
    bool runHere = false;
    if (call.kind == CallKind::Command) {
        if (!identity || !identity->isClient_ || !identity->client_) {
            log::Warning(std::string("command ") + call.name + " called without an active client");
            return false;
        }
        if (!identity->isOwned_) {
            log::Warning(std::string("command ") + call.name + " on " +
                         component.gameObject().name() + ", which this client does not own");
            return false;
        }
        identity->client_->SendCommand(component, call, args, runHere);
        return runHere;
    }
    if (!identity || !identity->isServer_ || !identity->server_) {
        log::Warning(
            std::string(call.kind == CallKind::ObserverCall ? "observer call " : "owner call ") +
            call.name + " called without an active server");
        return false;
    }
    identity->server_->SendCall(component, call, args, runHere);
    return runHere;
}

}  // namespace detail
}  // namespace survival
