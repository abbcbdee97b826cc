// The bridge in a real Java VM: records both ways, the routing of call-backs, the ad service's records as
// the Java side receives them, missing classes and members, threads, and the VM's local reference table.
#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/JavaSupport.h"
#include "engine/Log.h"
#include "jvm/JvmKit.h"
#include "jvm/LocalRefs.h"
#include "platform/JNI.h"
#include "platform/JniAD.h"
#include "platform/JniManage.h"
#include "platform/JniUtil.h"
#include "platform/SdkAd.h"

namespace {

// Two ints, five booleans, five ints, five strings, and a record as the result. callBack must pass
// its arguments in this order, and the text must match the Java declaration exactly or
// GetStaticMethodID finds no method.
constexpr const char* kCallbackSignature =
    "(IIZZZZZIIIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)Lcom/tavor/jniutil/JNI_DATA;";

// A service of its own type that keeps what reached it and answers with a record of its own.
class ProbeService : public JniBase {
public:
    // Has to differ from JniAD::TYPE and from 7, which the routing test uses as a type without a
    // service.
    static constexpr int TYPE = 9;
    // The answer is built from the request: cmd 4 comes back as 5, and str2 comes back in str1. A
    // default record or a plain echo can't pass for it.
    JNI_DATA callback(JNI_DATA& data) override {
        received.push_back(data);
        JNI_DATA answer;
        answer.type = TYPE;
        answer.cmd = data.cmd + 1;
        answer.bool3 = true;
        answer.int5 = -7;
        answer.str1 = data.str2;
        answer.str5 = "answer";
        return answer;
    }
    int getType() override { return TYPE; }
    std::vector<JNI_DATA> received;
};

// A function's static, because the JNI registry is given its address and no test takes it out
// again; an object local to a test would leave a dangling pointer.
ProbeService& probe() {
    static ProbeService service;
    return service;
}

// Java strings from UTF-16 units, so that what Java holds does not depend on the bridge's own conversion.
jstring javaString(JNIEnv* env, const std::u16string& text) {
    // Both types are 16-bit units. The length is passed along, so an empty text gives an empty
    // Java string, not null. The local reference belongs to the caller.
    return env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

// Calls the Java bridge's native call-back the way Java code does, through the VM.
JNI_DATA callBack(JNIEnv* env, const int type, const int cmd, const jstring str1 = nullptr,
                  const jstring str2 = nullptr) {
    const jclass bridge = env->FindClass("com/tavor/jniutil/JniManage");
    const jmethodID method = env->GetStaticMethodID(bridge, "callback", kCallbackSignature);
    // The fixed pattern lets the receiver check positions: booleans alternate starting with true,
    // the ints are 1 to 5, and the last three strings are null.
    const jobject answer =
        env->CallStaticObjectMethod(bridge, method, type, cmd, JNI_TRUE, JNI_FALSE, JNI_TRUE, JNI_FALSE,
                                    JNI_TRUE, 1, 2, 3, 4, 5, str1, str2, nullptr, nullptr, nullptr);
    // Checked before going on, because most JNI functions may not be called while an exception is
    // pending.
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(bridge);
    EXPECT_NE(answer, nullptr);
    JNI_DATA data;
    // The EXPECT above doesn't stop the function, so a null answer has to be kept away from
    // GetObjectClass; the caller then gets a default record.
    if (answer != nullptr) {
        JNIEnv* const e = env;
        const jclass record = e->GetObjectClass(answer);
        const auto intField = [&](const char* name) {
            return e->GetIntField(answer, e->GetFieldID(record, name, "I"));
        };
        const auto boolField = [&](const char* name) {
            return e->GetBooleanField(answer, e->GetFieldID(record, name, "Z")) != JNI_FALSE;
        };
        const auto strField = [&](const char* name) {
            // The text is copied into a std::string before its reference is dropped, so nothing
            // returned from here depends on the Java object.
            const auto text = static_cast<jstring>(
                e->GetObjectField(answer, e->GetFieldID(record, name, "Ljava/lang/String;")));
            std::string out = JniUtil::jstring2string(text);
            e->DeleteLocalRef(text);
            return out;
        };
        // Eight of the record's seventeen fields are read back; the rest keep the defaults of
        // JNI_DATA. A test that needs another field of the answer must add it here first.
        data.type = intField("type");
        data.cmd = intField("cmd");
        data.bool1 = boolField("bool1");
        data.bool3 = boolField("bool3");
        data.int1 = intField("int1");
        data.int5 = intField("int5");
        data.str1 = strField("str1");
        data.str5 = strField("str5");
        e->DeleteLocalRef(record);
        e->DeleteLocalRef(answer);
    }
    return data;
}

// The Java bridge object's state, read through its own getters.
std::string javaBanner(JNIEnv* env) {
    const jobject bridge = JniManage::getInstance()->getJavaInstance();
    const jclass type = env->GetObjectClass(bridge);
    const auto unit = static_cast<jstring>(
        env->CallObjectMethod(bridge, env->GetMethodID(type, "bannerUnit", "()Ljava/lang/String;")));
    EXPECT_FALSE(env->ExceptionCheck());
    const std::string text = unit ? JniUtil::jstring2string(unit) : "<none>";
    env->DeleteLocalRef(unit);
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(bridge);
    return text;
}

// The count runs on across the tests, which share one VM, so callers compare it with an earlier
// reading instead of a fixed number.
int javaInserts(JNIEnv* env) {
    const jobject bridge = JniManage::getInstance()->getJavaInstance();
    const jclass type = env->GetObjectClass(bridge);
    const int count = env->CallIntMethod(bridge, env->GetMethodID(type, "insertCount", "()I"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(bridge);
    return count;
}

struct Line {
    std::string tag, text;
    bool operator==(const Line& o) const { return tag == o.tag && text == o.text; }
};

// googletest finds this by argument lookup, so it must stay in the namespace of Line; a failed
// comparison then prints readable lines.
void PrintTo(const Line& line, std::ostream* os) {
    *os << "[" << line.tag << "] " << line.text;
}

// The engine's log lines while it lives; safe to feed from several threads.
class LogCapture {
public:
    // The sink holds `this`, so the capture must stay where it was built. The destructor clears
    // the sink and doesn't put an earlier one back, so two captures must not overlap.
    LogCapture() {
        engine::Log::setSink([this](const std::string& tag, const std::string& text) {
            std::lock_guard<std::mutex> hold(lock_);
            lines_.push_back({tag, text});
        });
    }
    ~LogCapture() { engine::Log::setSink(nullptr); }
    // Hands out a copy made under the lock, so the caller can walk through it while other threads
    // go on logging.
    std::vector<Line> lines() {
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    // Compares the whole text, trailing spaces included, under whatever tag. It takes no lock of
    // its own: lines() does, and locking a std::mutex twice on one thread is undefined.
    bool has(const std::string& text) {
        for (const Line& line : lines()) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex lock_;
    std::vector<Line> lines_;
};

class Bridge : public ::testing::Test {
protected:
    // Runs before each test, so the same two services are added repeatedly; the tests still count
    // one delivery per call-back. The probe outlives the test, so its records are cleared here.
    void SetUp() override {
        env_ = jvmkit::env();
        ASSERT_NE(env_, nullptr);
        JNI::getInstance()->add(JniAD::getInstance());
        JNI::getInstance()->add(&probe());
        probe().received.clear();
    }
    // A JNIEnv is valid just on the thread it belongs to, so this one must not be handed to
    // another thread.
    JNIEnv* env_ = nullptr;
};

}  // namespace

TEST_F(Bridge, LoadingTheLibraryStoredTheVM) {
    EXPECT_EQ(JniUtil::javaVM, jvmkit::vm());
    EXPECT_EQ(engine::JavaSupport::javaVM(), static_cast<void*>(jvmkit::vm()));
    // A thread has one JNIEnv, so the bridge's lookup on this thread must give the very same
    // pointer.
    EXPECT_EQ(JniUtil::getEnv(), env_);
}

TEST_F(Bridge, CallBacksGoToTheServiceOfTheirTypeAndOthersGetDefaults) {
    LogCapture log;
    const JNI_DATA defaults;
    // The ad service answers every command with defaults; type 7 has no service at all.
    for (const int type : {JniAD::TYPE, 7}) {
        for (const int cmd : {0, 1, 3, 99}) {
            SCOPED_TRACE("type " + std::to_string(type) + " cmd " + std::to_string(cmd));
            // Real strings are passed so that an answer which merely echoed the request would
            // differ from the defaults.
            EXPECT_EQ(callBack(env_, type, cmd, javaString(env_, u"s1"), javaString(env_, u"s2")), defaults);
        }
    }
    // Nothing may have strayed to the probe so far; the exact count of 1 below depends on it.
    EXPECT_TRUE(probe().received.empty());
    EXPECT_TRUE(log.has("-c++ Callback Success "));

    const JNI_DATA answer = callBack(env_, ProbeService::TYPE, 4, nullptr, javaString(env_, u"two"));
    ASSERT_EQ(probe().received.size(), 1u);
    const JNI_DATA& got = probe().received[0];
    EXPECT_EQ(got.type, ProbeService::TYPE);
    EXPECT_EQ(got.cmd, 4);
    // Neighbouring booleans differ, so a shift by one place in the argument list would show; the
    // five different ints do the same for theirs.
    EXPECT_TRUE(got.bool1 && !got.bool2 && got.bool3 && !got.bool4 && got.bool5);
    EXPECT_EQ(std::vector<int>({got.int1, got.int2, got.int3, got.int4, got.int5}),
              std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(got.str2, "two");
    EXPECT_EQ(answer.type, ProbeService::TYPE);
    EXPECT_EQ(answer.cmd, 5);
    EXPECT_TRUE(answer.bool3);
    EXPECT_EQ(answer.int5, -7);
    EXPECT_EQ(answer.str1, "two");
    EXPECT_EQ(answer.str5, "answer");
}

TEST_F(Bridge, NullJavaStringsArriveEmptyAndEveryCharacterSurvivesBothWays) {
    // A null, an empty string, and text with a character beyond 16 bits (a surrogate pair in Java).
    const std::u16string wide = u"h\u00e9 \u4e2d \U0001F600";
    // Six characters, but seven UTF-16 units, as the last is a surrogate pair. They must arrive as
    // 12 bytes of standard UTF-8, with four for the last character; JNI's own modified UTF-8 would
    // spend six on it.
    callBack(env_, ProbeService::TYPE, 1, nullptr, javaString(env_, wide));
    callBack(env_, ProbeService::TYPE, 2, javaString(env_, u""), nullptr);
    ASSERT_EQ(probe().received.size(), 2u);
    EXPECT_EQ(probe().received[0].str1, "");
    EXPECT_EQ(probe().received[0].str2, "h\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    EXPECT_EQ(probe().received[1].str1, "");
    EXPECT_EQ(probe().received[1].str2, "");
    EXPECT_EQ(probe().received[0].str3 + probe().received[0].str4 + probe().received[0].str5, "");

    // Back to Java: the same UTF-16 units; malformed UTF-8 becomes U+FFFD instead of reaching the VM.
    const jstring there = JniUtil::string2jstring("h\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    ASSERT_NE(there, nullptr);
    const jsize length = env_->GetStringLength(there);
    // GetStringRegion writes into the caller's buffer and adds no terminator, so the buffer is
    // sized first, in UTF-16 units.
    std::u16string units(static_cast<size_t>(length), u'\0');
    env_->GetStringRegion(there, 0, length, reinterpret_cast<jchar*>(units.data()));
    EXPECT_EQ(units, wide);
    env_->DeleteLocalRef(there);
    // In turn: an overlong form, an encoded surrogate, a four-byte sequence cut off after two
    // bytes, and a byte that can't occur in UTF-8.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F", "\xFF"}) {
        const jstring odd = JniUtil::string2jstring(std::string("a") + bad + "b");
        // Four bytes are the `a` and the three bytes of one U+FFFD. How many more replacements
        // follow is left open.
        EXPECT_EQ(JniUtil::jstring2string(odd).substr(0, 4), "a\xEF\xBF\xBD") << bad;
        env_->DeleteLocalRef(odd);
    }
}

TEST_F(Bridge, AdRecordsReachTheJavaAdServiceWhichKeepsItsState) {
    // Read before the capture starts, because this goes through the bridge as well and the lines
    // of showBanner must be the first ones captured.
    const int insertsBefore = javaInserts(env_);
    LogCapture log;
    const std::string out = jvmkit::captureOutput([] {
        SdkAd::showBanner("unit-b");
        SdkAd::showInsert("unit-i");
        SdkAd::showInsert("unit-i");
    });
    EXPECT_EQ(javaBanner(env_), "unit-b");
    EXPECT_EQ(javaInserts(env_), insertsBefore + 2);
    EXPECT_NE(out.find("[java ads] show banner unit-b\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[java ads] show full-screen ad unit-i"), std::string::npos) << out;

    // One call, with the bridge's lines in order under their tags.
    const std::vector<Line> expected = {{"-jni manage", "-c++ call getInstance"},
                                        {"-jni", "-jni Success static method id of getInstance"},
                                        {"-jni manage ", "-c++ call call"},
                                        {"-jni", "-jni Success method obj id of call"},
                                        {"-jni manage ", "-c++ call back"}};
    const std::vector<Line> lines = log.lines();
    // An ASSERT, as stepping five lines from begin() is undefined if fewer were logged.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<Line>(lines.begin(), lines.begin() + 5), expected);

    // The record comes back whole: the desktop service answers with its state.
    JNI_DATA closing;
    // The caller sets just the command. call works on this very record, and its type must be that
    // of the ad service afterwards.
    closing.cmd = JniAD::CMD_CLOSE_BANNER;
    const JNI_DATA answer = JniAD::getInstance()->call(closing);
    EXPECT_EQ(closing.type, JniAD::TYPE);
    EXPECT_EQ(answer.type, JniAD::TYPE);
    EXPECT_EQ(answer.cmd, JniAD::CMD_CLOSE_BANNER);
    EXPECT_FALSE(answer.bool1);
    // int1 of the answer is the running insert count: the two inserts above on top of the earlier
    // reading.
    EXPECT_EQ(answer.int1, insertsBefore + 2);
    EXPECT_EQ(javaBanner(env_), "<none>");
}

TEST_F(Bridge, OnlyWebLinksAreOpenedAndTheUrlIsNeverAShellString) {
    struct Case {
        const char* url;
        const char* says;
    };
    // A link that is let through is reported by its host, and both hosts are this machine. Another
    // scheme is refused as no web link. The text with `$(` is refused as no URL even though it
    // starts with http, so the scheme alone doesn't decide.
    for (const Case c : {Case{"http://127.0.0.1/rate?x=1", "opened 127.0.0.1"},
                         Case{"https://localhost/share", "opened localhost"},
                         Case{"file:///etc/passwd", "refused, not a web link"},
                         Case{"javascript:alert(1)", "refused, not a web link"},
                         Case{"http://127.0.0.1/$(touch /tmp/x)", "refused, not a URL"},
                         Case{"; rm -rf /", "refused, not a URL"}}) {
        const std::string out = jvmkit::captureOutput([&] { SdkAd::openUrl(c.url); });
        EXPECT_NE(out.find(std::string("[java ads] open link: ") + c.says), std::string::npos)
            << c.url << out;
    }
}

TEST_F(Bridge, MissingClassesMethodsAndFieldsGiveDefaultsAndLeaveNoExceptionPending) {
    LogCapture log;
    const std::string out = jvmkit::captureOutput([&] {
        // Failures go from the outside in: no such class, then a real class without the method,
        // then a real object without the method or field. The pending exception is checked along
        // the way, since one left over would spoil the calls after it.
        EXPECT_EQ(JniUtil::callStaticObjectMethod("com/tavor/jniutil/Gone", "getInstance",
                                                  "()Ljava/lang/Object;", nullptr),
                  nullptr);
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_EQ(JniUtil::callStaticObjectMethod(JniManage::JAVA_CLASS, "nope", "()V", nullptr), nullptr);
        EXPECT_FALSE(env_->ExceptionCheck());
        const jobject record = JniUtil::newObject(JniManage::JAVA_DATA_CLASS, "()V");
        // Inside a lambda a failed ASSERT leaves just the lambda; the checks after captureOutput
        // still run.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(JniUtil::callObjectMethod(record, "nope", "()V", nullptr), nullptr);
        EXPECT_EQ(JniUtil::getIntField(record, "int9", "I"), 0);
        EXPECT_FALSE(JniUtil::getBoolField(record, "cmd", "Z"));  // there, but not a boolean
        EXPECT_EQ(JniUtil::getObjectField(record, "str6", "Ljava/lang/String;"), nullptr);
        // A setter gives nothing back to check, so the sign that the unknown field was passed over
        // is that no exception is pending.
        JniUtil::setIntField(record, "int9", "I", 3);
        EXPECT_FALSE(env_->ExceptionCheck());
        env_->DeleteLocalRef(record);
        EXPECT_EQ(JniUtil::newObject("com/tavor/jniutil/Gone", "()V"), nullptr);
        EXPECT_FALSE(env_->ExceptionCheck());

        // No bridge object at all: the service call answers defaults.
        const jclass bridge = env_->FindClass(JniManage::JAVA_CLASS);
        const jmethodID setInstance =
            env_->GetStaticMethodID(bridge, "setInstance", "(Lcom/tavor/jniutil/JniManage;)V");
        // This reference keeps the bridge object alive while the Java side holds null, and is what
        // gets put back. The steps up to that point use EXPECT, so a failed check can't skip the
        // restore and leave later tests without a bridge.
        const jobject kept = JniManage::getInstance()->getJavaInstance();
        env_->CallStaticVoidMethod(bridge, setInstance, nullptr);
        EXPECT_FALSE(env_->ExceptionCheck());
        JNI_DATA data;
        data.cmd = JniAD::CMD_SHOW_BANNER;
        EXPECT_EQ(JniAD::getInstance()->call(data), JNI_DATA());
        env_->CallStaticVoidMethod(bridge, setInstance, kept);
        EXPECT_FALSE(env_->ExceptionCheck());
        env_->DeleteLocalRef(kept);
        env_->DeleteLocalRef(bridge);
        EXPECT_FALSE(env_->ExceptionCheck());
    });
    // A VM that checks JNI use prints its complaints with this word, so the wrong lookups must not
    // provoke one.
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    // A missing class is logged under the method that was asked for: the first line comes from the
    // lookup in `Gone`. The last one comes from the record that could be made.
    for (const char* line :
         {"-jni Failed to find static method id of getInstance",
          "-jni Failed to find static method id of nope", "-jni Failed to find obj method id of nope",
          "-jni Failed to new jobject", "-jni Success static to new jobject"}) {
        EXPECT_TRUE(log.has(line)) << line;
    }
}

TEST_F(Bridge, CallBacksFromSeveralJavaThreadsWhileTheGlThreadCalls) {
    LogCapture log;  // keeps the many lines off the terminal
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    const jclass threads = env_->FindClass("com/tavor/jniutil/CallbackThreads");
    ASSERT_NE(threads, nullptr);
    // The Java threads are started before this thread's own loop and joined after it, so that the
    // two directions can overlap.
    env_->CallStaticVoidMethod(threads, env_->GetStaticMethodID(threads, "start", "(II)V"), kThreads, kCalls);
    ASSERT_FALSE(env_->ExceptionCheck());
    // kCalls needs no capture, being a constant. Each pass ends by closing the banner, which is
    // why no unit may be left at the end, whatever the interleaving.
    const std::string out = jvmkit::captureOutput([] {
        for (int i = 0; i < kCalls; ++i) {
            SdkAd::showBanner("unit-" + std::to_string(i % 3));
            SdkAd::closeBanner();
        }
    });
    // join is told the total to account for, 4 * 2000 = 8000 calls, and its result must be 0.
    const jint wrong = env_->CallStaticIntMethod(threads, env_->GetStaticMethodID(threads, "join", "(I)I"),
                                                 kThreads * kCalls);
    ASSERT_FALSE(env_->ExceptionCheck());
    env_->DeleteLocalRef(threads);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(javaBanner(env_), "<none>");
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 2000);
}

TEST_F(Bridge, AHundredThousandCallsLeaveTheLocalReferenceTableAsItWas) {
    // Installed before the first reading, so that both readings come from the same counter.
    ASSERT_TRUE(jvmkit::LocalRefs::install(jvmkit::vm()));
    LogCapture log;
    const long before = jvmkit::LocalRefs::held();
    const std::string out = jvmkit::captureOutput([] {
        // The three calls take turns. The last i is 99999, which divides by 3, so the run ends on
        // showBanner and a banner stays set on the Java side.
        for (int i = 0; i < 100000; ++i) {
            switch (i % 3) {
                case 0:
                    SdkAd::showBanner("unit");
                    break;
                case 1:
                    SdkAd::showInsert("unit");
                    break;
                default:
                    SdkAd::closeBanner();
                    break;
            }
        }
    });
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 2000);
    // Equality, not a bound: a single reference lost per call would show as 100000 more.
    EXPECT_EQ(jvmkit::LocalRefs::held(), before);

    // The count above can see a leak: 40 references kept, in a frame of their own and outside one. (A VM
    // that still checks capacity warns about them, so what it says is kept out of the test's output.)
    std::vector<jobject> kept;
    // JNI promises room for 16 local references unless more are asked for, so 40 are enough to
    // draw the warning.
    jvmkit::captureOutput([&] {
        for (int i = 0; i < 40; ++i) {
            kept.push_back(env_->NewStringUTF("kept"));
        }
        ASSERT_EQ(env_->PushLocalFrame(8), JNI_OK);
        env_->NewStringUTF("freed with its frame");
        // The pushed frame and the one string made in it add 2 to the 40 kept before.
        EXPECT_EQ(jvmkit::LocalRefs::held(), before + 40 + 2);
        // Popping frees what was made inside the frame, and the null says that no reference is
        // carried out of it. The 40 older ones belong to the outer frame and have to be deleted
        // one by one.
        env_->PopLocalFrame(nullptr);
        EXPECT_EQ(jvmkit::LocalRefs::held(), before + 40);
        for (const jobject ref : kept) {
            env_->DeleteLocalRef(ref);
        }
    });
    EXPECT_EQ(jvmkit::LocalRefs::held(), before);
}
