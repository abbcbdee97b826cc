// Shared by fuzz_exchange and its seed writer: how one input spells a request. The first byte chooses the
// port (bit 0), the method (bits 1-2) and the path (bits 3-5, or /daily with bit 7 set); with bit 6 set, the
// rest is the package itself and is sent as base64, so that the fuzzer reaches the commands' fields at once;
// otherwise the rest is the body as posted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Exchange.h"
#include "data/ZBase64.h"

namespace exchangefuzz {

// An account the fuzzed store knows from the start, so that log-ins and heartbeats can succeed.
constexpr const char* kAccount = "0123456789abcdef0123456789abcdef";

constexpr const char* kMethods[] = {"POST", "GET", "HEAD", "PUT"};
constexpr const char* kPaths[] = {"/user", "/note", "/ad", "/rate", "/share", "/health", "/", "/user/"};
constexpr std::uint8_t kPackage = 0x40;
constexpr std::uint8_t kDaily = 0x80;
// The path of bit 7, beyond the three bits of the others.
constexpr int kDailyPath = 8;

struct Request {
    server::Port port = server::Port::User;
    std::string method;
    std::string path;
    std::string body;

    static std::optional<Request> read(const std::uint8_t* data, const std::size_t size) {
        if (size == 0) {
            return std::nullopt;
        }
        Request request;
        request.port = (data[0] & 1) != 0 ? server::Port::User : server::Port::Ad;
        request.method = kMethods[(data[0] >> 1) & 3];
        request.path = (data[0] & kDaily) != 0 ? "/daily" : kPaths[(data[0] >> 3) & 7];
        const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
        request.body = (data[0] & kPackage) == 0
                           ? rest
                           : ZBase64::Encode(reinterpret_cast<const unsigned char*>(rest.data()),
                                             static_cast<int>(rest.size()));
        return request;
    }
};

// The input for a request; `method` and `path` index kMethods and kPaths, or `path` is kDailyPath.
inline std::string input(const server::Port port, const int method, const int path, const std::string& rest,
                         const bool package) {
    const int bits = path == kDailyPath ? kDaily : path << 3;
    const auto head = static_cast<char>((port == server::Port::User ? 1 : 0) | (method << 1) | bits |
                                        (package ? kPackage : 0));
    return std::string(1, head) + rest;
}

}  // namespace exchangefuzz
