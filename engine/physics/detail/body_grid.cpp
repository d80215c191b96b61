#include "engine/physics/detail/body_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet.h"

namespace survival::physics_detail {

namespace {
/// Edge of a cell, metres: about the box a walking capsule's move asks for.
constexpr float kCell = 4;
/// A body spanning more cells than this along x or z goes to the wide list.
constexpr int32_t kWideCells = 8;
/// Queries over more cells than this walk the world's tree instead.
constexpr int64_t kMostQueryCells = 256;
/// Beyond this the cell index would not fit: such boxes are wide.
constexpr float kFarthest = 1e8f;

uint64_t KeyOf(int32_t x, int32_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

std::size_t HashOf(uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

bool Touches(const btBroadphaseProxy& proxy, const Vec3& min, const Vec3& max) {
    const btVector3& lo = proxy.m_aabbMin;
    const btVector3& hi = proxy.m_aabbMax;
    return !(hi.x() < min.x || max.x < lo.x() || hi.y() < min.y || max.y < lo.y() ||
             hi.z() < min.z || max.z < lo.z());
}

void EraseFrom(std::vector<Body*>& list, Body* body) {
    auto it = std::find(list.begin(), list.end(), body);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
}  // namespace

bool BodyGrid::RangeOf(const Vec3& min, const Vec3& max, Entry& entry) {
    for (const float v : {min.x, min.z, max.x, max.z})
        if (!(std::fabs(v) < kFarthest)) return false;
    entry.x0 = static_cast<int32_t>(std::floor(min.x / kCell));
    entry.z0 = static_cast<int32_t>(std::floor(min.z / kCell));
    entry.x1 = static_cast<int32_t>(std::floor(max.x / kCell));
    entry.z1 = static_cast<int32_t>(std::floor(max.z / kCell));
    return entry.x1 - entry.x0 < kWideCells && entry.z1 - entry.z0 < kWideCells;
}

void BodyGrid::Place(Body& body, const Vec3& min, const Vec3& max) {
    Entry& entry = body.grid;
    Entry next = entry;
    const bool fits = RangeOf(min, max, next);
    if (entry.listed) {
        if (!fits && entry.wide) return;
        if (fits && !entry.wide && next.x0 == entry.x0 && next.z0 == entry.z0 &&
            next.x1 == entry.x1 && next.z1 == entry.z1)
            return;
        Unlist(body);
    } else {
        entry.serial = nextSerial_++;
    }
    entry.listed = true;
    entry.wide = !fits;
    if (!fits) {
        wide_.push_back(&body);
        return;
    }
    entry.x0 = next.x0;
    entry.z0 = next.z0;
    entry.x1 = next.x1;
    entry.z1 = next.z1;
    for (int32_t x = entry.x0; x <= entry.x1; ++x)
        for (int32_t z = entry.z0; z <= entry.z1; ++z)
            Cell(x, z, true)->push_back(&body);
}

void BodyGrid::Erase(Body& body) {
    if (body.grid.listed) Unlist(body);
    body.grid.listed = false;
}

void BodyGrid::Unlist(Body& body) {
    const Entry& entry = body.grid;
    if (entry.wide) {
        EraseFrom(wide_, &body);
        return;
    }
    for (int32_t x = entry.x0; x <= entry.x1; ++x)
        for (int32_t z = entry.z0; z <= entry.z1; ++z)
            if (std::vector<Body*>* cell = Cell(x, z, false)) EraseFrom(*cell, &body);
}

bool BodyGrid::Answers(const Vec3& min, const Vec3& max) const {
    Entry range;
    if (!RangeOf(min, max, range)) return false;
    const int64_t cells = (static_cast<int64_t>(range.x1) - range.x0 + 1) *
                          (static_cast<int64_t>(range.z1) - range.z0 + 1);
    return cells <= kMostQueryCells;
}

const std::vector<Body*>& BodyGrid::Near(const Vec3& min, const Vec3& max) {
    found_.clear();
    Entry range;
    RangeOf(min, max, range);
    const uint64_t stamp = ++stamp_;
    auto visit = [&](Body* body) {
        if (body->grid.stamp == stamp) return;
        body->grid.stamp = stamp;
        if (Touches(*body->object->getBroadphaseHandle(), min, max)) found_.push_back(body);
    };
    for (Body* body : wide_)
        visit(body);
    for (int32_t x = range.x0; x <= range.x1; ++x)
        for (int32_t z = range.z0; z <= range.z1; ++z)
            if (const std::vector<Body*>* cell = Cell(x, z, false))
                for (Body* body : *cell)
                    visit(body);
    std::sort(found_.begin(), found_.end(),
              [](const Body* a, const Body* b) { return a->grid.serial < b->grid.serial; });
    return found_;
}

std::vector<Body*>* BodyGrid::Cell(int32_t x, int32_t z, bool create) {
    if (slots_.empty()) {
        if (!create) return nullptr;
        slots_.resize(1024);
    }
    const uint64_t key = KeyOf(x, z);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashOf(key, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.used && slot.key == key) return &cells_[slot.cell];
        if (slot.used) continue;
        if (!create) return nullptr;
        if ((cells_.size() + 1) * 2 > slots_.size()) {
            Grow();
            return Cell(x, z, true);
        }
        slot = {key, static_cast<uint32_t>(cells_.size()), true};
        return &cells_.emplace_back();
    }
}

void BodyGrid::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) continue;
        std::size_t i = HashOf(slot.key, mask);
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

}  // namespace survival::physics_detail
