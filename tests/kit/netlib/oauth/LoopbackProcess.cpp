/*
 * Starts the child process, then waits up to startTimeout for its port.
 */
#include "LoopbackProcess.h"

namespace oauthtest
{

LoopbackProcess::LoopbackProcess(const std::vector<std::string>& argv, double startTimeout) : m_process(argv)
{
    m_port = m_process.readPort("port ", startTimeout);
}

} // namespace oauthtest
