#pragma once
// A storage box placed in the level: a bag of `size` slots that is saved under the box's
// (unique) object name. Registered in its world's StorageRegistry when it starts on the
// server, which loads its contents from the database. Any living player in reach moves
// items in and out through PlayerStorageUsage.

#include <map>
#include <string>

#include "engine/core/ref.h"
#include "game/items/inventory.h"
#include "game/player/interactable.h"

namespace survival {

class Database;

class Storage : public Inventory, public Interactable {
  public:
    /// Number of slots; stored rows at or above it are ignored.
    int size = 22;

    template <class V>
    void Fields(V& v) {
        v("size", size);
    }

    /// True once its contents were read from the database (or it had no database to read);
    /// a storage whose load failed is not saved, so its stored rows survive.
    bool loaded() const { return loaded_; }

    std::string GetInteractionText() override { return "Open"; }
    /// Raises StationOpened (the interface shows the main panel); the storage window shows
    /// itself while the box is targeted.
    void OnInteractClient(Player& player) override;
    void OnInteractServer(Player&) override {}

    /// Registers under the object's name (refused with a warning when the name is taken) and
    /// loads the contents from the world's database.
    void OnStartServer() override;

  protected:
    void OnDestroy() override;

  private:
    friend bool LoadStorage(Database&, Storage&);
    bool loaded_ = false;
};

/// The storages of a world that started on its server, by name.
struct StorageRegistry {
    std::map<std::string, Ref<Storage>> storages;
};

}  // namespace survival
