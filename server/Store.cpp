/*
 * Holds what the back ends have in common and picks one of them from the database's location.
 * Account ids are random hex text, the digest made from one is raw bytes, and a typed prefix of a
 * digest becomes byte bounds to search between. The Store methods here are fallbacks built on what
 * a back end does implement, and SqliteStore overrides several of them. One prefix test on the
 * location decides between PostgreSQL and SQLite for opening, checking and display alike.
 */
#include "Store.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>

#include "Settings.h"
#include "StoreSupport.h"

namespace server {

namespace {

constexpr int kIdBytes = 16;

}  // namespace

std::string randomAccountID() {
    unsigned char bytes[kIdBytes] = {};
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from `got` until the id is full.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw StoreError("the system's random source failed");
        }
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 0x0F];
    }
    return id;
}

// Ids carry 128 random bits, so a plain digest is enough to make the stored keys useless for logging in.
std::string accountDigest(const std::string& id) {
    unsigned char out[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (EVP_Digest(id.data(), id.size(), out, &length, EVP_sha256(), nullptr) != 1) {
        throw StoreError("hashing an account id failed");
    }
    // The digest is 32 raw bytes, which may include zeros, hence the explicit length.
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string hexDigits(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // A plain char may be negative, and shifting it would give an index outside the table.
        // Byte 0xAF gives "af".
        const auto b = static_cast<unsigned char>(c);
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
    }
    return hex;
}

namespace {

int hexValue(const char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Hex digits as bytes, an odd count padded with a 0 digit.
std::string bytesOfHex(std::string hex) {
    if (hex.size() % 2 != 0) {
        hex += '0';
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            throw StoreError("a digest is made of hex digits");
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace

// Bounds the digests that start with `prefix`: "12ff" gives low 12 FF and high 13 00, the first
// value past them. An odd count works too, as "abc" becomes AB C0.
DigestRange digestRange(const std::string& prefix) {
    if (prefix.size() < Store::kDigestDigits || prefix.size() > 64) {
        throw StoreError("an account is named by " + std::to_string(Store::kDigestDigits) +
                         " to 64 hex digits of its digest");
    }
    DigestRange range;
    range.low = bytesOfHex(prefix);
    // The next run of digits of the same length, as a number one more.
    std::string next = prefix;
    size_t i = next.size();
    // Adds one from the last digit, carrying over each f. If all digits are f there is no next
    // value, and `high` keeps its initial state.
    while (i > 0) {
        --i;
        // Not negative here: bytesOfHex(prefix) has already thrown for anything but hex digits.
        const int value = hexValue(next[i]);
        if (value < 15) {
            next[i] = "0123456789abcdef"[value + 1];
            range.high = bytesOfHex(next);
            break;
        }
        next[i] = '0';
    }
    return range;
}

bool AdSettings::operator==(const AdSettings& other) const {
    return bannerUnit == other.bannerUnit && banner == other.banner && insertUnit == other.insertUnit &&
           insert == other.insert;
}

std::optional<std::string> Store::healthProblem() {
    return reachable() ? std::nullopt : std::optional<std::string>("database unreachable");
}

void Store::watch(int) {}

// Fetches the notes just to count them; ids are distinct and end at kLastNoteID, so that limit
// cuts none off.
std::int64_t Store::countNotes() {
    return static_cast<std::int64_t>(notesAfter(0, kLastNoteID).size());
}

StoreStats Store::stats() {
    return StoreStats{};
}

// Fields not set here keep the values AdSettings starts with.
AdSettings Store::defaultAdSettings() {
    AdSettings settings;
    settings.bannerUnit = settings::kBannerUnitId;
    settings.insertUnit = settings::kInsertUnitId;
    return settings;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isPostgresURI(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string displayName(const std::string& where) {
    if (!isPostgresURI(where)) {
        return where;
    }
    // scheme://[user[:password]@]host... and password=... among the parameters.
    std::string shown = where;
    const size_t start = shown.find("://") + 3;
    // An @ after the first slash belongs to the path or parameters and ends no user part.
    const size_t at = shown.find('@', start);
    const size_t slash = shown.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = shown.find(':', start);
        // The colon must come before the @, or it would be the port's: user:pw@host:5432 becomes
        // user:***@host:5432.
        if (colon != std::string::npos && colon < at) {
            shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // The replacement leaves `key` in place, so the search goes on from there in the altered text.
    for (size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (key > 0 && shown[key - 1] != '?' && shown[key - 1] != '&') {
            continue;
        }
        const size_t value = key + 9;
        const size_t end = shown.find('&', value);
        shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
    }
    return shown;
}

std::unique_ptr<Store> openStore(const std::string& where) {
    return isPostgresURI(where) ? openPostgresStore(where) : openSqliteStore(where);
}

// Chooses as openStore does, so the check looks at the back end that would be opened.
std::optional<std::string> checkStore(const std::string& where) {
    return isPostgresURI(where) ? checkPostgresStore(where) : checkSqliteStore(where);
}

}  // namespace server
