// Starts one Java VM for the whole program (a process can hold only one), with the bridge's classes and its
// test doubles on the class path and the VM's JNI checks on, loads the game's library through Java so that
// its JNI_OnLoad runs as on a phone, then runs the tests.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "jvm/JvmKit.h"

namespace {

JavaVM* theVM = nullptr;
JNIEnv* theEnv = nullptr;
int savedOut = -1;
int savedErr = -1;

bool startVM() {
    const std::string jars = QUARVEL_JAVA_DIR;
    std::string classPath = "-Djava.class.path=" + jars + "/quarvel-jniutil.jar:" + jars +
                            "/quarvel-jnitest.jar:" + jars + "/quarvel-launcher.jar";
    std::string libraryPath = std::string("-Djava.library.path=") + QUARVEL_BINARY_DIR;
    // Links go to a program that does nothing, so that no test ever opens a browser.
    std::string opener = "-Dquarvel.opener=/bin/true";
    std::string check = "-Xcheck:jni";
    JavaVMOption options[4] = {};
    options[0].optionString = classPath.data();
    options[1].optionString = libraryPath.data();
    options[2].optionString = opener.data();
    options[3].optionString = check.data();
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_10;
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&theVM, &env, &args) != JNI_OK) {
        return false;
    }
    theEnv = static_cast<JNIEnv*>(env);
    const jclass loader = theEnv->FindClass("com/tavor/jniutil/TestLibrary");
    if (loader == nullptr) {
        theEnv->ExceptionDescribe();
        return false;
    }
    theEnv->CallStaticVoidMethod(loader, theEnv->GetStaticMethodID(loader, "load", "()V"));
    if (theEnv->ExceptionCheck()) {
        theEnv->ExceptionDescribe();
        return false;
    }
    theEnv->DeleteLocalRef(loader);
    return true;
}

}  // namespace

namespace jvmkit {

JavaVM* vm() {
    return theVM;
}

JNIEnv* env() {
    return theEnv;
}

std::string beginCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/quarvel-jvm-capture-XXXXXX";
    const int fd = mkstemp(path);
    savedOut = dup(1);
    savedErr = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    return path;
}

std::string endCapture(const std::string& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path.c_str());
    return text;
}

}  // namespace jvmkit

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!startVM()) {
        std::fprintf(stderr, "jvm_tests: cannot start the Java VM with the bridge's classes\n");
        return 1;
    }
    // The VM stays up until the process ends: a VM cannot be started twice in one process.
    return RUN_ALL_TESTS();
}
