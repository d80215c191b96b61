/*
 * Maps net ids to objects by probing from an id's home slot until the id or a free slot turns up.
 * Insert keeps the table at most half full, so each walk meets a free slot, and Erase closes gaps
 * that would hide later entries.
 */
#include "engine/net/net_id_index.h"

namespace survival {

NetworkIdentity* NetIdIndex::Find(uint32_t netId) const {
    if (netId == 0 || slots_.empty()) return nullptr;
    for (std::size_t slot = Home(netId);; slot = Next(slot)) {
        if (slots_[slot].netId == netId) return slots_[slot].identity;
        if (slots_[slot].netId == 0) return nullptr;
    }
}

void NetIdIndex::Insert(uint32_t netId, NetworkIdentity* identity) {
    if (netId == 0) return;
    // At most half full: probes stay short.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    std::size_t slot = Home(netId);
    while (slots_[slot].netId != 0 && slots_[slot].netId != netId)
        slot = Next(slot);
    if (slots_[slot].netId == 0) ++size_;
    slots_[slot] = {netId, identity};
}

void NetIdIndex::Erase(uint32_t netId) {
    if (netId == 0 || slots_.empty()) return;
    std::size_t hole = Home(netId);
    while (slots_[hole].netId != netId) {
        if (slots_[hole].netId == 0) return;
        hole = Next(hole);
    }
    // Moves back each later entry of the run that the hole would cut off from its home slot.
    for (std::size_t slot = Next(hole); slots_[slot].netId != 0; slot = Next(slot)) {
        const std::size_t home = Home(slots_[slot].netId);
        // The second case covers a run that wraps past the end. With 64 slots, hole 62 and slot 1,
        // an entry with home 63 stays, while one with home 62 moves into the hole.
        const bool reachable =
            hole < slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (reachable) continue;
        slots_[hole] = slots_[slot];
        hole = slot;
    }
    slots_[hole] = {};
    --size_;
}

void NetIdIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    // The size must stay a power of two for the masks in Home and Next.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_ = 0;
    for (const Slot& slot : old)
        if (slot.netId != 0) Insert(slot.netId, slot.identity);
}

}  // namespace survival
