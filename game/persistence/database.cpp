/*
 * Owns the SQLite connection and its cached statements, and builds logins, character loading and
 * character saving on them. `Connect` must succeed first; the public account and character calls
 * then prepare a statement by its text, run it and turn database errors into a logged result. A
 * character is spread over its parts: loading hands one stored row to each part in order, saving
 * lets the parts fill a row, stores it and then lets them write their own tables. `InTransaction`
 * makes such a group of writes succeed or fail together.
 */
#include "game/persistence/database.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <SQLiteCpp/Transaction.h>

#include "engine/app/application.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "game/persistence/character_persistence.h"
#include "game/persistence/password_storage.h"
#include "game/persistence/row_mapping.h"
#include "game/persistence/schema.h"

namespace survival {

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

// Held in the world's registry, so every world has its own entry instead of sharing one per
// process.
struct DatabaseRegistry {
    Ref<Database> singleton;
};

// An empty string counts as blank, because `all_of` is true for an empty range. The `unsigned
// char` parameter matters: `isspace` is undefined for negative values, which bytes above 127 can
// be as plain `char`.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// A tick is 100 nanoseconds, hence the division. One second after the Unix epoch is 1,000,000,000
// ns, or 10,000,000 ticks, giving 621355968010000000.
Ticks Ticks::Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return {kUnixEpochTicks +
            std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100};
}

// 1.5 seconds add 15,000,000 ticks; a remainder smaller than one tick is cut off.
Ticks Ticks::FromUnixSeconds(double seconds) {
    return {kUnixEpochTicks + static_cast<int64_t>(seconds * 1e7)};
}

// The subtraction is done on integers first. A present-day tick count is above 2^53, so converting
// it to double before subtracting would round it to a multiple of 128 ticks.
double Ticks::ToUnixSeconds() const {
    return static_cast<double>(value - kUnixEpochTicks) / 1e7;
}

// Members are destroyed in reverse order of declaration, so the statements go before the
// connection they were prepared on. Keep `connection_` declared above `statements_`.
Database::~Database() = default;

Database* Database::singleton(World& world) {
    return world.Registry<DatabaseRegistry>().singleton.Get();
}

void Database::Awake() {
    auto& registry = world().Registry<DatabaseRegistry>();
    // The first component to register stays the singleton; later ones leave it in place.
    if (!registry.singleton) registry.singleton = this;
}

void Database::OnDestroy() {
    Close();
}

bool Database::Connect() {
    const auto& application = world().Registry<app::Application>();
    return Connect(application.dataFolder / databaseFile);
}

bool Database::Connect(const std::filesystem::path& file) {
    auto& registry = world().Registry<DatabaseRegistry>();
    if (!registry.singleton) registry.singleton = this;
    try {
        // Reconnecting must drop the old statements too, since they belong to the previous
        // connection.
        Close();
        connection_ = std::make_unique<SQLite::Database>(
            file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // WAL keeps the file consistent when the process is killed mid-save.
        connection_->exec("PRAGMA journal_mode=WAL");
        connection_->exec("PRAGMA synchronous=NORMAL");
        // Waits up to 5000 ms for a lock held by another connection before a statement fails as
        // busy.
        connection_->setBusyTimeout(5000);
        CreateMissingTables(*connection_);
    } catch (const std::exception& e) {
        log::Error("cannot open database " + file.string() + ": " + e.what());
        // The file may have opened before a later step threw. Dropping the connection makes
        // `isConnected` agree with the false returned here.
        connection_.reset();
        return false;
    }
    // Raised after the tables exist, so handlers can query at once, and outside the try block, so
    // it is not part of the open-failure handling.
    onConnected.Invoke();
    log::Info("connected to database");
    return true;
}

void Database::Close() {
    // Statements must be finalized before their connection closes, so this order matters.
    // References handed out by `Prepare` end here.
    statements_.clear();
    connection_.reset();
}

// Needs an open connection. The text is the key, so preparing the same SQL again restarts a query
// that is still being stepped; finish reading and copy the row before any call that may use the
// same text.
SQLite::Statement& Database::Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<SQLite::Statement>(*connection_, sql)).first;
    // reset() would throw the error of the statement's last failed run again, so a statement
    // that failed once (and rolled its save back) could never run again.
    (void)it->second->tryReset();
    // Resetting a statement keeps its bound values, so they are cleared separately; otherwise a
    // parameter left unbound would reuse the last run's value.
    it->second->clearBindings();
    return *it->second;
}

bool Database::InTransaction(const std::function<void()>& work, const char* what) {
    if (!connection_) {
        log::Error(std::string(what) + ": database not connected");
        return false;
    }
    if (inTransaction_) {  // never nested: the outer transaction covers this work
        // An exception here is not caught at this level. It travels to the outermost call, which
        // rolls back the whole group, so a nested call either returns true or throws.
        work();
        return true;
    }
    try {
        SQLite::Transaction transaction(*connection_);
        inTransaction_ = true;
        work();
        // A commit that throws is handled like failed work: the catch below logs it and returns
        // false.
        transaction.commit();
        inTransaction_ = false;
        return true;
    } catch (const std::exception& e) {
        inTransaction_ = false;  // the transaction's destructor has rolled back
        log::Error(std::string(what) + " failed and was rolled back: " + e.what());
        return false;
    }
}

// Looks the account up, creates it if the name is new, and then sends both cases through the same
// ban and hash check. The time of the last login is updated only after that check passes.
bool Database::TryLogin(const std::string& account, const std::string& passwordHash) {
    if (IsBlank(account) || IsBlank(passwordHash) || !connection_) return false;
    try {
        auto& lookup = Prepare("SELECT * FROM accounts WHERE name=?");
        lookup.bind(1, account);
        std::optional<AccountRow> stored;
        if (lookup.executeStep()) stored = rows::Read<AccountRow>(lookup);
        lookup.reset();
        if (!stored) {
            AccountRow row;
            row.name = account;
            row.password = password_storage::Protect(passwordHash, passwordIterations);
            row.created = row.lastlogin = Ticks::Now();
            auto& insert = Prepare(rows::InsertSql<AccountRow>("accounts", false));
            rows::BindAll(insert, row);
            insert.exec();
            // Lets the new account pass through the verification below exactly like one read from
            // the table.
            stored = row;
        }
        // The stored value is a salted hash of what the client sent, so the comparison
        // happens here and not in the query.
        if (stored->banned || !password_storage::Verify(passwordHash, stored->password))
            return false;
        auto& lastLogin = Prepare("UPDATE accounts SET lastlogin=? WHERE name=?");
        lastLogin.bind(1, static_cast<int64_t>(Ticks::Now().value));
        lastLogin.bind(2, account);
        lastLogin.exec();
        return true;
    } catch (const std::exception& e) {
        log::Error(std::string("TryLogin failed: ") + e.what());
        return false;
    }
}

bool Database::CharacterExists(const std::string& name) {
    if (!connection_) return false;
    try {
        // The query does not filter on `deleted`, so the name of a deleted character stays taken.
        auto& query = Prepare("SELECT * FROM characters WHERE name=?");
        query.bind(1, name);
        const bool found = query.executeStep();
        query.reset();
        return found;
    } catch (const std::exception& e) {
        log::Error(std::string("CharacterExists failed: ") + e.what());
        return true;  // refusing a name is the safe answer
    }
}

void Database::CharacterDelete(const std::string& name) {
    if (!connection_) return;
    try {
        // Only marks the row. `CharactersForAccount`, `CharacterLoad` and `CharacterClassName`
        // then pass over it, while its container rows remain stored.
        auto& query = Prepare("UPDATE characters SET deleted=1 WHERE name=?");
        query.bind(1, name);
        query.exec();
    } catch (const std::exception& e) {
        log::Error(std::string("CharacterDelete failed: ") + e.what());
    }
}

std::vector<std::string> Database::CharactersForAccount(const std::string& account) {
    std::vector<std::string> names;
    if (!connection_) return names;
    try {
        auto& query = Prepare("SELECT * FROM characters WHERE account=? AND deleted=0");
        query.bind(1, account);
        while (query.executeStep())
            names.push_back(query.getColumn("name").getString());
        query.reset();
    } catch (const std::exception& e) {
        log::Error(std::string("CharactersForAccount failed: ") + e.what());
    }
    return names;
}

// Reads the row, finds the class template by name, creates the object at the stored position and
// lets each part load itself. With `isPreview` the stored row is not changed: the character is
// neither marked online nor given a new save time.
GameObject* Database::CharacterLoad(const std::string& name,
                                    const std::vector<const ObjectTemplate*>& classes,
                                    bool isPreview) {
    if (!connection_) return nullptr;
    CharacterRow row;
    try {
        auto& query = Prepare("SELECT * FROM characters WHERE name=? AND deleted=0");
        query.bind(1, name);
        if (!query.executeStep()) return nullptr;
        row = rows::Read<CharacterRow>(query);
        query.reset();
    } catch (const std::exception& e) {
        log::Error(std::string("CharacterLoad failed: ") + e.what());
        return nullptr;
    }
    auto found = std::find_if(classes.begin(), classes.end(), [&](const ObjectTemplate* t) {
        // The list may hold null entries, which are passed over.
        return t && t->name() == row.classname;
    });
    if (found == classes.end()) {
        log::Error("character " + row.name + " has unknown class: " + row.classname);
        return nullptr;
    }
    const Content* content = world().content();
    GameObject& player = Instantiate(world(), **found, content ? &content->templates() : nullptr,
                                     {row.x, row.y, row.z}, math::Euler(0, row.yrotation, 0));
    try {
        for (ICharacterPersistence* part : CharacterParts(player))
            part->LoadCharacter(*this, row);
        if (!isPreview) {
            auto& online = Prepare("UPDATE characters SET online=1, lastsaved=? WHERE name=?");
            online.bind(1, static_cast<int64_t>(Ticks::Now().value));
            online.bind(2, row.name);
            online.exec();
        }
    } catch (const std::exception& e) {
        log::Error("CharacterLoad of " + row.name + " failed: " + e.what());
        // Some parts may already have loaded, so the half-filled object is destroyed and not
        // returned.
        world().Destroy(player);
        return nullptr;
    }
    onCharacterLoad.Invoke(player);
    return &player;
}

// Empty also stands for a missing connection or a failed query.
std::string Database::CharacterClassName(const std::string& name) {
    if (!connection_) return {};
    try {
        auto& query = Prepare("SELECT * FROM characters WHERE name=? AND deleted=0");
        query.bind(1, name);
        std::string classname;
        if (query.executeStep()) classname = query.getColumn("classname").getString();
        query.reset();
        return classname;
    } catch (const std::exception& e) {
        log::Error(std::string("CharacterClassName failed: ") + e.what());
        return {};
    }
}

void Database::SaveCharacterUnguarded(GameObject& player, bool online) {
    const auto parts = CharacterParts(player);
    CharacterRow row;
    row.name = player.name();
    for (const ICharacterPersistence* part : parts)
        part->FillCharacterRow(row);
    // Set after the parts have filled the row, so no part can override these three values.
    row.online = online;
    row.lastsaved = Ticks::Now();
    row.deleted = false;
    auto& insert = Prepare(rows::InsertSql<CharacterRow>("characters", true));
    rows::BindAll(insert, row);
    insert.exec();
    // Runs after the row is stored and in the same part order, with the name the row was stored
    // under.
    for (ICharacterPersistence* part : parts)
        part->SaveCharacterTables(*this, row.name);
    onCharacterSave.Invoke(player);
}

// Without `useTransaction` a failure throws instead of returning false, so the caller must hold
// the transaction and handle the exception.
bool Database::CharacterSave(GameObject& player, bool online, bool useTransaction) {
    if (!useTransaction) {
        SaveCharacterUnguarded(player, online);
        return true;
    }
    return InTransaction([&] { SaveCharacterUnguarded(player, online); }, "CharacterSave");
}

// If the third of five players fails, the first two are rolled back as well. Null entries are
// skipped, and an empty list succeeds without writing.
bool Database::CharacterSaveMany(const std::vector<GameObject*>& players, bool online) {
    return InTransaction(
        [&] {
            for (GameObject* player : players)
                if (player) SaveCharacterUnguarded(*player, online);
        },
        "CharacterSaveMany");
}

}  // namespace survival
