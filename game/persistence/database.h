#pragma once
// The one component that talks to the SQLite file: accounts, characters and (through the
// player components' own hooks) their containers; storages, furnaces and structures.
// Every call is synchronous on the main thread. Database errors are logged and reported to
// the caller; a failed save rolls its transaction back.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "engine/core/event.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "game/persistence/rows.h"

namespace survival {

class Database : public Component {
  public:
    /// File name inside the application's data folder.
    std::string databaseFile = "Database.sqlite";
    /// PBKDF2 rounds that protect the stored login hashes (new accounts only).
    int passwordIterations = 1000;

    Event<> onConnected;
    Event<GameObject&> onCharacterLoad;
    Event<GameObject&> onCharacterSave;

    template <class V>
    void Fields(V& v) {
        v("databaseFile", databaseFile);
        v("passwordIterations", passwordIterations);
    }

    ~Database() override;

    /// The world's one database (the first made), or nullptr.
    static Database* singleton(World& world);

    /// Opens (or creates) the file in the application's data folder and creates missing
    /// tables, indexes and columns. False (logged) when the file cannot be used.
    bool Connect();
    bool Connect(const std::filesystem::path& file);
    bool isConnected() const { return connection_ != nullptr; }
    void Close();

    // --- accounts and characters ---
    /// Creates accounts on their first login; false for blank input, a wrong hash or a ban.
    bool TryLogin(const std::string& account, const std::string& passwordHash);
    /// Any character of that name, deleted ones included, ignoring letter case.
    bool CharacterExists(const std::string& name);
    void CharacterDelete(const std::string& name);
    std::vector<std::string> CharactersForAccount(const std::string& account);
    /// Instantiates the character's class template and loads it; nullptr when the character is
    /// not stored (or deleted) or its class has no template (logged).
    GameObject* CharacterLoad(const std::string& name,
                              const std::vector<const ObjectTemplate*>& classes, bool isPreview);
    /// The stored class name of a character that is not deleted, empty when there is none.
    std::string CharacterClassName(const std::string& name);
    bool CharacterSave(GameObject& player, bool online, bool useTransaction = true);
    /// All players in one transaction: all of them are saved, or (on a failure) none.
    bool CharacterSaveMany(const std::vector<GameObject*>& players, bool online);

    // --- building blocks for the container, storage, furnace and structure code ---
    /// A prepared statement for `sql`, reset and with its bindings cleared, kept for reuse.
    SQLite::Statement& Prepare(const std::string& sql);
    SQLite::Database* connection() { return connection_.get(); }
    /// Runs `work` inside one transaction; rolls back and returns false when it throws.
    bool InTransaction(const std::function<void()>& work, const char* what);
    /// Whether the last reading of the structures table failed; saving structures over a
    /// table nobody could read would delete what it holds.
    bool structuresUnread() const { return structuresUnread_; }
    void SetStructuresUnread(bool unread) { structuresUnread_ = unread; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SaveCharacterUnguarded(GameObject& player, bool online);

    std::unique_ptr<SQLite::Database> connection_;
    std::map<std::string, std::unique_ptr<SQLite::Statement>, std::less<>> statements_;
    bool inTransaction_ = false;
    bool structuresUnread_ = false;
};

}  // namespace survival
