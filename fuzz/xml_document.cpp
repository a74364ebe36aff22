// The kit's XML document, parsed and written back.
#include "fuzz/FuzzInput.h"
#include "kit/kernel/VZXmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto document = VZXmlDocument::xmlDocumentWithData(bdfuzz::text(data, size));
    (void)document;
    return 0;
}
