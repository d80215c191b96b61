#pragma once
// The network identity of a spawned object: its net id, template id, owner and visibility.
// Every networked object has one on its root; its NetworkComponents (on the object and its
// children) replicate through it.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/net/network_codec.h"
#include "engine/net/remote_call.h"

namespace survival {

class NetworkComponent;
class NetworkConnection;
class NetworkServer;
class NetworkClient;

class NetworkIdentity : public Component {
  public:
    /// 0 while not spawned.
    uint32_t netId() const { return netId_; }
    /// Stable hash of the template the object was made from (SpawnableTemplates sets it).
    uint32_t templateId() const { return templateId_; }
    void SetTemplateId(uint32_t id) { templateId_ = id; }

    /// Spawned by this world's server.
    bool isServer() const { return isServer_; }
    /// Present on this world's client (also true on a host once its client observes it).
    bool isClient() const { return isClient_; }
    /// This world's client owns the object.
    bool isOwned() const { return isOwned_; }
    /// The object is this world's client's own player.
    bool isLocalPlayer() const { return isLocalPlayer_; }
    /// Server: the owning connection, or nullptr.
    NetworkConnection* connectionToClient() const { return owner_; }

    /// Forced hidden: no connection observes the object. Takes effect at the next observer
    /// rebuild (NetworkServer::RebuildObservers for at once).
    bool forceHidden() const { return forceHidden_; }
    void SetForceHidden(bool hidden) { forceHidden_ = hidden; }

    /// Server: the connections that have the object.
    const std::vector<NetworkConnection*>& observers() const { return observers_; }
    /// The networked components in replication order (set when spawned).
    const std::vector<NetworkComponent*>& networkComponents() const { return components_; }

    NetworkServer* server() const { return server_; }
    NetworkClient* client() const { return client_; }

  protected:
    void OnDestroy() override;

  private:
    friend class NetworkServer;
    friend class NetworkClient;
    friend class NetworkComponent;
    friend bool detail::SendComponentCall(NetworkComponent&, const RemoteCall&,
                                          std::span<const uint8_t>);

    void CollectComponents();
    void ReleaseComponents();
    /// After gaining a role (server, client, owner, local player): the object's components
    /// that paused for want of it look again.
    void ResumeObjectUpdates();

    uint32_t netId_ = 0;
    uint32_t templateId_ = 0;
    bool isServer_ = false;
    bool isClient_ = false;
    bool isOwned_ = false;
    bool isLocalPlayer_ = false;
    bool forceHidden_ = false;
    bool dirtyQueued_ = false;
    // A bit per component that may have changes to send: the others are not looked at.
    uint64_t dirtyComponents_ = 0;
    uint64_t observeStamp_ = 0;
    NetworkConnection* owner_ = nullptr;
    NetworkServer* server_ = nullptr;
    NetworkClient* client_ = nullptr;
    std::vector<NetworkConnection*> observers_;
    std::vector<NetworkComponent*> components_;
};

/// Object references travel as the net id of their identity (uint32, 0 for none). A net id
/// that is not spawned on the receiving side reads as none.
template <>
struct NetworkCodec<NetworkIdentity*> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, NetworkIdentity* v) { w.WriteUInt32(v ? v->netId() : 0); }
    static void Read(NetworkReader& r, NetworkIdentity*& v) {
        const uint32_t id = r.ReadUInt32();
        v = id != 0 && r.objects() ? r.objects()->FindSpawned(id) : nullptr;
    }
};
template <>
struct NetworkCodec<GameObject*> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, GameObject* v) {
        NetworkIdentity* identity = v ? v->GetComponent<NetworkIdentity>() : nullptr;
        NetworkCodec<NetworkIdentity*>::Write(w, identity);
    }
    static void Read(NetworkReader& r, GameObject*& v) {
        NetworkIdentity* identity = nullptr;
        NetworkCodec<NetworkIdentity*>::Read(r, identity);
        v = identity ? &identity->gameObject() : nullptr;
    }
};
template <>
struct NetworkCodec<Ref<GameObject>> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, const Ref<GameObject>& v) {
        NetworkCodec<GameObject*>::Write(w, v.Get());
    }
    static void Read(NetworkReader& r, Ref<GameObject>& v) {
        GameObject* object = nullptr;
        NetworkCodec<GameObject*>::Read(r, object);
        v = Ref<GameObject>(object);
    }
};

}  // namespace survival
