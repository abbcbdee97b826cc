// The bridge with no Java VM, as the plain desktop executable runs it: every call says once that there is
// no Java side and answers a default record; call-backs are routed by type; the ad record reaches SdkAd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostLayer.h"
#include "data/AdDB.h"
#include "data/RecordKit.h"
#include "engine/Log.h"
#include "platform/JNI.h"
#include "platform/JniAD.h"
#include "platform/JniManage.h"
#include "platform/JniUtil.h"
#include "platform/NativeEntry.h"
#include "platform/SdkAd.h"

namespace {

// Runs the bridge in both directions with null in place of the Java VM. The fixture registers the
// ad service and gathers log lines, so a test can compare the whole log with the calls it made.
// Outgoing records enter through SdkAd, JniAD or AdDB and come back as a default JNI_DATA;
// incoming ones enter through JNI::callback, which picks a service by the record's type. Echo is a
// service whose answer shows that a record reached it.
class Echo : public JniBase {
public:
    explicit Echo(const int type) : type_(type) {}
    JNI_DATA callback(JNI_DATA& data) override {
        JNI_DATA answer = data;
        answer.int1 = type_ * 100;
        return answer;
    }
    int getType() override { return type_; }

private:
    int type_;
};

class NoJava : public recordkit::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        JNI_OnLoad(nullptr, nullptr);
        JNI::getInstance()->add(JniAD::getInstance());
        // The sink goes in last, so nothing logged by the set-up steps above lands in lines.
        engine::Log::setSink([this](const std::string& tag, const std::string& line) {
            lines.push_back("[" + tag + "] " + line);
        });
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it must go before the fixture does; a later
        // log line would write into a dead vector.
        engine::Log::setSink(nullptr);
        RecordTest::TearDown();
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(NoJava, EveryServiceCallSaysSoOnceAndAnswersDefaults) {
    ASSERT_EQ(JniUtil::javaVM, nullptr);
    EXPECT_EQ(JniUtil::getEnv(), nullptr);
    SdkAd::showBanner("b");
    SdkAd::showInsert("i");
    SdkAd::closeBanner();
    SdkAd::openUrl("https://localhost/");
    // Comparing the whole vector fixes order and count together: a repeated or stray line fails
    // just as a missing one does.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[-jni manage] -c++ no Java side: record type 2 cmd 2 answered by default",
                         "[-jni manage] -c++ no Java side: record type 2 cmd 1 answered by default",
                         "[-jni manage] -c++ no Java side: record type 2 cmd 3 answered by default",
                         "[-jni manage] -c++ no Java side: record type 2 cmd 4 answered by default"}));
    JNI_DATA data;
    data.cmd = JniAD::CMD_SHOW_BANNER;
    data.str1 = "b";
    EXPECT_EQ(JniAD::getInstance()->call(data), JNI_DATA());
    // The test leaves type unset; call puts the service's type into the caller's own record.
    EXPECT_EQ(data.type, JniAD::TYPE);
}

TEST_F(NoJava, CallBacksGoToTheFirstServiceOfTheirTypeOthersGetDefaults) {
    // Static because the bridge is handed bare pointers and nothing here takes them back, so both
    // objects must outlive the test body.
    static Echo first(5);
    static Echo second(5);
    JNI::getInstance()->add(&first);
    JNI::getInstance()->add(&second);
    JNI::getInstance()->add(&first);  // registering again changes nothing
    EXPECT_EQ(first.listener, JNI::getInstance());

    struct Case {
        int type, cmd, int1;
    };
    // An ad command, an ad command outside the four used above, a type with no service, and the
    // echo's type, where 5 * 100 gives 500.
    for (const Case c : {Case{JniAD::TYPE, 1, 0}, Case{JniAD::TYPE, 42, 0}, Case{7, 3, 0}, Case{5, 9, 500}}) {
        JNI_DATA data;
        data.type = c.type;
        data.cmd = c.cmd;
        data.str2 = "kept only by the echo";
        const JNI_DATA answer = JNI::getInstance()->callback(data);
        SCOPED_TRACE(c.type);
        if (c.type == 5) {
            EXPECT_EQ(answer.cmd, c.cmd);
            EXPECT_EQ(answer.int1, c.int1);
            EXPECT_EQ(answer.str2, data.str2);
        } else {
            EXPECT_EQ(answer, JNI_DATA());
        }
    }
    EXPECT_EQ(JniManage::getInstance()->getListener(), JNI::getInstance());
}

TEST_F(NoJava, TheAdRecordsRequestsReachTheAdServiceOnceJoined) {
    // Joined before the show calls, since the ad record's requests leave through this pointer.
    AdDB::bridge = &SdkAd::request;
    AdDB::setBannerUnitID("unit-b");
    AdDB::setInsertUnitID("unit-i");
    AdDB::setBannerMapMax(1);
    AdDB::setInsertFirstMax(1);
    AdDB::showBannerMap();
    AdDB::showInsertFirst();
    AdDB::closeBanner(AdDB::Banner::Map);
    // The exact match also demands that setting the unit ids and limits sends nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[-jni manage] -c++ no Java side: record type 2 cmd 2 answered by default",
                         "[-jni manage] -c++ no Java side: record type 2 cmd 1 answered by default",
                         "[-jni manage] -c++ no Java side: record type 2 cmd 3 answered by default"}));
}
