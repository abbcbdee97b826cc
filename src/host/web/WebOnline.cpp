#include "host/web/WebOnline.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/AdDB.h"
#include "data/NoteDB.h"
#include "data/UserDB.h"
#include "engine/Log.h"
#include "net/CmdUser.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "platform/SdkAd.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "ui/Note.h"

namespace {

constexpr const char* kTag = "host";

// The page's origin ("https://play.example.org", "null" for a file), copied into memory the caller frees.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(char*, quarvel_page_origin, (), {
    var text = String(window.location.origin);
    var length = lengthBytesUTF8(text) + 1;
    var copy = _malloc(length);
    if (copy) {
        stringToUTF8(text, copy, length);
    }
    return copy;
});
// clang-format on

std::string pageOrigin() {
    char* const text = quarvel_page_origin();
    if (text == nullptr) {
        return "";
    }
    std::string origin(text);
    std::free(text);
    return origin;
}

// A JSON string of outside text: quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

void configurePageServer(const std::string& server, const std::string& ports) {
    const std::string origin = pageOrigin();
    std::string error;
    bool placed = false;
    if (!server.empty()) {
        placed = ServerAddress::setBase(server, error);
        if (!placed) {
            engine::Log::write(kTag, "the page option server=%s is left out: %s", server.c_str(),
                               error.c_str());
        }
    }
    if (!placed && !ServerAddress::setBase(origin, error)) {
        engine::Log::write(kTag,
                           "the page's origin %s serves no commands (%s); they go to the built-in server",
                           origin.c_str(), error.c_str());
    }
    if (!ports.empty() && !ServerAddress::parsePorts(ports, ServerAddress::adPort, ServerAddress::userPort)) {
        engine::Log::write(kTag, "the page option ports=%s is not AD,USER; left out", ports.c_str());
    }
    // The browser refuses it, and the game would only see a server that never answers.
    if (origin.rfind("https:", 0) == 0 && ServerAddress::scheme == "http") {
        engine::Log::write(kTag, "an https page cannot reach the http server at %s; give it an https:// one",
                           ServerAddress::url(ServerAddress::userPort, "").c_str());
    }
    engine::Log::info(kTag, "the commands go to %s and %s",
                      ServerAddress::url(ServerAddress::userPort, "/user").c_str(),
                      ServerAddress::url(ServerAddress::adPort, "/ad").c_str());
}

// What the page's test reads of the commands, as JSON: the transport's queues, tries and back-off, whether
// an account id is stored (never the id), the next note in order and the highest note id, the text of the
// note on the screen (null when no note screen is on top), and the ad settings' units and menu interval.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarvel_web_online() {
    static std::string text;
    char numbers[256] = {};
    std::snprintf(numbers, sizeof numbers,
                  "{\"queued\":%zu,\"replies\":%zu,\"tries\":%d,\"backOff\":%g,\"account\":%s,\"note\":%d,"
                  "\"notes\":%d,\"bannerMenu\":%d,",
                  HttpManager::sendQueued(), HttpManager::recvQueued(), HttpManager::transfers(),
                  HttpManager::backOffSeconds(), UserDB::getAccountID().empty() ? "false" : "true",
                  NoteDB::getCurrentID(), NoteDB::getMaxID(), AdDB::bannerMapMax);
    text = std::string(numbers) + "\"bannerUnit\":" + jsonString(AdDB::bannerUnitID) +
           ",\"insertUnit\":" + jsonString(AdDB::insertUnitID) +
           ",\"user\":" + jsonString(ServerAddress::url(ServerAddress::userPort, "/user")) + ",\"noteText\":";
    if (!Scene::layerList.empty() && Scene::layerList.back()->getType() == Note::TYPE) {
        text += jsonString(static_cast<const Note*>(Scene::layerList.back())->getText());
    } else {
        text += "null";
    }
    text += "}";
    return text.c_str();
}

// A link opened as a server's rating or sharing reply would open it, through the bridge to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void quarvel_web_open_url(const char* url) {
    SdkAd::openUrl(url == nullptr ? "" : url);
}

// The heartbeat's count at its interval, so that the next frame sends it: the page's test sees it go to the
// server without rendering five minutes of frames first (the interval itself is the commands' own test's).
extern "C" EMSCRIPTEN_KEEPALIVE void quarvel_web_heartbeat_due() {
    CmdUser::getInstance()->total = CmdUser::HEARTBEAT_SECONDS;
}
