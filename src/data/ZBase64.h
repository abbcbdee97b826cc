// The base64 codec of the saved records (RMSControl) and of the bodies exchanged with the command server:
// standard alphabet and '=' padding, CR LF after every 76 characters of full groups.
#pragma once

#include <string>

class ZBase64 {
public:
    static std::string Encode(const unsigned char* bytes, int n);
    // Adds the number of bytes produced to `count`. The text comes from outside: CR and LF between
    // groups are skipped, characters outside the alphabet count as 0, and a group cut short by the end
    // of the text gives only the whole bytes its characters carry.
    static std::string Decode(const char* text, int n, int& count);
    // True when the text is whole groups of four characters of the alphabet, with CR and LF anywhere
    // between characters and '=' padding only at the end, as Encode writes it; Decode takes anything.
    static bool IsValid(const char* text, int n);
};
