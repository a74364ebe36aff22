/*
 * Serves random numbers from one Mersenne Twister that starts from seed 1, so unseeded runs repeat
 * too.
 */
#include "engine/base/gxRandom.h"

#include <random>

namespace
{
std::mt19937& generator()
{
    static std::mt19937 g(1u);
    return g;
}
} // namespace

int gx::random()
{
    return static_cast<int>(generator()() & static_cast<unsigned>(kRandomMax));
}

void gx::seedRandom(unsigned seed)
{
    generator().seed(seed);
}

float gx::randomShake(int range)
{
    // Range 3 maps the remainders 0 to 5 onto -3 to 2.
    return static_cast<float>(random() % (range * 2) - range);
}
