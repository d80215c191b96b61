/*
 * Keeps the boxes of bodies in square columns over x and z, so that a box query reads the few
 * cells it covers plus one list of wide bodies. Place files a copy of the box in each list the
 * body belongs to and notes the range in the body's Entry, which later moves and Erase use to find
 * those copies again. A cell is looked up in the dense rectangle first and in the hashed slots
 * when it lies outside. Cells are not removed when they empty, so an index into cells_ stays good,
 * while a pointer to a cell lasts only until another is made.
 */
#include "engine/physics/detail/body_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet.h"

namespace survival::physics_detail {

namespace {
/// Edge of a cell, metres: twice the box a walking capsule's move asks for, so that most
/// queries read one to four cells (each a few cache misses) and a crowd shares them.
constexpr float kCell = 8;
/// A body spanning more cells than this along x or z goes to the wide list.
constexpr int32_t kWideCells = 8;
/// Queries over more cells than this walk the world's tree instead.
constexpr int64_t kMostQueryCells = 256;
/// Beyond this the cell index would not fit: such boxes are wide.
constexpr float kFarthest = 1e8f;
/// The most cells the table of the rectangle of cells in use covers (a quarter of a
/// megabyte): 2 km square with 8 m cells.
constexpr int64_t kMostDenseCells = 1 << 16;

uint64_t KeyOf(int32_t x, int32_t z) {
    // Going through uint32_t keeps a negative z from spreading its sign over the half that holds
    // x. Cover undoes this packing.
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

std::size_t HashOf(uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

bool Touches(const BodyGrid::Item& item, const Vec3& min, const Vec3& max) {
    // Boxes that just share a face count as touching. The single | evaluates the six tests without
    // a branch for each.
    return !((item.max.x < min.x) | (max.x < item.min.x) | (item.max.y < min.y) |
             (max.y < item.min.y) | (item.max.z < min.z) | (max.z < item.min.z));
}

BodyGrid::Item* Find(std::vector<BodyGrid::Item>& list, const Body* body) {
    for (BodyGrid::Item& item : list)
        if (item.body == body) return &item;
    return nullptr;
}
}  // namespace

bool BodyGrid::RangeOf(const Vec3& min, const Vec3& max, Entry& entry) {
    for (const float v : {min.x, min.z, max.x, max.z})
        if (!(std::fabs(v) < kFarthest)) return false;
    // floor, since a plain cast would round towards zero and put -1 m and 1 m in the same cell;
    // here they land in cells -1 and 0.
    entry.x0 = static_cast<int32_t>(std::floor(min.x / kCell));
    entry.z0 = static_cast<int32_t>(std::floor(min.z / kCell));
    entry.x1 = static_cast<int32_t>(std::floor(max.x / kCell));
    entry.z1 = static_cast<int32_t>(std::floor(max.z / kCell));
    // The last cell is included, so a difference of 7 means 8 cells, the widest range still kept
    // in cells.
    return entry.x1 - entry.x0 < kWideCells && entry.z1 - entry.z0 < kWideCells;
}

template <class Each>
void BodyGrid::ForEachList(const Entry& entry, Each&& each) {
    if (entry.wide) {
        each(wide_);
        return;
    }
    for (int32_t x = entry.x0; x <= entry.x1; ++x)
        for (int32_t z = entry.z0; z <= entry.z1; ++z)
            if (std::vector<Item>* cell = Cell(x, z, false)) each(*cell);
}

BodyGrid::BodyGrid(Entry Body::*entry) : entry_(entry) {}

void BodyGrid::Place(Body& body, const Vec3& min, const Vec3& max) {
    Entry& entry = body.*entry_;
    // A turn of an upright capsule leaves its box as it was.
    if (entry.listed && entry.min == min && entry.max == max) return;
    // The new range goes into a copy because the old one in entry is still needed to find the
    // body's present items.
    Entry next = entry;
    next.min = min;
    next.max = max;
    next.wide = !RangeOf(min, max, next);
    if (entry.listed && entry.wide == next.wide &&
        (entry.wide || (next.x0 == entry.x0 && next.z0 == entry.z0 && next.x1 == entry.x1 &&
                        next.z1 == entry.z1))) {
        // Still in the same lists: only the box changes.
        entry.min = min;
        entry.max = max;
        // The stored cell and index lead straight to the item, with no lookup or search.
        if (entry.cell >= 0) {
            Item& item = cells_[static_cast<std::size_t>(entry.cell)][entry.index];
            item.min = min;
            item.max = max;
            return;
        }
        // A body over several cells has a copy of its box in each, and all of them have to change
        // or queries would disagree by cell.
        ForEachList(entry, [&](std::vector<Item>& list) {
            if (Item* item = Find(list, &body)) {
                item->min = min;
                item->max = max;
            }
        });
        return;
    }
    // Erase reads the old range, so it has to run before entry is overwritten. A moved body keeps
    // its serial, and with it its place in query results; one that was erased and placed again
    // gets a new one.
    if (entry.listed)
        Erase(body);
    else
        next.serial = nextSerial_++;
    next.listed = true;
    next.cell = -1;
    entry = next;
    const Item item{min, max, entry.x0, entry.z0, entry.serial, &body};
    if (entry.wide) {
        wide_.push_back(item);
        return;
    }
    if (entry.x0 == entry.x1 && entry.z0 == entry.z1) {
        entry.cell = CellIndex(entry.x0, entry.z0, true);
        // Taken after CellIndex, which may add a cell and so move every list in cells_.
        std::vector<Item>& list = cells_[static_cast<std::size_t>(entry.cell)];
        entry.index = static_cast<uint32_t>(list.size());
        list.push_back(item);
        return;
    }
    for (int32_t x = entry.x0; x <= entry.x1; ++x)
        for (int32_t z = entry.z0; z <= entry.z1; ++z)
            Cell(x, z, true)->push_back(item);
}

void BodyGrid::RemoveFrom(std::vector<Item>& list, int32_t cell, const Body& body) {
    Item* item = nullptr;
    const Entry& own = body.*entry_;
    // A stored index is good only for the cell it was stored with; other lists are searched.
    if (cell >= 0 && own.cell == cell)
        item = &list[own.index];
    else
        item = Find(list, &body);
    if (!item) return;
    *item = list.back();
    list.pop_back();
    // When the removed item was the last, the pointer now stands at the end of the list and no
    // other body has moved.
    if (item == list.data() + list.size()) return;
    // The last item took the place of the removed one.
    Entry& moved = item->body->*entry_;
    // With A, B, C in a cell, removing A puts C at place 0, so its index goes from 2 to 0. A body
    // over several cells has cell -1 and keeps no index to correct.
    if (moved.cell == cell && cell >= 0) moved.index = static_cast<uint32_t>(item - list.data());
}

// Items hold plain pointers, so a body has to be erased before it is destroyed. Erasing one that
// is not listed does nothing.
void BodyGrid::Erase(Body& body) {
    Entry& entry = body.*entry_;
    if (!entry.listed) return;
    if (entry.cell >= 0) {
        RemoveFrom(cells_[static_cast<std::size_t>(entry.cell)], entry.cell, body);
    } else if (entry.wide) {
        RemoveFrom(wide_, -1, body);
    } else {
        for (int32_t x = entry.x0; x <= entry.x1; ++x)
            for (int32_t z = entry.z0; z <= entry.z1; ++z)
                if (const int32_t cell = CellIndex(x, z, false); cell >= 0)
                    RemoveFrom(cells_[static_cast<std::size_t>(cell)], cell, body);
    }
    entry.listed = false;
    entry.cell = -1;
}

bool BodyGrid::Answers(const Vec3& min, const Vec3& max) const {
    Entry range;
    if (!RangeOf(min, max, range)) return false;
    const int64_t cells = (static_cast<int64_t>(range.x1) - range.x0 + 1) *
                          (static_cast<int64_t>(range.z1) - range.z0 + 1);
    return cells <= kMostQueryCells;
}

// The result is the shared found_ list, which the next call overwrites.
const std::vector<BodyGrid::Item>& BodyGrid::Near(const Vec3& min, const Vec3& max) {
    found_.clear();
    Entry range;
    RangeOf(min, max, range);
    for (const Item& item : wide_)
        if (Touches(item, min, max)) found_.push_back(item);
    for (int32_t x = range.x0; x <= range.x1; ++x)
        for (int32_t z = range.z0; z <= range.z1; ++z) {
            const std::vector<Item>* cell = Cell(x, z, false);
            if (!cell) continue;
            // A body over x cells 2 to 4 met by a query over 3 to 6 is taken at max(2, 3) = 3 and
            // skipped at 4, so it is found once without a set of those seen.
            for (const Item& item : *cell)
                // A body over several cells is met in the first of them the query covers.
                if (x == std::max(item.x0, range.x0) && z == std::max(item.z0, range.z0) &&
                    Touches(item, min, max))
                    found_.push_back(item);
        }
    // Order within a cell changes as RemoveFrom fills gaps from the back. Serials are unique among
    // listed bodies, so sorting by them gives the same order whatever the cells' history.
    std::sort(found_.begin(), found_.end(),
              [](const Item& a, const Item& b) { return a.serial < b.serial; });
    return found_;
}

std::vector<BodyGrid::Item>* BodyGrid::Cell(int32_t x, int32_t z, bool create) {
    const int32_t cell = CellIndex(x, z, create);
    return cell < 0 ? nullptr : &cells_[static_cast<std::size_t>(cell)];
}

int32_t BodyGrid::CellIndex(int32_t x, int32_t z, bool create) {
    if (const std::size_t at = DenseAt(x, z); at != kOutside) {
        const int32_t cell = dense_.cells[at];
        // Inside the rectangle a -1 is a final answer for a plain lookup, because Cover enters
        // every cell made there; the hashed slots need no second look.
        if (cell >= 0 || !create) return cell;
    }
    const int32_t cell = HashedCellIndex(x, z, create);
    if (cell >= 0 && create) Cover(x, z, cell);
    return cell;
}

std::size_t BodyGrid::DenseAt(int32_t x, int32_t z) const {
    // Widened before subtracting, so cells far apart cannot overflow. An empty table has width 0
    // and puts every cell outside.
    const int64_t dx = static_cast<int64_t>(x) - dense_.x0;
    const int64_t dz = static_cast<int64_t>(z) - dense_.z0;
    if (dx < 0 || dz < 0 || dx >= dense_.width || dz >= dense_.depth) return kOutside;
    return static_cast<std::size_t>(dz * dense_.width + dx);
}

void BodyGrid::Cover(int32_t x, int32_t z, int32_t cell) {
    if (const std::size_t at = DenseAt(x, z); at != kOutside) {
        dense_.cells[at] = cell;
        return;
    }
    // Grown to take in the new cell while the rectangle stays small; a cell far out stays
    // with the hashed ones only.
    const bool first = dense_.width == 0;
    const int64_t x0 = first ? x : std::min<int64_t>(dense_.x0, x);
    const int64_t z0 = first ? z : std::min<int64_t>(dense_.z0, z);
    const int64_t x1 = first ? x : std::max<int64_t>(dense_.x0 + dense_.width - 1, x);
    const int64_t z1 = first ? z : std::max<int64_t>(dense_.z0 + dense_.depth - 1, z);
    // A rectangle of 256 by 256 cells is exactly the limit; one cell at (0, 0) and another at
    // (299, 299) would need 90000 entries, so the second stays hashed.
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostDenseCells) return;
    dense_.x0 = static_cast<int32_t>(x0);
    dense_.z0 = static_cast<int32_t>(z0);
    dense_.width = x1 - x0 + 1;
    dense_.depth = z1 - z0 + 1;
    // A new origin or width shifts every position, so the table is refilled from the slots. That
    // also takes in cells refused earlier that now lie inside, and the new cell itself, which was
    // hashed before this call.
    dense_.cells.assign(static_cast<std::size_t>(dense_.width * dense_.depth), -1);
    for (const Slot& slot : slots_)
        if (slot.used)
            if (const std::size_t at = DenseAt(static_cast<int32_t>(slot.key >> 32),
                                               static_cast<int32_t>(slot.key & 0xffffffffu));
                at != kOutside)
                dense_.cells[at] = static_cast<int32_t>(slot.cell);
}

int32_t BodyGrid::HashedCellIndex(int32_t x, int32_t z, bool create) {
    if (slots_.empty()) {
        if (!create) return -1;
        // The slot count has to stay a power of two, as size - 1 serves as the mask; Grow keeps
        // this by doubling.
        slots_.resize(1024);
    }
    const uint64_t key = KeyOf(x, z);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashOf(key, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.used && slot.key == key) return static_cast<int32_t>(slot.cell);
        if (slot.used) continue;
        // Slots are not freed, so the first unused one on the path proves the key absent.
        if (!create) return -1;
        // At most half the slots are filled, which also guarantees the probing ends: with 1024
        // slots, the 513th cell makes it 1026 and grows the table. The search then restarts, since
        // the slots have moved.
        if ((cells_.size() + 1) * 2 > slots_.size()) {
            Grow();
            return HashedCellIndex(x, z, true);
        }
        slot = {key, static_cast<uint32_t>(cells_.size()), true};
        cells_.emplace_back();
        return static_cast<int32_t>(cells_.size() - 1);
    }
}

void BodyGrid::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    // Taken after the swap, so it is the mask of the doubled table. Only slots are placed anew;
    // the cell indices they carry stay the same.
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
