// The command server's address as the hosts are told it: the page's one base address (its own origin, a
// proxy, a TLS front), the two ports, and the URLs the commands are given from them.
#include <gtest/gtest.h>

#include <string>

#include "net/ServerAddress.h"

namespace {

class Address : public ::testing::Test {
protected:
    void TearDown() override { ServerAddress::reset(); }
};

struct BaseCase {
    const char* text;
    // The user command's URL after it, or nullptr when the text is refused.
    const char* userURL;
    const char* adURL;
};

}  // namespace

TEST_F(Address, ABaseAddressServesBothPortsAndRefusesAnythingButAServersAddress) {
    const BaseCase cases[] = {
        // The page's own origin as the browser writes it, and a TLS front on its scheme's port.
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/user", "http://127.0.0.1:8080/ad"},
        {"https://play.example.org", "https://play.example.org/user", "https://play.example.org/ad"},
        {"HTTPS://Play.Example.ORG:443/", "https://play.example.org/user", "https://play.example.org/ad"},
        {"https://play.example.org:8443", "https://play.example.org:8443/user",
         "https://play.example.org:8443/ad"},
        {"http://localhost", "http://localhost/user", "http://localhost/ad"},
        {"http://[::1]:2007", "http://[::1]:2007/user", "http://[::1]:2007/ad"},
        {"http://[::1]", "http://[::1]/user", "http://[::1]/ad"},
        // Not a server's address alone.
        {"ftp://127.0.0.1", nullptr, nullptr},
        {"javascript:alert(1)", nullptr, nullptr},
        {"127.0.0.1:2007", nullptr, nullptr},
        {"http://", nullptr, nullptr},
        {"http://:80", nullptr, nullptr},
        {"http://127.0.0.1:0", nullptr, nullptr},
        {"http://127.0.0.1:65536", nullptr, nullptr},
        {"http://127.0.0.1:-1", nullptr, nullptr},
        {"http://127.0.0.1:80x", nullptr, nullptr},
        {"http://127.0.0.1/user", nullptr, nullptr},
        {"http://127.0.0.1?x=1", nullptr, nullptr},
        {"http://127.0.0.1#top", nullptr, nullptr},
        {"http://me@127.0.0.1", nullptr, nullptr},
        {"http://127.0.0.1:80:80", nullptr, nullptr},
        {"http://exa mple.org", nullptr, nullptr},
        {"http://[::1", nullptr, nullptr},
        {"null", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress::reset();
        const std::string builtIn = ServerAddress::url(ServerAddress::userPort, "/user");
        std::string error;
        const bool taken = ServerAddress::setBase(c.text, error);
        EXPECT_EQ(taken, c.userURL != nullptr) << error;
        if (c.userURL != nullptr) {
            EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/user"), c.userURL);
            EXPECT_EQ(ServerAddress::url(ServerAddress::adPort, "/ad"), c.adURL);
        } else {
            EXPECT_FALSE(error.empty());
            // A refused address leaves the one before it.
            EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/user"), builtIn);
        }
    }
}

TEST_F(Address, TheServersOwnTwoPortsFollowTheBase) {
    std::string error;
    ASSERT_TRUE(ServerAddress::setBase("https://cmd.example.org", error));
    EXPECT_TRUE(ServerAddress::parsePorts("2005,2007", ServerAddress::adPort, ServerAddress::userPort));
    EXPECT_EQ(ServerAddress::url(ServerAddress::adPort, "/ad"), "https://cmd.example.org:2005/ad");
    EXPECT_EQ(ServerAddress::url(ServerAddress::userPort, "/note"), "https://cmd.example.org:2007/note");
    // Only two good ports change them.
    for (const char* bad : {"2005", "2005,", ",2007", "0,2007", "2005,65536", "2005;2007", "a,b",
                            "2005,2007,1", " 2005,2007", ""}) {
        SCOPED_TRACE(bad);
        int ad = 1;
        int user = 2;
        EXPECT_FALSE(ServerAddress::parsePorts(bad, ad, user));
        EXPECT_EQ(ad, 1);
        EXPECT_EQ(user, 2);
    }
}

TEST_F(Address, TheBuiltInAddressIsPlainHttpOnTheTwoPorts) {
    ServerAddress::reset();
    EXPECT_EQ(ServerAddress::url(ServerAddress::adPort, "/ad").rfind("http://", 0), 0u);
    EXPECT_NE(ServerAddress::url(ServerAddress::adPort, "/ad").find(":2005/ad"), std::string::npos);
    EXPECT_NE(ServerAddress::url(ServerAddress::userPort, "/user").find(":2007/user"), std::string::npos);
}

// The desktop's --server reads an address the same way, and says why one is refused.
TEST_F(Address, ARefusalSaysWhatIsWrongWithTheAddress) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"ftp://host", "not an http:// or https:// address"},
        {"file:///etc/passwd", "not an http:// or https:// address"},
        {"https://host/api", "without a path, query or user"},
        {"https://player@host", "without a path, query or user"},
        {"https://host\\evil", "without a path, query or user"},
        {"https://host:65536", "the port is not a number from 1 to 65535"},
        {"https://host:+443", "the port is not a number from 1 to 65535"},
        {"https://host:", "the port is not a number from 1 to 65535"},
        {"https://:443", "not a host name or address: ''"},
        {"https://ho_st", "not a host name or address: 'ho_st'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress::Base base;
        std::string error;
        EXPECT_FALSE(ServerAddress::parseBase(c.text, base, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Whether an address named a port is what lets the desktop take --server-ports with it or refuse them.
TEST_F(Address, AnAddressSaysWhetherItNamedAPort) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;  // 0: none named
    };
    const Case cases[] = {
        {"https://quarvel.example", "https", "quarvel.example", 0},
        {"https://quarvel.example/", "https", "quarvel.example", 0},
        {"https://localhost:8443", "https", "localhost", 8443},
        {"http://[::1]:443", "http", "[::1]", 443},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(ServerAddress::hasScheme(c.text));
        ServerAddress::Base base;
        std::string error;
        ASSERT_TRUE(ServerAddress::parseBase(c.text, base, error)) << error;
        EXPECT_EQ(base.scheme, c.scheme);
        EXPECT_EQ(base.host, c.host);
        EXPECT_EQ(base.port, c.port);
    }
    EXPECT_FALSE(ServerAddress::hasScheme("127.0.0.1"));
    EXPECT_FALSE(ServerAddress::hasScheme("[::1]"));
}
