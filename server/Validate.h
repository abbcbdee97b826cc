// Checks of the values the server takes from clients and from its administrator: names, account ids, the
// daily board's player names, ad unit ids, intervals, note texts, listening addresses. Used by the exchange
// and the command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/AccountRule.h"

namespace server {

// The game reads a string's length as a signed 16-bit number.
constexpr std::size_t kMaxNoteBytes = 32767;
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxUnitBytes = 255;
constexpr std::size_t kMinPlayerName = AccountRule::NAME_SHORTEST;
constexpr std::size_t kMaxPlayerName = AccountRule::NAME_LONGEST;

// Platform and game names, account ids: 1 to 64 printable ASCII characters.
bool isName(const std::string& name);
// An account id as the server hands them out: 32 lowercase hex digits.
bool isAccountID(const std::string& id);
// A name on the daily board's tables: 3 to 16 of A-Z, a-z, 0-9, space, '-', '_' and '.', with no space at
// either end and never two in a row, so that every page and screen can show it as it is.
bool isPlayerName(const std::string& name);
// Ad unit ids: 1 to 255 printable ASCII characters.
bool isUnitID(const std::string& unit);
// Why a note's text cannot be stored ("is empty", ...), or nullptr when it can: 1 to 32767 bytes of UTF-8
// without control characters other than newlines and tabs.
const char* noteProblem(const std::string& text);
// The beginning of an account's digest as an operator names it: `fewest` to 64 hex digits.
bool isDigestPrefix(const std::string& text, std::size_t fewest);
// A numeric IPv4 or IPv6 address, or "localhost".
bool isHost(const std::string& host);
// A web page's origin as a browser sends it in its Origin header: "http://" or "https://", a host name or
// address ("[::1]" for IPv6) and a port only when it is not the scheme's own, in lower case, nothing after.
// The canonical form of what an administrator wrote, or nothing when it is not an origin.
std::optional<std::string> parseOrigin(const std::string& text);
// Exactly `count` decimal numbers from low to high, separated by commas.
std::optional<std::vector<int>> parseNumbers(const std::string& text, std::size_t count, int low, int high);

}  // namespace server
