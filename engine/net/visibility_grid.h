#pragma once
// A flat grid over x and z that finds the connections whose player is near a point, so that
// observer rebuilds with a visibility range stay cheap in large worlds.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/vector.h"

namespace survival {

class NetworkConnection;

class VisibilityGrid {
  public:
    /// `cellSize` is the visibility range: a point's neighbours lie in the 3 x 3 cells around it.
    explicit VisibilityGrid(float cellSize) { SetCellSize(cellSize); }
    /// Empties the grid; a new cell size also forgets the cells themselves.
    void SetCellSize(float cellSize);
    float cellSize() const { return cellSize_; }
    /// Empties every cell but keeps its storage, so that refilling it allocates nothing.
    void Clear();
    void Add(const Vec3& position, NetworkConnection* connection);
    /// Appends every connection whose position is within `range` of `point` to `found`.
    void Query(const Vec3& point, float range, std::vector<NetworkConnection*>& found) const;

  private:
    struct Entry {
        Vec3 position;
        NetworkConnection* connection;
    };
    int64_t Key(int32_t x, int32_t z) const {
        return static_cast<int64_t>(x) << 32 ^ static_cast<uint32_t>(z);
    }
    int32_t Cell(float v) const;

    float cellSize_ = 1;
    std::unordered_map<int64_t, std::vector<Entry>> cells_;
};

}  // namespace survival
