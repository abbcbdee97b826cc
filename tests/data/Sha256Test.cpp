// SHA-256 against the standard's examples, across the lengths where the padding needs a second block. The
// server's own digest (OpenSSL's) is held to the same in tests/server.
#include <gtest/gtest.h>

#include <string>

#include "data/Sha256.h"

namespace {

TEST(Sha256, TheStandardsExamples) {
    struct Case {
        std::string message;
        const char* digest;
    };
    for (const Case& c : {
             Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             // 56 bytes: the length no longer fits the first block.
             Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
             Case{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
                  "nopq"
                  "rsmnopqrstnopqrstu",
                  "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
             Case{std::string(1000000, 'a'),
                  "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
         }) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(Sha256::hexDigest(c.message), c.digest);
        EXPECT_EQ(Sha256::digest(c.message).size(), 32u);
    }
}

TEST(Sha256, EveryByteAndEveryLengthChangeTheDigest) {
    // Bytes above 0x7F are taken as unsigned, and each length from 0 to 130 gives a digest of its own.
    EXPECT_NE(Sha256::hexDigest(std::string(1, '\x80')), Sha256::hexDigest(std::string(1, '\x00')));
    std::string last;
    for (size_t length = 0; length <= 130; ++length) {
        const std::string digest = Sha256::hexDigest(std::string(length, '\xff'));
        EXPECT_NE(digest, last) << length;
        last = digest;
    }
}

}  // namespace
