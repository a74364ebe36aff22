#pragma once
// The bytes an HTTP exchange receives. The socket reads into the room after the body bytes kept so
// far; the parser's body fragments, which lie in what was just read, are then settled down to
// follow them (a body without chunks is already in place, so nothing moves), so each body byte is
// copied once from the socket to here. The client takes body bytes from the front.
//
// The buffer's memory outlives an exchange: a connection keeps it for its next exchange, so a
// kept-alive connection reads into memory it has touched before.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace platform::net
{

class HTTPReceiveBuffer
{
public:
    HTTPReceiveBuffer() = default;
    HTTPReceiveBuffer(HTTPReceiveBuffer&& other) noexcept { *this = std::move(other); }
    HTTPReceiveBuffer& operator=(HTTPReceiveBuffer&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_begin = std::exchange(other.m_begin, 0);
        m_end = std::exchange(other.m_end, 0);
        return *this;
    }
    HTTPReceiveBuffer(const HTTPReceiveBuffer&) = delete;
    HTTPReceiveBuffer& operator=(const HTTPReceiveBuffer&) = delete;

    [[nodiscard]] std::size_t pending() const { return m_end - m_begin; }
    [[nodiscard]] std::size_t capacity() const { return m_capacity; }

    // Up to length body bytes from the front, valid until the buffer changes.
    [[nodiscard]] std::string_view front(std::size_t length) const
    {
        if (pending() == 0)
            return {};
        return {m_data.get() + m_begin, std::min(length, pending())};
    }
    void consume(std::size_t n)
    {
        m_begin += std::min(n, pending());
        if (m_begin == m_end)
            m_begin = m_end = 0;
    }
    // Forgets every byte; the memory stays.
    void clear() { m_begin = m_end = 0; }

    // Memory for at least n bytes in all (the kept body bytes and the room after them).
    void reserve(std::size_t n)
    {
        if (n <= m_capacity - m_begin)
            return;
        if (n <= m_capacity)
        {
            compact();
            return;
        }
        std::unique_ptr<char[]> grown(new char[n]);
        if (pending() > 0)
            std::memcpy(grown.get(), m_data.get() + m_begin, pending());
        m_end = pending();
        m_begin = 0;
        m_data = std::move(grown);
        m_capacity = n;
    }

    // The room for the next read: at least want bytes after the kept ones (and all there is, up to
    // at most bytes). The consumed front is reclaimed when that moves no more bytes than it frees;
    // otherwise the memory at least doubles.
    [[nodiscard]] std::pair<char*, std::size_t> room(std::size_t want, std::size_t most)
    {
        if (m_capacity - m_end < want)
        {
            if (m_begin > 0 && m_begin >= pending() && m_capacity - pending() >= want)
                compact();
            else
                reserve(std::max(pending() + want, 2 * m_capacity));
        }
        return {m_data.get() + m_end, std::min(m_capacity - m_end, std::max(want, most))};
    }

    // Appends a body fragment that lies in the room (the parser's view of the last read), moving it
    // down to follow the kept bytes. False, with nothing changed, for bytes outside the room.
    bool settle(const char* bytes, std::size_t n)
    {
        if (n == 0)
            return true;
        if (!m_data)
            return false;
        // Compared as addresses: the bytes may come from anywhere.
        const auto at = reinterpret_cast<std::uintptr_t>(bytes);
        const auto to = reinterpret_cast<std::uintptr_t>(m_data.get() + m_end);
        const auto limit = reinterpret_cast<std::uintptr_t>(m_data.get() + m_capacity);
        if (at < to || at > limit || n > limit - at)
            return false;
        if (at != to)
            std::memmove(m_data.get() + m_end, bytes, n);
        m_end += n;
        return true;
    }

private:
    void compact()
    {
        if (pending() > 0)
            std::memmove(m_data.get(), m_data.get() + m_begin, pending());
        m_end = pending();
        m_begin = 0;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

} // namespace platform::net
