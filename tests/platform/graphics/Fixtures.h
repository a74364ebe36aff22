#pragma once
// Fixture files made at test time by the Python scripts of this folder (PIL, ImageMagick, fonttools).

#include <string>

namespace gfxtest
{

// Runs /usr/bin/python3 SCRIPT OUTDIR once per process and returns OUTDIR; empty on failure.
std::string fixtureDir(const std::string& script);
// The whole file, or an empty string.
std::string readFile(const std::string& path);

} // namespace gfxtest
