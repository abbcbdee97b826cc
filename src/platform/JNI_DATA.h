// The one record both sides of the Java bridge exchange: which service, which operation, and five slots
// each of integers, booleans and strings. Every service builds its own records from it.
#pragma once

#include <string>

struct JNI_DATA {
    int type = 0;  // the service the record is for
    int cmd = 0;   // the operation within that service
    bool bool1 = false;
    bool bool2 = false;
    bool bool3 = false;
    bool bool4 = false;
    bool bool5 = false;
    int int1 = 0;
    int int2 = 0;
    int int3 = 0;
    int int4 = 0;
    int int5 = 0;
    std::string str1;  // UTF-8
    std::string str2;
    std::string str3;
    std::string str4;
    std::string str5;

    bool operator==(const JNI_DATA& other) const {
        return type == other.type && cmd == other.cmd && bool1 == other.bool1 && bool2 == other.bool2 &&
               bool3 == other.bool3 && bool4 == other.bool4 && bool5 == other.bool5 && int1 == other.int1 &&
               int2 == other.int2 && int3 == other.int3 && int4 == other.int4 && int5 == other.int5 &&
               str1 == other.str1 && str2 == other.str2 && str3 == other.str3 && str4 == other.str4 &&
               str5 == other.str5;
    }
};
