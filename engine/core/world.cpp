/*
 * Owns a world's objects in reusable slots and drives their components frame by frame. Tick moves
 * the time on, delivers pending Starts, runs as many fixed steps as are due, then Update, timers,
 * routines and LateUpdate, and destroys last. Each phase has its own component list in creation
 * order; idle, paused or disabled components drop out of it and are merged back through Relist.
 * Destroy only marks and queues, and ProcessDestruction frees the memory once the callbacks have
 * run, so raw pointers in the lists stay valid during a frame. Slot generations and removal counts
 * tell Ref handles that their target is gone.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/prefetch.h"

namespace survival {

namespace {
// A fixed step is due when the accumulator holds it up to rounding: 0.02 s frames must give
// exactly one step each.
constexpr double kStepTolerance = 1e-7;
constexpr uint8_t kAllPhases =
    Component::kFixedUpdatePhase | Component::kUpdatePhase | Component::kLateUpdatePhase;
}  // namespace

World::World(std::shared_ptr<const Content> content)
    : content_(std::move(content)), ownClock_(std::make_shared<ManualClock>()) {
    // Until SetClock brings another clock, real time follows the dt handed to Tick.
    clock_ = ownClock_;
}

World::~World() {
    // Makes Destroy ignore delays, as no later frame will come to carry them out.
    tearingDown_ = true;
    // Objects go first, with their callbacks, while systems and registries still exist.
    for (auto& slot : slots_)
        if (slot.object && !slot.object->transform().parent()) Destroy(*slot.object);
    ProcessDestruction();
    systems_.clear();
    registries_.clear();
}

void World::SetClock(std::shared_ptr<const Clock> clock) {
    clock_ = clock ? std::move(clock) : ownClock_;
    // Shifts the start so that real time runs on without a jump: at 12 s, a new clock reading 100
    // gets start 88, and its 100.5 then reads as 12.5 s.
    clockStart_ = clock_->Now() - time_.realtime_;
}

// --- objects --------------------------------------------------------------------------

GameObject& World::NewObject(std::string name, Transform* parent, bool constructed) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // The slot's generation was raised when it was freed, so ids of its former object do not
        // match the new one.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object =
        std::make_unique<GameObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    GameObject& object = *slot.object;
    object.constructed_ = constructed;
    ++liveObjects_;
    // Keeps the local values, so a new object starts at its parent's place and not at the world's
    // origin.
    if (parent) object.transform().SetParent(parent, false);
    return object;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

GameObject& World::CreateUnconstructedObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

// Marks the whole tree before waking any of it, so that a callback which reaches another object of
// the tree finds it constructed.
void World::FinishConstruction(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    for (GameObject* object : tree)
        object->constructed_ = true;
    if (!root.activeInHierarchy()) return;
    // Wake parents before children, each object's components in order.
    std::vector<GameObject*> order{&root};
    for (std::size_t i = 0; i < order.size(); ++i) {
        GameObject* object = order[i];
        // Its children are not added to `order` either, so the whole branch below an inactive
        // object stays asleep.
        if (!object->activeSelf_) continue;
        object->WakeAndEnable();
        for (Transform* child : object->transform().children())
            order.push_back(&child->gameObject());
    }
}

// Puts each parent before its children. ProcessDestruction relies on this when it frees objects
// from the back.
void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children())
        CollectSubtree(child->gameObject(), out);
}

void World::Destroy(GameObject& object, float delay) {
    if (&object.world() != this || object.destroying_) return;
    if (delay > 0 && !tearingDown_) {
        // Keeps the id and not a pointer, as the object may be destroyed by other means before the
        // delay ends.
        delayedDestroys_.push_back({object.id(), time_.time_ + delay});
        return;
    }
    // The whole tree is marked at once: from here the searches and RunPhase pass over it, though
    // its memory stays until ProcessDestruction. Only the root is queued, as the tree is collected
    // again there.
    std::vector<GameObject*> tree;
    CollectSubtree(object, tree);
    for (GameObject* o : tree) {
        o->destroying_ = true;
        for (auto& c : o->components_)
            c->destroyRequested_ = true;
    }
    destroyQueue_.push_back(object.id());
}

void World::Destroy(Component& component) {
    if (&component.world() != this || component.destroyRequested_) return;
    component.destroyRequested_ = true;
    componentDestroyQueue_.push_back(&component);
}

GameObject* World::Find(ObjectId id) const {
    return detail::FindObject(const_cast<World*>(this), id);
}

// Looks through the slots from the front and takes the first match. Reused slots mean that this
// need not be the oldest object of that name. Inactive objects are not found.
GameObject* World::FindByName(std::string_view name) const {
    for (const auto& slot : slots_)
        if (slot.object && !slot.object->destroying_ && slot.object->name() == name &&
            slot.object->activeInHierarchy())
            return slot.object.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& slot : slots_)
        if (slot.object && !slot.object->destroying_ && slot.object->CompareTag(tag) &&
            slot.object->activeInHierarchy())
            return slot.object.get();
    return nullptr;
}

std::vector<GameObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& slot : slots_)
        if (slot.object && !slot.object->destroying_ && slot.object->CompareTag(tag) &&
            slot.object->activeInHierarchy())
            found.push_back(slot.object.get());
    return found;
}

// Visits inactive objects and those marked for destruction as well. `visit` must not create
// objects, since slots_ could move under the loop.
void World::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    for (const auto& slot : slots_)
        if (slot.object) visit(*slot.object);
}

bool World::Usable(const Component& component) {
    return !component.destroyed_ && !component.destroyRequested_ &&
           component.gameObject().activeInHierarchy();
}

// The new serial is the highest so far, so appending keeps every list sorted. The component enters
// all phases, and RunPhase drops it from those where it is idle.
void World::RegisterComponent(Component& component) {
    component.serial_ = nextSerial_++;
    components_.push_back(&component);
    ++componentVersion_;
    for (auto& list : phaseComponents_)
        list.push_back(&component);
    component.listedPhases_ = kAllPhases;
}

void World::Relist(Component& component) {
    // A new component is in every list already.
    if (component.relistQueued_ || component.destroyed_ || component.listedPhases_ == kAllPhases)
        return;
    // Queued and not inserted at once, because RunPhase may be walking the list right now. The
    // flag keeps a component from being queued twice.
    component.relistQueued_ = true;
    relisting_.push_back(&component);
}

// Puts components back into the phases they can run in again. One that is still disabled leaves
// the queue without being listed and needs another Relist later.
void World::MergeRelisted() {
    if (relisting_.empty()) return;
    // Serials follow creation, the order every list keeps.
    std::sort(relisting_.begin(), relisting_.end(),
              [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    for (std::size_t phase = 0; phase < phaseComponents_.size(); ++phase) {
        const auto bit = static_cast<uint8_t>(1u << phase);
        mergeScratch_.clear();
        for (Component* c : relisting_)
            if (!(c->listedPhases_ & bit) && !((c->idlePhases_ | c->pausedPhases_) & bit) &&
                c->enableDelivered_ && !c->destroyRequested_) {
                c->listedPhases_ |= bit;
                mergeScratch_.push_back(c);
            }
        if (mergeScratch_.empty()) continue;
        std::vector<Component*>& list = phaseComponents_[phase];
        const std::size_t before = list.size();
        list.insert(list.end(), mergeScratch_.begin(), mergeScratch_.end());
        // Both parts are sorted already, so a merge is enough: serials 1, 4, 9 joined by 2, 7
        // become 1, 2, 4, 7, 9.
        std::inplace_merge(
            list.begin(), list.begin() + static_cast<std::ptrdiff_t>(before), list.end(),
            [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    }
    for (Component* c : relisting_)
        c->relistQueued_ = false;
    relisting_.clear();
}

void World::QueueStart(Component& component) {
    pendingStarts_.push_back(&component);
}

void World::RemoveSystem(WorldSystem& system) {
    std::erase_if(systems_, [&](const auto& s) { return s.get() == &system; });
}

// --- the frame ----------------------------------------------------------------------------

void World::RunPendingStarts() {
    // Index loop: Start may create components that also need starting.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        // Cleared before the checks, so that a component skipped as inactive can be queued again.
        c->startQueued_ = false;
        if (c->started_ || c->destroyed_ || c->destroyRequested_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
        // Set before the call, so that an entry queued again during Start is passed over.
        c->started_ = true;
        c->Start();
    }
    pendingStarts_.clear();
}

namespace {
/// How many components ahead RunPhase asks for their memory.
constexpr std::size_t kFetchAhead = 8;
}  // namespace

// Calls one phase's callback and closes the gaps in its list in the same pass: components that
// stay are written back at `kept`, and the leftover range up to `count` is erased at the end. With
// five entries of which two drop out, positions 3 and 4 are erased, and a component added
// meanwhile moves from 5 to 3.
void World::RunPhase(std::size_t phase, void (Component::*callback)()) {
    MergeRelisted();
    std::vector<Component*>& list = phaseComponents_[phase];
    const auto bit = static_cast<uint8_t>(1u << phase);
    // Components added during the phase have not started and are left for the next frame.
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The components lie all over the heap and most of a callback's time is waiting for
        // them to arrive: ask for those a few places ahead, and for the object of a nearer one
        // (its own memory has arrived by then).
        if (i + kFetchAhead < count) Prefetch(list[i + kFetchAhead], 128);
        if (i + kFetchAhead / 2 < count) Prefetch(list[i + kFetchAhead / 2]->object_, 192);
        Component* c = list[i];
        if (c->destroyRequested_ || !c->enableDelivered_ ||
            ((c->idlePhases_ | c->pausedPhases_) & bit)) {
            // Out until enabled or resumed: a disabled part of every other player's copy
            // would otherwise cost a look each frame.
            c->listedPhases_ &= static_cast<uint8_t>(~bit);
            continue;
        }
        list[kept++] = c;
        // Stays listed, since its Start is still to come.
        if (!c->started_) continue;
        (c->*callback)();
        // The callback may have made its own component idle or paused. Its place is taken back at
        // once, and the cleared bit lets MergeRelisted list it again.
        if ((c->idlePhases_ | c->pausedPhases_) & bit) {
            --kept;
            c->listedPhases_ &= static_cast<uint8_t>(~bit);
        }
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
               list.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::Tick(float dt) {
    if (dt < 0) dt = 0;
    ++time_.frameCount_;
    // Only game time is cut; the world's own clock gets the full dt. With the default limit, a
    // frame of 1 s moves the game by a third of a second and real time by 1 s.
    time_.deltaTime_ = std::min(dt, time_.maximumDeltaTime_);
    time_.time_ += time_.deltaTime_;
    ownClock_->Advance(dt);
    const double realtime = clock_->Now() - clockStart_;
    time_.realtimeDelta_ = realtime - time_.realtime_;
    time_.realtime_ = realtime;

    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->BeginFrame();
    RunPendingStarts();

    fixedAccumulator_ += time_.deltaTime_;
    const double step = time_.fixedDeltaTime_;
    // Time left over waits for the next frame: 0.05 s at a step of 0.02 gives two steps and
    // carries 0.01. A step of zero or less runs no fixed steps, where the loop would otherwise
    // never end.
    while (step > 0 && fixedAccumulator_ + kStepTolerance >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime_ += step;
        time_.inFixedStep_ = true;
        RunPhase(0, &Component::FixedUpdate);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->FixedStep(static_cast<float>(step));
        // Reset before the pending Starts, so that they read the frame's time and not the step's.
        time_.inFixedStep_ = false;
        RunPendingStarts();
    }
    // The tolerance can let a step run slightly early: 0.01999995 less 0.02 leaves a tiny negative
    // rest, which is dropped.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunPendingStarts();
    RunPhase(1, &Component::Update);
    timers_.Run(time_.time_);
    routines_.Run(time_);
    RunPhase(2, &Component::LateUpdate);
    // Comes after LateUpdate, so objects destroyed earlier in the frame stay in memory through all
    // its phases, and before EndFrame, so the systems finish the frame without them.
    ProcessDestruction();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->EndFrame();
}

// Swaps buffers, so the caller's capacity is used for the next moves. Clearing the flags lets a
// transform be listed again. The pointers handed out hold only until the next ProcessDestruction,
// which removes dead ones from the world's list but not from `moved`.
void World::TakeMovedTransforms(std::vector<Transform*>& moved) {
    moved.clear();
    std::swap(moved, movedTransforms_);
    for (Transform* t : moved)
        t->listedMoved_ = false;
}

void World::ProcessDestruction() {
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time_.time_ + 1e-6) {
            const ObjectId id = delayedDestroys_[i].id;
            // The next entry slides into place i, so i stays. Objects due now join the queue below
            // and go in this same pass.
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (GameObject* object = Find(id)) Destroy(*object);
        } else {
            ++i;
        }
    }

    // Keeps destroyed objects in memory until the callbacks are over and the lists below are
    // swept, as those still hold raw pointers to their components.
    std::vector<std::unique_ptr<GameObject>> graveyard;
    std::vector<std::unique_ptr<Component>> removedComponents;
    bool removedAny = false;
    // Callbacks may destroy more; keep going until nothing is left.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // Taken out of the member first, so that callbacks can queue more without disturbing this
        // loop; the outer loop picks those up.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : components) {
            if (c->destroyed_) continue;
            GameObject& owner = c->gameObject();
            if (c->enableDelivered_) {
                c->enableDelivered_ = false;
                c->OnDisable();
            }
            // A component that never woke gets no OnDestroy.
            if (c->awoken_) c->OnDestroy();
            // Handles go the slow way from here, which sees the component destroyed.
            ++slots_[owner.id().index].removals;
            // Set after the callbacks, so the component does not yet count as destroyed inside its
            // own OnDisable and OnDestroy.
            c->destroyed_ = true;
            owner.ComponentsChanged();
            c->lifetime_.reset();
            timers_.CancelAll(*c);
            routines_.StopAll(*c);
            removedAny = true;
            auto& list = owner.components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    // Leaves the owner's list but not memory: the sweeps at the end still read its
                    // destroyed_ flag.
                    removedComponents.push_back(std::move(*it));
                    list.erase(it);
                    break;
                }
        }

        auto roots = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (ObjectId id : roots) {
            GameObject* root = Find(id);
            // An earlier root's tree may have included this object already.
            if (!root) continue;
            std::vector<GameObject*> tree;
            CollectSubtree(*root, tree);
            // Runs over the whole tree before the first OnDestroy, so no component is torn down
            // while others of its tree are still enabled.
            for (GameObject* o : tree)
                o->DisableAll();
            for (GameObject* o : tree) {
                // Handles go the slow way from here, which sees the destroyed components.
                ++slots_[o->id().index].removals;
                for (auto& c : o->components_) {
                    if (c->destroyed_) continue;
                    if (c->awoken_) c->OnDestroy();
                    c->destroyed_ = true;
                    o->ComponentsChanged();
                    c->lifetime_.reset();
                    timers_.CancelAll(*c);
                    routines_.StopAll(*c);
                }
            }
            removedAny = true;
            // Takes the root out of a surviving parent's children and its watches off the
            // ancestors, which would otherwise keep a pointer to freed memory.
            root->transform().DetachFromParent();
            for (GameObject* o : tree) {
                Slot& slot = slots_[o->id().index];
                graveyard.push_back(std::move(slot.object));
                // From here old ids no longer match the slot. Generation 0 means no object, so
                // after 4294967295 the count goes on at 1.
                if (++slot.generation == 0) slot.generation = 1;
                freeSlots_.push_back(o->id().index);
                --liveObjects_;
            }
        }
    }
    if (removedAny) {
        ++componentVersion_;
        // The graveyard still holds the objects, so their transforms can be read here.
        std::erase_if(movedTransforms_,
                      [](const Transform* t) { return t->gameObject().destroying_; });
        // These sweeps read each component, so they must come before the graveyard is emptied.
        std::erase_if(components_, [](const Component* c) { return c->destroyed_; });
        for (auto& list : phaseComponents_)
            std::erase_if(list, [](const Component* c) { return c->destroyed_; });
        std::erase_if(pendingStarts_, [](const Component* c) { return c->destroyed_; });
        std::erase_if(relisting_, [](const Component* c) { return c->destroyed_; });
    }
    // Children go before their parents, so that a component's last words can still look up.
    while (!graveyard.empty())
        graveyard.pop_back();
}

}  // namespace survival
