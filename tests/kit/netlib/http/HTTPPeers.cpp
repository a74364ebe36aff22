/*
 * Defines the tests' shared wait, which keeps the run loop turning so requests can progress.
 */
#include "tests/kit/netlib/http/HTTPPeers.h"

#include "tests/support/RunLoopWait.h"

namespace httptest
{

bool finish(const platform::Ref<NLHTTPRequest>& r, double seconds)
{
    return bdtest::runUntil([&] { return r->complete() && !r->inProgress(); }, seconds);
}

} // namespace httptest
