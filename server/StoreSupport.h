// What both storage back ends share: account ids and their digests, and the ad columns.
#pragma once

#include <optional>
#include <string>

namespace server {

// A fresh account id: 128 bits of the system's random source as 32 hex digits. Throws StoreError.
std::string randomAccountID();
// The SHA-256 digest of an id, the only form in which it is stored.
std::string accountDigest(const std::string& id);

// Bytes as lower-case hex digits.
std::string hexDigits(const std::string& bytes);

// The digests that begin with a run of hex digits: those from `low` up to, not including, `high` (none
// when the digits are all f), compared byte by byte as both databases compare their blobs.
struct DigestRange {
    std::string low;
    std::optional<std::string> high;
};
DigestRange digestRange(const std::string& prefix);

constexpr const char* kAdColumns =
    "banner_unit, banner_menu, banner_round, banner_options, banner_pause, banner_win, banner_over, "
    "insert_unit, insert_first, insert_win, insert_over, insert_end";

}  // namespace server
