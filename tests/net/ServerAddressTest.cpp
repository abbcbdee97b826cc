// The server's address as every host reads it: a bare host keeps the two ports, an http:// or https://
// address is one origin whose port is its own or its scheme's, and anything that would send the game's
// requests somewhere else than a server's root (a path, a user part, another scheme) is refused whole.
#include "net/ServerAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Address : public ::testing::Test {
protected:
    void TearDown() override { ServerAddress::reset(); }
};

}  // namespace

TEST_F(Address, AnAddressIsOneOriginForEveryCommand) {
    struct Case {
        const char* text;
        const char* user;  // the user command's URL, or the refusal's words
        const char* ad;
    };
    const std::vector<Case> cases = {
        {"https://quarvel.example", "https://quarvel.example/user", "https://quarvel.example/ad"},
        {"https://quarvel.example/", "https://quarvel.example/user", "https://quarvel.example/ad"},
        {"https://localhost:8443", "https://localhost:8443/user", "https://localhost:8443/ad"},
        {"HTTPS://Quarvel.Example:443", "https://quarvel.example/user", "https://quarvel.example/ad"},
        {"http://127.0.0.1:2007", "http://127.0.0.1:2007/user", "http://127.0.0.1:2007/ad"},
        {"http://[::1]", "http://[::1]/user", "http://[::1]/ad"},
        {"https://[::1]:9", "https://[::1]:9/user", "https://[::1]:9/ad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress::reset();
        std::string error;
        ASSERT_TRUE(ServerAddress::setBase(c.text, error)) << error;
        EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/user"), c.user);
        EXPECT_EQ(ServerAddress::url(ServerAddress::adPort, "/ad"), c.ad);
    }
}

TEST_F(Address, AnythingButASchemeHostAndPortIsRefusedAndChangesNothing) {
    struct Case {
        const char* text;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"ftp://host", "not an http:// or https:// address"},
        {"file:///etc/passwd", "not an http:// or https:// address"},
        {"://host", "not an http:// or https:// address"},
        {"https://host/api", "without a path, query or user"},
        {"https://host?x=1", "without a path, query or user"},
        {"https://host#top", "without a path, query or user"},
        {"https://player@host", "without a path, query or user"},
        {"https://host\\evil", "without a path, query or user"},
        {"https://host:0", "the port is not a number from 1 to 65535"},
        {"https://host:65536", "the port is not a number from 1 to 65535"},
        {"https://host:+443", "the port is not a number from 1 to 65535"},
        {"https://host:", "the port is not a number from 1 to 65535"},
        {"https://host:0000000443", "the port is not a number from 1 to 65535"},
        {"https://", "not a host name or address: ''"},
        {"https://:443", "not a host name or address: ''"},
        {"https://ho_st", "not a host name or address: 'ho_st'"},
        {"https://[::1", "not a host name or address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ServerAddress::setBase(c.text, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/user"),
                  "http://" + ServerAddress::host + ":2007/user");
    }
}

TEST_F(Address, ABareHostKeepsPlainHttpOnTheTwoPorts) {
    EXPECT_FALSE(ServerAddress::hasScheme("127.0.0.1"));
    EXPECT_TRUE(ServerAddress::hasScheme("https://127.0.0.1"));
    ServerAddress::host = "127.0.0.1";
    EXPECT_EQ(ServerAddress::url(ServerAddress::adPort, "/ad"), "http://127.0.0.1:2005/ad");
    EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/note"), "http://127.0.0.1:2007/note");
    int ad = 1;
    int user = 2;
    EXPECT_TRUE(ServerAddress::parsePorts("3005,3007", ad, user));
    EXPECT_EQ(ad, 3005);
    EXPECT_EQ(user, 3007);
    for (const char* bad : {"3005", "0,3007", "3005,70000", ",", "3005,3007,3009", "a,b", "-1,5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ServerAddress::parsePorts(bad, ad, user));
        EXPECT_EQ(ad, 3005);
        EXPECT_EQ(user, 3007);
    }
}
