#pragma once
// Checks made on the bytes of a property list before the reading library sees them. That library
// recurses once per nesting level and asserts on some string objects, so a file that nests too
// deep or holds a NUL inside a binary string would take the process down before our own limits
// could apply. These scans are iterative and bounded by the size of the input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::plist_guard
{

// Why a property list is refused; empty when it may be handed over.
struct Verdict
{
    std::string reason;
    [[nodiscard]] bool ok() const { return reason.empty(); }
};

// XML: the nesting of elements (comments, CDATA, processing instructions and the doctype skipped).
[[nodiscard]] Verdict checkXML(const char* bytes, std::size_t length, int maxDepth);

// Binary: the trailer and offset table fit in the file, every object reachable from the top lies
// inside it, collections nest no deeper than maxDepth (a cycle counts as too deep), the tree they
// describe when shared objects are copied out stays under maxNodes, and no string holds a NUL.
[[nodiscard]] Verdict checkBinary(const std::uint8_t* bytes, std::size_t length, int maxDepth,
                                  std::uint64_t maxNodes);

} // namespace platform::plist_guard
