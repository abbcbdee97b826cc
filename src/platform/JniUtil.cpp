/*
 * Finds Java classes, methods and fields by name, then calls, reads or writes through the ids
 * found, and converts strings between UTF-8 and the VM's UTF-16. Calls start at getEnv; without an
 * environment the helper stops there with null, zero, false or an empty string. The field
 * accessors share fieldOf for the lookup, and clearException follows the lookups and the Java
 * calls so that a failure ends here and not in the caller's next JNI call. The only shared state
 * is the VM pointer, so setJavaVM has to run before the rest can reach Java.
 */
#include "platform/JniUtil.h"

#include <vector>

#include "engine/Log.h"

namespace {

constexpr const char* kTag = "-jni";

// Clears a pending exception so that the next JNI call is legal; true when there was one.
bool clearException(JNIEnv* const env) {
    // ExceptionCheck only answers yes or no; unlike ExceptionOccurred it creates no local
    // reference that would have to be deleted.
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

// The field of `object`'s class, or null (logged, exception cleared) when it does not exist.
jfieldID fieldOf(JNIEnv* const env, const jobject object, const char* const name,
                 const char* const signature) {
    // GetObjectClass needs a real object, so null ends here, without a log line.
    if (object == nullptr) {
        return nullptr;
    }
    const jclass type = env->GetObjectClass(object);
    const jfieldID field = env->GetFieldID(type, name, signature);
    // This may come before the exception is looked at, because DeleteLocalRef is among the few
    // calls JNI allows while one is pending. The field id stays usable, as `object` keeps its
    // class loaded.
    env->DeleteLocalRef(type);
    // GetFieldID throws when it finds nothing, so clearException stands on the left of the ||
    // where it runs in either case.
    if (clearException(env) || field == nullptr) {
        engine::Log::write(kTag, "-jni Failed to find field %s", name);
        return nullptr;
    }
    return field;
}

// One code point as UTF-8.
void appendUtf8(std::string& out, const uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC, for example, gives E2 82 AC: the top four bits go into the lead byte and six
        // bits into each byte after it.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Stands in for malformed bytes in one direction and for unpaired surrogates in the other.
constexpr uint32_t kReplacement = 0xFFFD;

// The code point starting at text[i]; advances i past it. Overlong forms, surrogates and truncated
// sequences are one replacement character per bad byte.
uint32_t decodeUtf8(const std::string& text, size_t& i) {
    // The lead byte is consumed before any check, so each call advances by at least one and the
    // loop in string2jstring ends. The cast matters where char is signed: a byte above 0x7F would
    // otherwise be negative.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    uint32_t code = 0;
    // The smallest code point that needs this many bytes. C1 81 decodes to 0x41, which is below
    // 0x80 and therefore overlong.
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        // A continuation byte with no lead before it (80 to BF), or F8 and above, which start no
        // sequence.
        return kReplacement;
    }
    // The subtraction cannot wrap, as i is at most text.size() after the lead byte was read.
    if (text.size() - i < static_cast<size_t>(extra)) {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        // i still points just past the lead byte, so the byte that broke the sequence is decoded
        // afresh by the next call: C3 41 yields U+FFFD and then "A".
        if ((next & 0xC0) != 0x80) {
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra);
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return kReplacement;
    }
    return code;
}

}  // namespace

JavaVM* JniUtil::javaVM = nullptr;

void JniUtil::setJavaVM(JavaVM* const vm) {
    javaVM = vm;
}

JNIEnv* JniUtil::getEnv() {
    if (javaVM == nullptr) {
        return nullptr;
    }
    void* env = nullptr;
    // A thread the VM does not know gets JNI_EDETACHED and thus null; nothing is attached here.
    // The pointer belongs to the calling thread, which is why it is fetched each time and not
    // stored.
    if (javaVM->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

// `args` must hold one jvalue for each parameter in `signature`, in order, since JNI does not
// check them. A null result can mean a failure as well as a Java method that returned null.
jobject JniUtil::callStaticObjectMethod(const char* const className, const char* const methodName,
                                        const char* const signature, const jvalue* const args) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    const jclass type = env->FindClass(className);
    if (clearException(env) || type == nullptr) {
        engine::Log::write(kTag, "-jni Failed to find static method id of %s", methodName);
        return nullptr;
    }
    const jmethodID method = env->GetStaticMethodID(type, methodName, signature);
    if (clearException(env) || method == nullptr) {
        env->DeleteLocalRef(type);
        engine::Log::write(kTag, "-jni Failed to find static method id of %s", methodName);
        return nullptr;
    }
    engine::Log::info(kTag, "-jni Success static method id of %s", methodName);
    jobject result = env->CallStaticObjectMethodA(type, method, args);
    env->DeleteLocalRef(type);
    // After a throw the returned value has no meaning, so it is replaced by null.
    if (clearException(env)) {
        engine::Log::write(kTag, "-jni %s threw; its exception is cleared", methodName);
        result = nullptr;
    }
    return result;
}

// The method is looked up in the object's runtime class, so inherited and overriding methods are
// found too.
jobject JniUtil::callObjectMethod(const jobject object, const char* const methodName,
                                  const char* const signature, const jvalue* const args) {
    JNIEnv* const env = getEnv();
    if (env == nullptr || object == nullptr) {
        return nullptr;
    }
    const jclass type = env->GetObjectClass(object);
    const jmethodID method = env->GetMethodID(type, methodName, signature);
    env->DeleteLocalRef(type);
    if (clearException(env) || method == nullptr) {
        engine::Log::write(kTag, "-jni Failed to find obj method id of %s", methodName);
        return nullptr;
    }
    engine::Log::info(kTag, "-jni Success method obj id of %s", methodName);
    jobject result = env->CallObjectMethodA(object, method, args);
    if (clearException(env)) {
        engine::Log::write(kTag, "-jni %s threw; its exception is cleared", methodName);
        result = nullptr;
    }
    return result;
}

// A missing field and a field that holds 0 look the same to the caller; only the log line from
// fieldOf tells them apart.
jint JniUtil::getIntField(const jobject object, const char* const name, const char* const signature) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return 0;
    }
    const jfieldID field = fieldOf(env, object, name, signature);
    return field ? env->GetIntField(object, field) : 0;
}

bool JniUtil::getBoolField(const jobject object, const char* const name, const char* const signature) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return false;
    }
    const jfieldID field = fieldOf(env, object, name, signature);
    return field ? env->GetBooleanField(object, field) != JNI_FALSE : false;
}

jobject JniUtil::getObjectField(const jobject object, const char* const name, const char* const signature) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    const jfieldID field = fieldOf(env, object, name, signature);
    return field ? env->GetObjectField(object, field) : nullptr;
}

// When the field is not found the object stays as it was, and the caller gets no sign of it.
void JniUtil::setIntField(const jobject object, const char* const name, const char* const signature,
                          const jint value) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return;
    }
    if (const jfieldID field = fieldOf(env, object, name, signature)) {
        env->SetIntField(object, field, value);
    }
}

void JniUtil::setBoolField(const jobject object, const char* const name, const char* const signature,
                           const bool value) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return;
    }
    if (const jfieldID field = fieldOf(env, object, name, signature)) {
        env->SetBooleanField(object, field, value ? JNI_TRUE : JNI_FALSE);
    }
}

// A null `value` clears the field. The Java object holds its own reference afterwards, so the
// caller still releases the local one it passed.
void JniUtil::setObjectField(const jobject object, const char* const name, const char* const signature,
                             const jobject value) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return;
    }
    if (const jfieldID field = fieldOf(env, object, name, signature)) {
        env->SetObjectField(object, field, value);
    }
}

// NewObject is called without arguments, so `signature` has to name a constructor without
// parameters, "()V".
jobject JniUtil::newObject(const char* const className, const char* const signature) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    const jclass type = env->FindClass(className);
    if (clearException(env) || type == nullptr) {
        engine::Log::write(kTag, "-jni Failed to new jobject");
        return nullptr;
    }
    jobject object = nullptr;
    const jmethodID constructor = env->GetMethodID(type, "<init>", signature);
    // A failed lookup leaves an exception pending; it is cleared here, before the class reference
    // is dropped and the outcome logged.
    if (!clearException(env) && constructor != nullptr) {
        object = env->NewObject(type, constructor);
        if (clearException(env)) {
            object = nullptr;
        }
    }
    env->DeleteLocalRef(type);
    if (object) {
        engine::Log::info(kTag, "-jni Success static to new jobject");
    } else {
        engine::Log::write(kTag, "-jni Failed to new jobject");
    }
    return object;
}

jstring JniUtil::string2jstring(const std::string& text) {
    JNIEnv* const env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    std::vector<jchar> units;
    // The byte count is an upper bound: one byte gives at most one unit, and a four-byte sequence
    // gives two.
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = decodeUtf8(text, i);
        if (code >= 0x10000) {
            // A surrogate pair carries the 20 bits left after subtracting 0x10000: U+1F600 leaves
            // 0xF600 and becomes D83D DE00.
            units.push_back(static_cast<jchar>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(code));
        }
    }
    // data() of an empty vector may be null, so an empty text passes a real address with length 0.
    static const jchar none = 0;
    const jstring result =
        env->NewString(units.empty() ? &none : units.data(), static_cast<jsize>(units.size()));
    if (clearException(env)) {
        return nullptr;
    }
    return result;
}

std::string JniUtil::jstring2string(const jstring text) {
    JNIEnv* const env = getEnv();
    if (env == nullptr || text == nullptr) {
        return std::string();
    }
    // Counts UTF-16 units, not characters; a surrogate pair counts as two.
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(length));
    // Copies into our own buffer, so there are no string characters to release afterwards.
    env->GetStringRegion(text, 0, length, units.data());
    if (clearException(env)) {
        return std::string();
    }
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The reverse of string2jstring: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of i then skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            code = kReplacement;
        }
        appendUtf8(out, code);
    }
    return out;
}
