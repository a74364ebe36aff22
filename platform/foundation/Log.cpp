/*
 * Formats printf-style arguments into strings and hands each finished line to the innermost live
 * capture, to standard error, or to both. Formatting happens before any lock is taken. One mutex
 * then guards the capture pointer, the captured lines and the write.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform
{
namespace
{
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
LogCapture* g_capture = nullptr;
} // namespace

std::string vformat(const char* fmt, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    // The first pass only measures, on a copy because vsnprintf uses up its list. Empty text and a
    // formatting error (negative) both give "".
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    // The terminator lands on the string's own closing NUL: "ab" has n = 2 and passes 3.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string format(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

void log(std::string_view line)
{
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::lock_guard lock(logMutex());
    if (g_capture)
    {
        g_capture->add(text);
        if (!g_capture->m_echo)
            return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void logf(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    log(s);
}

LogCapture::LogCapture(bool echo) : m_echo(echo)
{
    std::lock_guard lock(logMutex());
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(logMutex());
    // Captures must therefore end in the reverse order of their creation.
    g_capture = m_previous;
}

// Takes no lock: log calls it with the mutex held, and that mutex is not recursive.
void LogCapture::add(std::string line)
{
    m_lines.push_back(std::move(line));
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(logMutex());
    return m_lines;
}

bool LogCapture::contains(std::string_view fragment) const
{
    std::lock_guard lock(logMutex());
    for (const auto& l : m_lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(logMutex());
    m_lines.clear();
}

} // namespace platform
