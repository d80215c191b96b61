#pragma once
// Wire encodings of items and slots (every integer int32, little-endian):
//   item (12 bytes): hash, ammo, durability
//   slot (16 bytes): the item, then amount

#include "engine/net/network_codec.h"
#include "game/items/item_slot.h"

namespace survival {

template <>
struct NetworkCodec<Item> {
    static constexpr std::size_t kMinBytes = 12;
    static void Write(NetworkWriter& w, const Item& item) {
        w.WriteInt32(item.hash);
        w.WriteInt32(item.ammo);
        w.WriteInt32(item.durability);
    }
    static void Read(NetworkReader& r, Item& item) {
        item.hash = r.ReadInt32();
        item.ammo = r.ReadInt32();
        item.durability = r.ReadInt32();
    }
};

template <>
struct NetworkCodec<ItemSlot> {
    static constexpr std::size_t kMinBytes = 16;
    static void Write(NetworkWriter& w, const ItemSlot& slot) {
        NetworkCodec<Item>::Write(w, slot.item);
        w.WriteInt32(slot.amount);
    }
    static void Read(NetworkReader& r, ItemSlot& slot) {
        NetworkCodec<Item>::Read(r, slot.item);
        slot.amount = r.ReadInt32();
    }
};

}  // namespace survival
