#pragma once
// A stream socket with a delegate of the test's own, made together and let go together: the
// socket drops its delegate before either ends, so a test that stops early leaves no socket that
// calls back into a delegate that is gone.

#include "kit/core/VZStreamSocket.h"

#include <gtest/gtest.h>

namespace presencetest
{

template <class Delegate> struct Connection
{
    Delegate delegate;
    platform::Ref<VZStreamSocket> socket = platform::make<VZStreamSocket>(&delegate);

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { socket->setDelegate(nullptr); }

    // Starts connecting to a peer on the loopback address; a failure says why.
    ::testing::AssertionResult connect(int port)
    {
        platform::Error error;
        if (socket->connectToHost("127.0.0.1", static_cast<std::uint16_t>(port), &error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error.localizedDescription();
    }
};

} // namespace presencetest
