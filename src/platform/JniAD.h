// The ad service of the Java bridge: one record per request (show a full-screen ad, show or close the
// banner, open a link). Asked by SdkAd on the GL thread; answers call-backs without touching game state.
#pragma once

#include <string>

#include "platform/JniBase.h"

class JniAD : public JniBase {
public:
    static constexpr int TYPE = 2;
    static constexpr int CMD_SHOW_INSERT = 1;
    static constexpr int CMD_SHOW_BANNER = 2;
    static constexpr int CMD_CLOSE_BANNER = 3;
    static constexpr int CMD_OPEN_URL = 4;

    static JniAD* getInstance();

    // The Java side's answers are of no use to the game and are dropped.
    void showInsert(const std::string& unit);
    void showBanner(const std::string& unit);
    void closeBanner();
    void openUrl(const std::string& url);

    // May run on any Java thread: it reads and changes nothing.
    JNI_DATA callback(JNI_DATA& data) override;
    int getType() override { return TYPE; }

private:
    JniAD() = default;
    void send(int cmd, const std::string& text);
    static JniAD* instance;
};
