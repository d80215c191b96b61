#pragma once
// Scalar helpers with the game's conventions: angles in degrees, rounding half to even.

#include <cmath>
#include <cstdint>

namespace survival::math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

template <class T>
constexpr T Clamp(T value, T min, T max) {
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Linear interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// Where `value` lies between a and b, clamped to [0, 1]; 0 when a equals b.
float InverseLerp(float a, float b, float value);

/// Moves `current` towards `target` by at most `maxDelta`, never overshooting.
float MoveTowards(float current, float target, float maxDelta);
/// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
/// MoveTowards for angles: takes the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Linear interpolation of angles along the short way, t clamped.
float LerpAngle(float a, float b, float t);
/// Wraps t into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);

/// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float value);
float Round(float value);
int FloorToInt(float value);
int CeilToInt(float value);
/// -1 for negative values, +1 otherwise (also for 0).
inline float Sign(float value) {
    return value >= 0 ? 1.0f : -1.0f;
}
/// True when a and b differ by less than a small relative tolerance.
bool Approximately(float a, float b);

}  // namespace survival::math
