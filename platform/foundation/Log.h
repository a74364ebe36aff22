#pragma once
// Logging: one line per message to standard error. Tests can capture the lines instead.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// printf-style formatting into a string.
[[nodiscard]] std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string vformat(const char* fmt, std::va_list args);

// Writes one line (a newline is added when missing) to standard error, or to the capture sink.
void log(std::string_view line);
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// While alive, log lines go to this capture (and still to standard error when echo is true).
// Captures nest; the innermost one receives. Thread-safe.
class LogCapture
{
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] bool contains(std::string_view fragment) const;
    void clear();

private:
    friend void log(std::string_view);
    void add(std::string line);
    bool m_echo;
    LogCapture* m_previous;
    mutable std::vector<std::string> m_lines;
};

} // namespace platform
