#pragma once
// The row records of the database: one struct per table, its fields the table's columns in
// order. The Fields visitor describes each once for creating tables, binding and reading.

#include <cstdint>
#include <string>

namespace survival {

/// A point in time as 100-nanosecond ticks since 0001-01-01 00:00:00 UTC (stored as bigint).
struct Ticks {
    int64_t value = 0;
    /// The current UTC time.
    static Ticks Now();
    /// Ticks of a Unix time in seconds.
    static Ticks FromUnixSeconds(double seconds);
    double ToUnixSeconds() const;
};

struct AccountRow {
    std::string name;
    std::string password;
    Ticks created;
    Ticks lastlogin;
    bool banned = false;
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("password", password);
        v("created", created);
        v("lastlogin", lastlogin);
        v("banned", banned);
    }
};

struct CharacterRow {
    std::string name;
    std::string account;
    std::string classname;
    float x = 0, y = 0, z = 0;
    float yrotation = 0;
    int health = 0, hydration = 0, nutrition = 0, temperature = 0, endurance = 0;
    bool online = false;
    Ticks lastsaved;
    bool deleted = false;
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("account", account);
        v("classname", classname);
        v("x", x);
        v("y", y);
        v("z", z);
        v("yrotation", yrotation);
        v("health", health);
        v("hydration", hydration);
        v("nutrition", nutrition);
        v("temperature", temperature);
        v("endurance", endurance);
        v("online", online);
        v("lastsaved", lastsaved);
        v("deleted", deleted);
    }
};

/// A slot row of character_inventory, character_equipment and character_hotbar; `owner` is
/// the `character` column.
struct CharacterSlotRow {
    std::string character;
    int slot = 0;
    std::string name;
    int amount = 0;
    int ammo = 0;
    int durability = 0;
    template <class V>
    void Fields(V& v) {
        v("character", character);
        v("slot", slot);
        v("name", name);
        v("amount", amount);
        v("ammo", ammo);
        v("durability", durability);
    }
};

struct HotbarSelectionRow {
    std::string character;
    int selection = 0;
    template <class V>
    void Fields(V& v) {
        v("character", character);
        v("selection", selection);
    }
};

struct StorageSlotRow {
    std::string storage;
    int slot = 0;
    std::string name;
    int amount = 0;
    int ammo = 0;
    int durability = 0;
    template <class V>
    void Fields(V& v) {
        v("storage", storage);
        v("slot", slot);
        v("name", name);
        v("amount", amount);
        v("ammo", ammo);
        v("durability", durability);
    }
};

struct FurnaceSlotRow {
    std::string furnace;
    int slot = 0;
    std::string name;
    int amount = 0;
    int ammo = 0;
    int durability = 0;
    template <class V>
    void Fields(V& v) {
        v("furnace", furnace);
        v("slot", slot);
        v("name", name);
        v("amount", amount);
        v("ammo", ammo);
        v("durability", durability);
    }
};

struct StructureRow {
    std::string name;
    float x = 0, y = 0, z = 0;
    float xrotation = 0, yrotation = 0, zrotation = 0;
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("x", x);
        v("y", y);
        v("z", z);
        v("xrotation", xrotation);
        v("yrotation", yrotation);
        v("zrotation", zrotation);
    }
};

}  // namespace survival
