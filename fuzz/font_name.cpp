// A TrueType 'name' table: the names the text drawing reads from it.
#include "engine/textdraw/TFFontTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::uint16_t id : {1, 2, 4, 6})
        (void)tf::nameTableEntry({data, size}, id);
    return 0;
}
