/*
 * Carries JNI_DATA records between C++ and Java in both directions. Outgoing, a record is spread
 * over the arguments of one Java method and the returned object is read back field by field;
 * incoming, the listener's answer is written into a new Java object. Each direction works inside a
 * local reference frame, and every path after a successful push has to pop it. The listener must
 * be set before call-backs arrive, or they are answered with a default record.
 */
#include "platform/JniManage.h"

#include "engine/Log.h"
#include "platform/JniUtil.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebBridge.h"
#endif

namespace {

constexpr const char* kTag = "-jni manage";
// The bridge's own lines around a call carry this tag, trailing space and all.
constexpr const char* kCallTag = "-jni manage ";
// The order is type, cmd, five booleans, five integers, five strings, and the args array in call
// follows it slot by slot. Change both together: the arguments travel as untyped jvalue unions, so
// the compiler cannot notice a mismatch.
constexpr const char* kCallSignature =
    "(IIZZZZZIIIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)Lcom/tavor/jniutil/JNI_DATA;";
constexpr const char* kStringSignature = "Ljava/lang/String;";

// Enough for the bridge object, five strings, the answer and its five strings, with room to spare.
constexpr jint kLocalFrame = 32;

// Java field names in slot order. Index i must mean the same slot here and in the arrays of
// readRecord and writeRecord; the names are looked up at run time, so a misspelling still
// compiles.
struct Fields {
    const char* ints[5] = {"int1", "int2", "int3", "int4", "int5"};
    const char* bools[5] = {"bool1", "bool2", "bool3", "bool4", "bool5"};
    const char* strs[5] = {"str1", "str2", "str3", "str4", "str5"};
};

// Needs a non-null object, which call checks first, and the env of the current thread.
JNI_DATA readRecord(JNIEnv* const env, const jobject object) {
    const Fields names;
    JNI_DATA data;
    data.type = JniUtil::getIntField(object, "type", "I");
    data.cmd = JniUtil::getIntField(object, "cmd", "I");
    int* const ints[5] = {&data.int1, &data.int2, &data.int3, &data.int4, &data.int5};
    bool* const bools[5] = {&data.bool1, &data.bool2, &data.bool3, &data.bool4, &data.bool5};
    std::string* const strs[5] = {&data.str1, &data.str2, &data.str3, &data.str4, &data.str5};
    for (int i = 0; i < 5; ++i) {
        *ints[i] = JniUtil::getIntField(object, names.ints[i], "I");
    }
    for (int i = 0; i < 5; ++i) {
        *bools[i] = JniUtil::getBoolField(object, names.bools[i], "Z");
    }
    for (int i = 0; i < 5; ++i) {
        const auto text =
            static_cast<jstring>(JniUtil::getObjectField(object, names.strs[i], kStringSignature));
        *strs[i] = JniUtil::jstring2string(text);
        // The characters are already in the std::string, so the reference can go at once and the
        // loop does not pile up five of them.
        env->DeleteLocalRef(text);
    }
    return data;
}

void writeRecord(JNIEnv* const env, const jobject object, const JNI_DATA& data) {
    const Fields names;
    JniUtil::setIntField(object, "type", "I", data.type);
    JniUtil::setIntField(object, "cmd", "I", data.cmd);
    const int ints[5] = {data.int1, data.int2, data.int3, data.int4, data.int5};
    const bool bools[5] = {data.bool1, data.bool2, data.bool3, data.bool4, data.bool5};
    const std::string* const strs[5] = {&data.str1, &data.str2, &data.str3, &data.str4, &data.str5};
    for (int i = 0; i < 5; ++i) {
        JniUtil::setIntField(object, names.ints[i], "I", ints[i]);
    }
    for (int i = 0; i < 5; ++i) {
        JniUtil::setBoolField(object, names.bools[i], "Z", bools[i]);
    }
    for (int i = 0; i < 5; ++i) {
        const jstring text = JniUtil::string2jstring(*strs[i]);
        JniUtil::setObjectField(object, names.strs[i], kStringSignature, text);
        // The Java object now holds the string through its own field, so dropping the local
        // reference does not free it.
        env->DeleteLocalRef(text);
    }
}

}  // namespace

JniManage* JniManage::instance = nullptr;

JniManage* JniManage::getInstance() {
    // A function-local static is initialised once even when two threads arrive together; later
    // calls skip the assignment to instance as well.
    static JniManage* const created = (instance = new JniManage);
    return created;
}

// The listener is not owned and must outlive the call-backs. Null is accepted and makes callback
// answer with a default record.
void JniManage::setListener(JniListener* const newListener) {
    listener.store(newListener);
}

JniListener* JniManage::getListener() const {
    return listener.load();
}

// The result is a local reference: inside call the frame releases it, while another caller has to
// see to that itself.
jobject JniManage::getJavaInstance() {
    engine::Log::info(kTag, "-c++ call getInstance");
    return JniUtil::callStaticObjectMethod(JAVA_CLASS, "getInstance", "()Lcom/tavor/jniutil/JniManage;",
                                           nullptr);
}

JNI_DATA JniManage::call(JNI_DATA& data) {
#ifdef __EMSCRIPTEN__
    // A page has no Java VM: its platform object takes the record instead.
    engine::Log::info(kCallTag, "-c++ call call");
    const JNI_DATA fromPage = webPlatformCall(data);
    engine::Log::info(kCallTag, "-c++ call back");
    return fromPage;
#endif
    JNIEnv* const env = JniUtil::getEnv();
    if (env == nullptr) {
        engine::Log::info(kTag, "-c++ no Java side: record type %d cmd %d answered by default", data.type,
                          data.cmd);
        return JNI_DATA();
    }
    // Everything this call makes is local to its own frame, so a long session never fills the VM's
    // table of local references, whatever the helpers below leave behind.
    if (env->PushLocalFrame(kLocalFrame) != JNI_OK) {
        // A failed push leaves an exception pending, which would upset later JNI calls on this
        // thread. No frame exists at this point, so none is popped.
        env->ExceptionClear();
        engine::Log::write(kTag, "-c++ no room for local references: record answered by default");
        return JNI_DATA();
    }
    JNI_DATA answer;
    const jobject bridge = getJavaInstance();
    // 2 + 5 + 5 + 5 slots, zeroed so that the string slots are null when there is no bridge
    // object.
    jvalue args[17] = {};
    args[0].i = data.type;
    args[1].i = data.cmd;
    const bool bools[5] = {data.bool1, data.bool2, data.bool3, data.bool4, data.bool5};
    const int ints[5] = {data.int1, data.int2, data.int3, data.int4, data.int5};
    const std::string* const strs[5] = {&data.str1, &data.str2, &data.str3, &data.str4, &data.str5};
    for (int i = 0; i < 5; ++i) {
        // Booleans start at slot 2, integers at 7 and strings at 12, so i = 2 puts bool3 in
        // args[4], int3 in args[9] and str3 in args[14].
        args[2 + i].z = bools[i] ? JNI_TRUE : JNI_FALSE;
        args[7 + i].i = ints[i];
    }
    if (bridge != nullptr) {
        for (int i = 0; i < 5; ++i) {
            args[12 + i].l = JniUtil::string2jstring(*strs[i]);
        }
    }
    engine::Log::info(kCallTag, "-c++ call call");
    const jobject result = JniUtil::callObjectMethod(bridge, "call", kCallSignature, args);
    // On a null result, answer keeps its default values.
    if (result != nullptr) {
        answer = readRecord(env, result);
    }
    // Must come after readRecord, because it releases result along with the bridge and the
    // strings. Null is passed since answer is a plain C++ copy and no reference has to survive.
    env->PopLocalFrame(nullptr);
    engine::Log::info(kCallTag, "-c++ call back");
    return answer;
}

jobject JniManage::callback(JNIEnv* const env, JNI_DATA& data) {
    engine::Log::info(kTag, "-c++ Callback Success ");
    JniListener* const current = getListener();
    // The pointer is loaded once, so the test and the call use the same listener. It runs before
    // the frame is pushed, so its effects stand even if building the Java record then fails and
    // null is returned.
    const JNI_DATA answer = current ? current->callback(data) : JNI_DATA();
    if (env->PushLocalFrame(kLocalFrame) != JNI_OK) {
        env->ExceptionClear();
        return nullptr;
    }
    const jobject record = JniUtil::newObject(JAVA_DATA_CLASS, "()V");
    if (record != nullptr) {
        writeRecord(env, record, answer);
    }
    // Popping frees the frame's references but hands back a new one to record in the caller's
    // frame; record itself is dead afterwards. A null record simply yields null.
    return env->PopLocalFrame(record);
}
