#pragma once
// Runs a program's benchmarks with the console reporter, then prints, for each pair of our case and
// its peer's case from the same run, both CPU times per iteration and the ratio (the peer's time
// over ours: 1.0 is the peer's speed, above it faster).

#include <string>
#include <vector>

namespace bdbench
{

struct PeerPair
{
    std::string ours; // benchmark names as the console prints them
    std::string peer;
};

int runWithPeerRatios(int argc, char** argv, const std::vector<PeerPair>& pairs);

} // namespace bdbench
