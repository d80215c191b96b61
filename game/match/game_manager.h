#pragma once
// The start of a match in a world scene: a countdown "Zombies incoming in X" ... "I", one
// numeral a second, after which the world's first monster is let loose, and the switches of
// the on-screen control groups. The countdown runs on the server, which switches the monster
// on itself; clients get the numeral and show it in the text tagged "Counter".
//
// Wire layout: dirty bit 0 `countdown` (int32: the numeral showing, 10 down to 1; 0 none).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class GameObject;
class Monster;
class Text;

class GameManager : public NetworkComponentNonAlloc {
  public:
    static constexpr const char* k_CountdownText = "Zombies incoming in ";
    static constexpr const char* k_CounterTag = "Counter";
    static constexpr const char* k_ControllerTag = "UIController";
    /// The tag of the on-screen control groups that `activecontrol` switches.
    static constexpr const char* k_ControlGroupTag = "ControlGroup";

    /// Name of the object carrying the monster that waits for the countdown; empty for none.
    std::string zombie;
    std::array<std::string, 10> roman{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

    /// The numeral showing (10 down to 1), 0 while there is no countdown.
    SyncVar<int32_t> countdown{*this, 0};
    /// The on-screen controller panel, found by its tag.
    Ref<GameObject> ControllerPanel;
    /// The on-screen control groups; found by their tag when first switched.
    std::vector<Ref<GameObject>> controlls;
    /// The big text line of the countdown.
    Ref<Text> headerText;
    /// Server: raised once the last numeral has gone and the monster is on.
    Event<> onCountdownEnded;

    template <class V>
    void Fields(V& v) {
        v("zombie", zombie);
    }

    /// The world's manager: the last one created (a remote client's spawned copy wins over
    /// its scene copy).
    static GameManager* instance(World& world);
    /// "Zombies incoming in " + the numeral of `n` (1 to 10); empty for anything else.
    std::string CountdownText(int32_t n) const;

    /// Shows the controller panel (when there is one) and, on the server, starts the
    /// countdown again from X.
    void activePanel();
    /// Hides the controller panel; nothing when there is none.
    void deactivePanel();
    /// Flips every control group.
    void activecontrol();
    /// Hides every control group.
    void deactivecontroll();

    /// The monster that waits for the countdown, or nullptr.
    Monster* zombieMonster() const;
    /// Server: stops a running countdown and switches the monster off until the next one ends.
    void ResetCountdown();
    bool countingDown() const { return routine_ != 0; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Routine RunCountdown();
    void FindHeader();
    void ShowControllerPanel();
    void Show(int32_t n);
    void SetZombieOn(bool on);
    void FindControlGroups();

    RoutineId routine_ = 0;
    int32_t shown_ = 0;
    bool zombieParked_ = false;
};

}  // namespace survival
