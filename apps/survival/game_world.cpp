/*
 * Prepares a world for play in steps that the caller runs in order: load the content, create the
 * world with it, load the scene, then apply the round options. The last step edits an object that
 * the scene brings in, so it has no effect before the scene is loaded.
 */
#include "apps/survival/game_world.h"

#include "apps/survival/components.h"
#include "engine/app/scene_manager.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics_world.h"
#include "game/match/match_round.h"
#include "game/session/session_manager.h"

namespace survival {

std::shared_ptr<const Content> LoadContentOrLog(const Options& options) {
    try {
        return LoadGameContent(options.contentFolder);
    } catch (const ContentError& e) {
        log::Error(std::string("content: ") + e.what());
        return nullptr;
    }
}

SessionManager* LoadGameScene(World& world, const Options& options, bool navigation) {
    PhysicsWorld::Of(world);
    auto& scenes = world.AddSystem<app::SceneManager>(world);
    // The listener must be in place before LoadScene below, or the first scene would get no
    // navigation mesh. It captures the world by reference, which is valid while the scene manager
    // belongs to that world.
    if (navigation)
        scenes.onSceneLoaded.AddListener(
            [&world](const SceneDescription&) { BuildNavMesh(world, NavMeshSettings{}); });
    if (!scenes.LoadScene(options.scene)) return nullptr;
    auto* manager = world.FindObjectOfType<SessionManager>();
    if (!manager) log::Error("scene " + options.scene + " has no session manager");
    return manager;
}

void ApplyRoundOptions(World& world, const Options& options) {
    MatchRound* match = world.FindObjectOfType<MatchRound>();
    if (!match) return;
    // Zero is a real choice here, rounds off, so "not given" is -1; for the length, zero itself
    // means not given.
    if (options.minPlayers >= 0) match->minPlayers = options.minPlayers;
    if (options.roundLength > 0) match->roundLength = options.roundLength;
    if (match->minPlayers > 0)
        log::Info("rounds on: " + std::to_string(match->minPlayers) + " player(s) start one");
}

}  // namespace survival
