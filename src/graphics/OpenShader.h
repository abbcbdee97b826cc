// Reads a shader file holding both stages of one program between [VERTEX] ... [/VERTEX] and
// [FRAGMENT] ... [/FRAGMENT] and builds the program. Used by GLShader; the game cannot run without its
// programs, so every failure ends the process with status 2, as any resource that cannot be used does, and
// one line on standard output that names the file and what is wrong.
#pragma once

#include <string>

class OpenShader {
public:
    static unsigned int load(const std::string& path);
    // `path` names the file in the message of a stage that does not compile or a program that does not link.
    static unsigned int compileShaders(const std::string& vertex, const std::string& fragment,
                                       const std::string& path = "");
    static unsigned int compileShader(const std::string& text, unsigned int type,
                                      const std::string& path = "");

    // The text between the opening tag (and the line break after it) and the closing tag; false when either
    // tag is missing or they are out of order.
    static bool section(const std::string& file, const std::string& open, const std::string& close,
                        std::string& text);
};
