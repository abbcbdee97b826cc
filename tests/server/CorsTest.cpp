// The server answering the game's web page from another origin (CORS): only the origins its operator lists
// are named back and get their preflight requests answered; every other page's script is left without the
// answer, and a page from the server's own origin (or a proxy there) needs nothing.
#include <curl/curl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"

namespace {

// The status stays 0 when the transfer fails, which equals none of the statuses the tests expect,
// so a missing answer can't pass for a refusal.
struct Answer {
    long status = 0;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
};

// curl calls this once for each header line, the status line and the closing blank line included;
// those carry no colon here and are passed over. A header sent twice keeps its last value.
size_t takeHeader(char* data, size_t size, size_t count, void* user) {
    const std::string line(data, size * count);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // For a header with an empty value only the line end is left: the search finds nothing,
        // npos + 1 wraps round to 0, and the erase leaves an empty string.
        value.erase(value.find_last_not_of("\r\n") + 1);
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    // curl takes any other number than the bytes it handed over as an error and breaks off the
    // transfer.
    return size * count;
}

// Without a write function curl would print the body to the test's standard output.
size_t dropBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// One request as a browser would make it for a page of `origin` ("" for none).
Answer ask(const int port, const std::string& method, const std::string& origin,
           const std::string& body = "") {
    Answer answer;
    CURL* const curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/user";
    curl_slist* headers = nullptr;
    if (!origin.empty()) {
        headers = curl_slist_append(headers, ("Origin: " + origin).c_str());
    }
    if (method == "OPTIONS") {
        // These two headers are what a browser adds to ask whether a POST with a content type of
        // its own may follow; without them an OPTIONS request is no preflight.
        headers = curl_slist_append(headers, "Access-Control-Request-Method: POST");
        headers = curl_slist_append(headers, "Access-Control-Request-Headers: content-type");
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "OPTIONS");
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        // The length is given because the packet is binary and a zero byte in it would otherwise
        // end it. curl keeps only the pointer to the body, which is the caller's and outlives the
        // transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropBody);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    // curl does not copy the list either, so it may be freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

// quarvel-server serve on free loopback ports with the extra arguments; stopped when it goes.
class Serving {
public:
    Serving(const std::string& dir, const std::vector<std::string>& extra) {
        // Port 0 lets the system pick a free port for each listener, so the real number is known
        // only from the line the server prints once it listens.
        std::vector<std::string> words = {"--db", dir + "/server.db", "serve", "--ports", "0,0"};
        words.insert(words.end(), extra.begin(), extra.end());
        const std::string out = dir + "/serve-stdout.txt";
        pid_ = serverkit::spawn(words, "", out, dir + "/serve-stderr.txt");
        const std::regex line("quarvel-server: listening on 127\\.0\\.0\\.1 ad=([0-9]+) user=([0-9]+)\n");
        // Waits up to 1000 times 10 ms, about ten seconds, and not at all when the process could
        // not be started.
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            std::smatch match;
            const std::string text = serverkit::readAll(out);
            // The whole output has to match, closing newline included, so a half-written line
            // can't yield a port with its last digits cut off.
            if (std::regex_match(text, match, line)) {
                user = std::stoi(match[2]);
                return;
            }
            usleep(10000);
        }
        ADD_FAILURE() << "quarvel-server did not start: " << serverkit::readAll(dir + "/serve-stderr.txt");
    }
    // Waits for the process after the signal, so that a later server on the same directory does
    // not meet this one still running.
    ~Serving() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            serverkit::waitFor(pid_);
        }
    }
    // Remains 0 when no listening line came; a constructor can't stop the test, so each test
    // asserts this before it sends anything.
    int user = 0;

private:
    pid_t pid_ = -1;
};

std::string header(const Answer& answer, const std::string& name) {
    const auto found = answer.headers.find(name);
    return found == answer.headers.end() ? "<none>" : found->second;
}

}  // namespace

TEST(Cors, OnlyTheListedOriginsAreNamedBackAndGetTheirPreflightAnswered) {
    const std::string dir = serverkit::scratch("cors");
    // Repeated and as a comma list; written in any case, with the scheme's own port or without.
    Serving server(dir, {"--allow-origin", "http://127.0.0.1:8080",
                         "--allow-origin=HTTPS://Play.Example.ORG:443,"
                         "http://[::1]:9000"});
    ASSERT_GT(server.user, 0);
    const std::string create = serverkit::request(1, [] {
        OutputStream out;
        out.writeUTF("google_play");
        return out;
    }());
    struct Case {
        const char* origin;
        const char* namedBack;  // nullptr: no Access-Control-Allow-Origin
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://play.example.org", "https://play.example.org"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        // Another port, scheme or host is another origin.
        {"http://127.0.0.1:8081", nullptr},
        {"https://127.0.0.1:8080", nullptr},
        {"http://play.example.org", nullptr},
        {"https://play.example.org.evil.example", nullptr},
        {"null", nullptr},
        {"*", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        const Answer post = ask(server.user, "POST", c.origin, create);
        // A POST from an unlisted origin is still carried out and answered with 200; it is the
        // browser that keeps the answer from the script when no origin is named back.
        EXPECT_EQ(post.status, 200);
        EXPECT_EQ(header(post, "access-control-allow-origin"), c.namedBack ? c.namedBack : "<none>");
        // The answer differs by Origin, so it has to say so even when no origin is named; a cache
        // could otherwise hand one origin's answer to another.
        EXPECT_EQ(header(post, "vary"), "Origin");
        const Answer preflight = ask(server.user, "OPTIONS", c.origin);
        EXPECT_EQ(preflight.status, c.namedBack ? 204 : 403);
        EXPECT_EQ(header(preflight, "access-control-allow-origin"), c.namedBack ? c.namedBack : "<none>");
        EXPECT_NE(header(preflight, "access-control-allow-methods").find(c.namedBack ? "POST" : "<none>"),
                  std::string::npos);
        EXPECT_EQ(header(preflight, "access-control-allow-headers"), c.namedBack ? "Content-Type" : "<none>");
    }
    // The desktop game sends no Origin at all, and gets what it always got.
    const Answer desktop = ask(server.user, "POST", "", create);
    EXPECT_EQ(desktop.status, 200);
    EXPECT_EQ(header(desktop, "access-control-allow-origin"), "<none>");
}

TEST(Cors, NoOriginIsAllowedUnlessListed) {
    const std::string dir = serverkit::scratch("cors-none");
    Serving server(dir, {});
    ASSERT_GT(server.user, 0);
    const Answer post = ask(server.user, "POST", "http://127.0.0.1:8080", serverkit::request(3));
    EXPECT_EQ(header(post, "access-control-allow-origin"), "<none>");
    const Answer preflight = ask(server.user, "OPTIONS", "http://127.0.0.1:8080");
    EXPECT_EQ(preflight.status, 403);
    EXPECT_EQ(header(preflight, "access-control-allow-origin"), "<none>");
}

TEST(Cors, TheConfigurationFileListsOriginsUnlessTheCommandLineDoes) {
    const std::string dir = serverkit::scratch("cors-config");
    const std::string config = dir + "/quarvel-server.conf";
    std::ofstream(config) << "# The pages that may call the server.\n"
                          << "allow-origin = http://127.0.0.1:8080, https://play.example.org\n";
    {
        // The braces stop this server before the next one opens the same database and writes to
        // the same output files.
        Serving server(dir, {"--config", config});
        ASSERT_GT(server.user, 0);
        for (const char* origin : {"http://127.0.0.1:8080", "https://play.example.org"}) {
            EXPECT_EQ(header(ask(server.user, "POST", origin, serverkit::request(3)),
                             "access-control-allow-origin"),
                      origin);
        }
    }
    Serving server(dir, {"--config", config, "--allow-origin", "https://other.example.org"});
    ASSERT_GT(server.user, 0);
    EXPECT_EQ(header(ask(server.user, "POST", "http://127.0.0.1:8080", serverkit::request(3)),
                     "access-control-allow-origin"),
              "<none>");
    EXPECT_EQ(header(ask(server.user, "POST", "https://other.example.org", serverkit::request(3)),
                     "access-control-allow-origin"),
              "https://other.example.org");
}

TEST(Cors, AnythingButAnOriginIsRefusedOnTheCommandLine) {
    const std::string dir = serverkit::scratch("cors-bad");
    // Ports 0 and 65536 lie just outside the valid range, and even a bare closing slash makes a
    // path. The last entry holds a good origin followed by an empty one: a single bad item refuses
    // the whole list.
    for (const char* bad :
         {"*", "", "127.0.0.1:8080", "ftp://127.0.0.1", "http://", "http://127.0.0.1/",
          "http://127.0.0.1:8080/game", "http://127.0.0.1:0", "http://127.0.0.1:65536", "http://me@127.0.0.1",
          "http://127.0.0.1?x", "http://a b", "http://ok.example,"}) {
        SCOPED_TRACE(bad);
        const serverkit::Outcome outcome = serverkit::run(
            dir, {"--db", dir + "/server.db", "serve", "--ports", "0,0", "--allow-origin", bad});
        // Status 2 together with the option's name in the message shows that the option was
        // refused, and not that the server failed for some other reason.
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find("--allow-origin"), std::string::npos) << outcome.err;
    }
}
