#pragma once
// The seven session messages of the login and character flow. Each payload is its fields in
// order with no other bytes; strings in the network string encoding (an absent string reads
// as empty), int32 little-endian, bool one byte.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"

namespace survival {

class Player;

struct LoginMsg {
    static constexpr std::string_view kName = "LoginMsg";
    std::string account;
    /// The salted hash of the password, never the password.
    std::string password;
    /// The client's application version.
    std::string version;
    void Serialize(NetworkWriter& w) const {
        w.WriteString(account);
        w.WriteString(password);
        w.WriteString(version);
    }
    void Deserialize(NetworkReader& r) {
        account = r.ReadString();
        password = r.ReadString();
        version = r.ReadString();
    }
};

struct LoginSuccessMsg {
    static constexpr std::string_view kName = "LoginSuccessMsg";
    void Serialize(NetworkWriter&) const {}
    void Deserialize(NetworkReader&) {}
};

struct ErrorMsg {
    static constexpr std::string_view kName = "ErrorMsg";
    std::string text;
    bool causesDisconnect = false;
    void Serialize(NetworkWriter& w) const {
        w.WriteString(text);
        w.WriteBool(causesDisconnect);
    }
    void Deserialize(NetworkReader& r) {
        text = r.ReadString();
        causesDisconnect = r.ReadBool();
    }
};

struct CharacterPreview {
    std::string name;
    /// Object name of the character's class template.
    std::string className;
};

struct CharactersAvailableMsg {
    static constexpr std::string_view kName = "CharactersAvailableMsg";
    /// No value is written as the count -1.
    std::optional<std::vector<CharacterPreview>> characters;

    /// One preview per player, in order: its name and class name.
    void Load(const std::vector<Player*>& players);
    std::size_t size() const { return characters ? characters->size() : 0; }

    void Serialize(NetworkWriter& w) const {
        if (!characters) {
            w.WriteInt32(-1);
            return;
        }
        w.WriteInt32(static_cast<int32_t>(characters->size()));
        for (const auto& c : *characters) {
            w.WriteString(c.name);
            w.WriteString(c.className);
        }
    }
    void Deserialize(NetworkReader& r) {
        // Each entry takes at least its two string prefixes; a larger count is refused.
        const int32_t count = r.ReadInt32();
        if (count < 0) {
            characters.reset();
            return;
        }
        if (static_cast<std::size_t>(count) > r.remaining())
            throw InvalidMessage("character count larger than the message");
        characters.emplace();
        // An entry takes at least its two 2-byte string prefixes: reserve no more than fit.
        characters->reserve(std::min(static_cast<std::size_t>(count), r.remaining() / 4));
        for (int32_t i = 0; i < count; ++i) {
            CharacterPreview preview;
            preview.name = r.ReadString();
            preview.className = r.ReadString();
            characters->push_back(std::move(preview));
        }
    }
};

struct CharacterCreateMsg {
    static constexpr std::string_view kName = "CharacterCreateMsg";
    std::string name;
    /// Position in the player class list.
    int32_t classIndex = 0;
    void Serialize(NetworkWriter& w) const {
        w.WriteString(name);
        w.WriteInt32(classIndex);
    }
    void Deserialize(NetworkReader& r) {
        name = r.ReadString();
        classIndex = r.ReadInt32();
    }
};

/// `value` is an index into the last character list.
struct CharacterSelectMsg {
    static constexpr std::string_view kName = "CharacterSelectMsg";
    int32_t value = 0;
    void Serialize(NetworkWriter& w) const { w.WriteInt32(value); }
    void Deserialize(NetworkReader& r) { value = r.ReadInt32(); }
};

struct CharacterDeleteMsg {
    static constexpr std::string_view kName = "CharacterDeleteMsg";
    int32_t value = 0;
    void Serialize(NetworkWriter& w) const { w.WriteInt32(value); }
    void Deserialize(NetworkReader& r) { value = r.ReadInt32(); }
};

}  // namespace survival
