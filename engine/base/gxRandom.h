#pragma once
// The engine's one source of randomness for effects: a seedable generator of its own, so that a
// seeded run repeats exactly and seeding an effect does not change what other users of the C
// library's generator draw next. Main thread only, like the effects.

namespace gx
{
// Non-negative numbers from 0 to kRandomMax, like the C library's rand().
inline constexpr int kRandomMax = 0x7fffffff;
[[nodiscard]] int random();
void seedRandom(unsigned seed);
// A whole number from -range to range - 1 (range at least 1), drawn from random(): the offsets of
// the shaking effects.
[[nodiscard]] float randomShake(int range);
} // namespace gx
