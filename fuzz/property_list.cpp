// Property lists, XML and binary: read, and what reads is written back in both forms.
#include "fuzz/FuzzInput.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = platform::propertyListFromData(platform::Data(data, size));
    if (value)
    {
        (void)platform::dataFromPropertyList(*value, platform::PropertyListFormat::XML);
        (void)platform::dataFromPropertyList(*value, platform::PropertyListFormat::Binary);
    }
    return 0;
}
