#pragma once
// Spawned objects by net id in one flat table (open addressing, linear probing): a lookup
// reads one slot, or a few next to each other, where a node-based map follows pointers.
// Net id 0 means "none" and marks a free slot.

#include <cstdint>
#include <vector>

namespace survival {

class NetworkIdentity;

class NetIdIndex {
  public:
    NetworkIdentity* Find(uint32_t netId) const;
    /// Adds or replaces; `netId` must not be 0.
    void Insert(uint32_t netId, NetworkIdentity* identity);
    void Erase(uint32_t netId);
    std::size_t size() const { return size_; }

  private:
    struct Slot {
        uint32_t netId = 0;
        NetworkIdentity* identity = nullptr;
    };
    // Net ids are handed out in sequence: their low bits spread them over the slots as they are.
    std::size_t Home(uint32_t netId) const { return netId & (slots_.size() - 1); }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    void Grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace survival
