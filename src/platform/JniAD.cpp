/*
 * Turns each ad or link request into a record holding a command and one string. send() leaves the
 * type unset because JniBase::call stamps it, and it discards the answer.
 */
#include "platform/JniAD.h"

JniAD* JniAD::instance = nullptr;

JniAD* JniAD::getInstance() {
    static JniAD* const created = (instance = new JniAD);
    return created;
}

void JniAD::send(const int cmd, const std::string& text) {
    JNI_DATA data;
    data.cmd = cmd;
    data.str1 = text;
    call(data);
}

void JniAD::showInsert(const std::string& unit) {
    send(CMD_SHOW_INSERT, unit);
}

void JniAD::showBanner(const std::string& unit) {
    send(CMD_SHOW_BANNER, unit);
}

void JniAD::closeBanner() {
    send(CMD_CLOSE_BANNER, std::string());
}

void JniAD::openUrl(const std::string& url) {
    send(CMD_OPEN_URL, url);
}

JNI_DATA JniAD::callback(JNI_DATA&) {
    return JNI_DATA();
}
