#include "platform/web/WebBridge.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The integers of a record as they cross to the page: type, cmd, bool1..bool5 (0 or 1), int1..int5.
constexpr int kNumbers = 12;
constexpr int kTexts = 5;

// Hands the record to the platform object's call(record) and writes its answer back over `numbers`, with
// its five strings copied into memory the caller frees. 0 when there is no answer. An answer's strings are
// cut at 64 Ki characters: the object may be another party's script.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, quarvel_platform_call, (int32_t* numbers, const char** texts, char** answerTexts), {
    var platform = Module.quarvelPlatform;
    if (!platform && typeof Module.quarvelDefaultPlatform === "function") {
        platform = Module.quarvelPlatform = Module.quarvelDefaultPlatform();
    }
    if (!platform || typeof platform.call !== "function") {
        return 0;
    }
    var n = numbers >> 2;
    var t = texts >> 2;
    var record = {type: HEAP32[n], cmd: HEAP32[n + 1]};
    for (var i = 0; i < 5; ++i) {
        record["bool" + (i + 1)] = HEAP32[n + 2 + i] !== 0;
        record["int" + (i + 1)] = HEAP32[n + 7 + i];
        record["str" + (i + 1)] = UTF8ToString(HEAP32[t + i]);
    }
    var answer;
    try {
        answer = platform.call(record);
    } catch (e) {
        err("platform: the call of type " + record.type + " cmd " + record.cmd + " failed: " + e);
        return 0;
    }
    if (!answer || typeof answer !== "object") {
        return 0;
    }
    HEAP32[n] = answer.type | 0;
    HEAP32[n + 1] = answer.cmd | 0;
    for (var j = 0; j < 5; ++j) {
        HEAP32[n + 2 + j] = answer["bool" + (j + 1)] ? 1 : 0;
        HEAP32[n + 7 + j] = answer["int" + (j + 1)] | 0;
        var text = answer["str" + (j + 1)];
        text = text === undefined || text === null ? "" : String(text).slice(0, 65536);
        var size = lengthBytesUTF8(text) + 1;
        var at = _malloc(size);
        if (at) {
            stringToUTF8(text, at, size);
        }
        HEAP32[(answerTexts >> 2) + j] = at;
    }
    return 1;
});
// clang-format on

}  // namespace

JNI_DATA webPlatformCall(const JNI_DATA& data) {
    int32_t numbers[kNumbers] = {data.type,  data.cmd,  data.bool1, data.bool2, data.bool3, data.bool4,
                                 data.bool5, data.int1, data.int2,  data.int3,  data.int4,  data.int5};
    const char* texts[kTexts] = {data.str1.c_str(), data.str2.c_str(), data.str3.c_str(), data.str4.c_str(),
                                 data.str5.c_str()};
    char* answerTexts[kTexts] = {};
    JNI_DATA answer;
    if (!quarvel_platform_call(numbers, texts, answerTexts)) {
        return answer;
    }
    answer.type = numbers[0];
    answer.cmd = numbers[1];
    bool* const bools[5] = {&answer.bool1, &answer.bool2, &answer.bool3, &answer.bool4, &answer.bool5};
    int* const ints[5] = {&answer.int1, &answer.int2, &answer.int3, &answer.int4, &answer.int5};
    std::string* const strs[kTexts] = {&answer.str1, &answer.str2, &answer.str3, &answer.str4, &answer.str5};
    for (int i = 0; i < 5; ++i) {
        *bools[i] = numbers[2 + i] != 0;
        *ints[i] = numbers[7 + i];
    }
    for (int i = 0; i < kTexts; ++i) {
        if (answerTexts[i] != nullptr) {
            *strs[i] = answerTexts[i];
            std::free(answerTexts[i]);
        }
    }
    return answer;
}
