#pragma once
// Animation parameters by name (bool, float, trigger), playback speed and the current state's
// normalized time. Game code writes the parameters on server and clients alike; the client's
// drawing reads them. Parameters are created on first write unless `parameters` declares
// them; writing a parameter with the wrong type is logged and dropped.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace survival {

enum class AnimatorParameterType { Bool, Float, Trigger };

class Animator : public Component {
  public:
    /// Declared parameters as "name:bool", "name:float" or "name:trigger"; when any are
    /// declared, writes to other names are logged and dropped.
    std::vector<std::string> parameters;
    /// Playback speed of the current state; 0 stands still.
    float speed = 1;
    /// Seconds one pass of the current state takes.
    float stateLength = 1;
    /// Whether the current state repeats (normalized time runs on past 1).
    bool loop = true;
    /// The state that plays first.
    std::string defaultState = "Idle";

    template <class V>
    void Fields(V& v) {
        v("parameters", parameters);
        v("speed", speed);
        v("stateLength", stateLength);
        v("loop", loop);
        v("defaultState", defaultState);
    }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    /// Sets a trigger; it stays set until consumed or reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    /// Reads and clears a trigger (what a state transition does).
    bool ConsumeTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    /// Starts a state from the beginning.
    void Play(std::string state, float normalizedTime = 0);
    const std::string& currentState() const { return state_; }
    /// Passes through the current state: 0 at its start, 1 after one pass, and on beyond 1
    /// for looping states (the fraction is the phase).
    float normalizedTime() const { return normalizedTime_; }
    /// Moves the current state on by `dt` seconds of game time (Update does this).
    void Advance(float dt);

  protected:
    void Awake() override;
    void Update() override;

  private:
    struct Parameter {
        AnimatorParameterType type;
        float value = 0;  // bools and triggers as 0 or 1
    };
    Parameter* Writable(std::string_view name, AnimatorParameterType type);
    const Parameter* Readable(std::string_view name, AnimatorParameterType type) const;

    struct Named {
        std::string name;
        Parameter parameter;
    };
    /// A short list side by side in memory, searched in order: a client animates every player
    /// it sees, a dozen parameters each a frame, and a hashed map's scattered nodes made each
    /// lookup wait on memory (several times slower).
    std::vector<Named> values_;
    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    bool declared_ = false;
    std::string state_;
    float normalizedTime_ = 0;
};

}  // namespace survival
