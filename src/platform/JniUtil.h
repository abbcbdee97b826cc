// The small JNI helpers the bridge is made of. Each finds what it needs afresh (nothing is cached), logs
// under "-jni", turns a missing class, method or field into a default value, and never leaves a Java
// exception pending. Objects they return are local references the caller releases.
#pragma once

#include <jni.h>

#include <string>

class JniUtil {
public:
    // Called once, from JNI_OnLoad; null when the library was not loaded by a Java VM.
    static void setJavaVM(JavaVM* vm);

    // The calling thread's environment (JNI 1.4), or null when there is no VM or the thread is not
    // attached to it.
    static JNIEnv* getEnv();

    static jobject callStaticObjectMethod(const char* className, const char* methodName,
                                          const char* signature, const jvalue* args);
    static jobject callObjectMethod(jobject object, const char* methodName, const char* signature,
                                    const jvalue* args);

    static jint getIntField(jobject object, const char* name, const char* signature);
    static bool getBoolField(jobject object, const char* name, const char* signature);
    static jobject getObjectField(jobject object, const char* name, const char* signature);
    static void setIntField(jobject object, const char* name, const char* signature, jint value);
    static void setBoolField(jobject object, const char* name, const char* signature, bool value);
    static void setObjectField(jobject object, const char* name, const char* signature, jobject value);

    static jobject newObject(const char* className, const char* signature);

    // UTF-8 both ways (not the VM's modified UTF-8): characters beyond 16 bits survive, and malformed
    // bytes become U+FFFD instead of reaching the VM.
    static jstring string2jstring(const std::string& text);
    static std::string jstring2string(jstring text);  // "" for a null string

    static JavaVM* javaVM;
};
