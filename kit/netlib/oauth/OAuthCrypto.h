#pragma once
// HMAC-SHA1 and Base64 as the OAuth signature uses them (OpenSSL underneath).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace oauth
{

using SHA1Digest = std::array<std::uint8_t, 20>;

// RFC 2104 HMAC with SHA-1 (a key longer than the 64-byte block is first hashed).
SHA1Digest hmacSHA1(std::string_view key, std::string_view text);

// RFC 4648 Base64 with "=" padding, broken into lines of 72 characters each ended by CR LF
// (the last line has no line end).
std::string base64Encode(const std::uint8_t* bytes, std::size_t length);

// Base64 of HMAC-SHA1(key, text): the OAuth "HMAC-SHA1" signature.
std::string hmacSHA1Signature(std::string_view text, std::string_view key);

} // namespace oauth

namespace oauth
{

// A new random (version 4) UUID in its 36-character upper-case text form.
std::string newUUIDString();

} // namespace oauth
