/*
 * Builds the one table that ties component names in content to C++ types, and loads the content
 * with it. Each call to AllComponents makes a fresh registry, filled first by the engine modules
 * and then by the game modules. LoadGameContent passes such a registry to the loader together with
 * the item and recipe loaders, so a component type has to be registered here before a template or
 * scene can use it.
 */
#include "apps/survival/components.h"

#include "engine/anim/register_anim_components.h"
#include "engine/audio/register_audio_components.h"
#include "engine/nav/nav_components.h"
#include "engine/net/register_net_components.h"
#include "engine/physics/physics_components.h"
#include "engine/presentation/register_presentation_components.h"
#include "engine/ui/register_ui_components.h"
#include "game/chat/player_chat.h"
#include "game/controller/character_controller_velt.h"
#include "game/items/item_definitions.h"
#include "game/items/register_item_components.h"
#include "game/match/match_round.h"
#include "game/monsters/monster.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/player/register_movement_components.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"
#include "game/stations/recipe_registries.h"
#include "game/stations/register_station_components.h"
#include "game/survival/death_behaviours.h"

namespace survival {

ComponentRegistry AllComponents() {
    ComponentRegistry registry;
    // The presentation components are plain data, so the server knows them too.
    RegisterPresentationComponents(registry);
    RegisterUiComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterNavComponents(registry);
    RegisterNetComponents(registry);
    // These three are registered one by one, not through a module function. The string is the name
    // content uses, so changing it breaks the scenes and templates that mention it.
    registry.Register<Database>("Database");
    registry.Register<SessionManager>("SessionManager");
    registry.Register<LoginAuthenticator>("LoginAuthenticator");
    RegisterSurvivalComponents(registry);
    RegisterPlayerComponents(registry);
    RegisterChatComponents(registry);
    RegisterControllerComponents(registry);
    RegisterMovementComponents(registry);
    RegisterStationComponents(registry);
    RegisterItemComponents(registry);
    RegisterMonsterComponents(registry);
    RegisterMatchComponents(registry);
    return registry;
}

// The registry is a temporary that lives until Load returns. The result is shared and const, so
// its holders can read it but not alter it.
std::shared_ptr<const Content> LoadGameContent(const std::filesystem::path& folder) {
    return Content::Load(folder, AllComponents(), {ItemDefinitionsLoader(), RecipesLoader()});
}

}  // namespace survival
