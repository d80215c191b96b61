#pragma once
// The physics world's bodies on a uniform grid of columns over the ground plane, for the box
// queries that gather candidates (a character's move asks one or more per step). Bullet's box
// tree answers the same, but its nodes are scattered and every moved capsule reshapes it; a
// cell lookup costs a few probes, and each cell keeps its bodies' boxes at hand. Bodies wider
// than a few cells (the ground) sit in one list that every query looks at.

#include <cstdint>
#include <vector>

#include "engine/math/vector.h"

namespace survival::physics_detail {

struct Body;

class BodyGrid {
  public:
    /// What the grid keeps on each body.
    struct Entry {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool listed = false;
        /// In the list of wide bodies instead of cells.
        bool wide = false;
        /// Order of arrival, which orders what a query finds.
        uint64_t serial = 0;
        /// The box the body was listed with.
        Vec3 min{0, 0, 0}, max{0, 0, 0};
        /// Where its item lies when it covers a single cell, the common case of a moving
        /// capsule: its cell and place in it, so a move needs no lookup. -1 otherwise.
        int32_t cell = -1;
        uint32_t index = 0;
    };
    /// A body's box where the grid lists it.
    struct Item {
        Vec3 min{0, 0, 0}, max{0, 0, 0};
        /// The first cell the body covers, which decides where a query meets it.
        int32_t x0 = 0, z0 = 0;
        uint64_t serial = 0;
        Body* body = nullptr;
    };

    /// `entry` names the member of Body where this grid keeps what it knows of the body, so that
    /// a body can be on more than one grid.
    explicit BodyGrid(Entry Body::*entry);

    /// Puts `body` where its box [min, max] lies, or moves it there.
    void Place(Body& body, const Vec3& min, const Vec3& max);
    void Erase(Body& body);
    /// Whether a query of the box [min, max] is one this grid answers; a box over more cells
    /// than that is better asked of the whole world.
    bool Answers(const Vec3& min, const Vec3& max) const;
    /// The bodies whose boxes touch [min, max], each once, in the order they came to the grid.
    /// Only for boxes it Answers.
    const std::vector<Item>& Near(const Vec3& min, const Vec3& max);

  private:
    struct Slot {
        uint64_t key = 0;
        uint32_t cell = 0;
        bool used = false;
    };
    /// The cells of the box into `entry`'s range; false when the box is too wide for cells.
    static bool RangeOf(const Vec3& min, const Vec3& max, Entry& entry);
    /// The cell at (x, z), made when `create`; nullptr when there is none.
    std::vector<Item>* Cell(int32_t x, int32_t z, bool create);
    /// Index of the cell at (x, z) in cells_, made when `create`; -1 when there is none.
    int32_t CellIndex(int32_t x, int32_t z, bool create);
    /// The same from the hashed slots, which hold every cell.
    int32_t HashedCellIndex(int32_t x, int32_t z, bool create);
    /// Where (x, z) lies in the dense table, or kOutside.
    std::size_t DenseAt(int32_t x, int32_t z) const;
    /// Enters a made cell in the dense table, growing that to take it in if it stays small.
    void Cover(int32_t x, int32_t z, int32_t cell);
    static constexpr std::size_t kOutside = ~std::size_t{0};
    /// Takes the item of `body` out of `list` (cell `cell`, or -1 for the wide list).
    void RemoveFrom(std::vector<Item>& list, int32_t cell, const Body& body);
    void Grow();
    /// Calls `each(list)` for the lists that hold `entry`.
    template <class Each>
    void ForEachList(const Entry& entry, Each&& each);

    Entry Body::*entry_;
    std::vector<Slot> slots_;
    /// The cells of a rectangle that takes in those made so far while it stays small, row by
    /// row (-1: none made there): a lookup there reads one entry of a table that stays in the
    /// cache, where a hashed slot is a miss.
    struct Dense {
        std::vector<int32_t> cells;
        int32_t x0 = 0, z0 = 0;
        int64_t width = 0, depth = 0;
    };
    Dense dense_;
    std::vector<std::vector<Item>> cells_;
    std::vector<Item> wide_;
    std::vector<Item> found_;
    uint64_t nextSerial_ = 0;
};

}  // namespace survival::physics_detail
