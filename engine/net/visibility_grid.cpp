#include "engine/net/visibility_grid.h"

#include <cmath>
#include <limits>

namespace survival {

int32_t VisibilityGrid::Cell(float v) const {
    const double cell = std::floor(static_cast<double>(v) / cellSize_);
    // Far-away or broken positions all land in the outermost cells instead of overflowing.
    constexpr double kLimit = std::numeric_limits<int32_t>::max() - 1;
    if (!(cell > -kLimit)) return static_cast<int32_t>(-kLimit);
    if (!(cell < kLimit)) return static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(cell);
}

void VisibilityGrid::SetCellSize(float cellSize) {
    cellSize = cellSize > 0 ? cellSize : 1;
    if (cellSize != cellSize_) cells_.clear();
    cellSize_ = cellSize;
    Clear();
}

void VisibilityGrid::Clear() {
    // Cells once visited stay for reuse; a world roamed far and wide lets them go now and then.
    if (cells_.size() > 4096) cells_.clear();
    for (auto& [key, entries] : cells_)
        entries.clear();
}

void VisibilityGrid::Add(const Vec3& position, NetworkConnection* connection) {
    cells_[Key(Cell(position.x), Cell(position.z))].push_back({position, connection});
}

void VisibilityGrid::Query(const Vec3& point, float range,
                           std::vector<NetworkConnection*>& found) const {
    const int32_t cx = Cell(point.x), cz = Cell(point.z);
    const float rangeSquared = range * range;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dz = -1; dz <= 1; ++dz) {
            auto it = cells_.find(Key(cx + dx, cz + dz));
            if (it == cells_.end()) continue;
            for (const Entry& entry : it->second) {
                const Vec3 d = entry.position - point;
                if (glm::dot(d, d) <= rangeSquared) found.push_back(entry.connection);
            }
        }
}

}  // namespace survival
