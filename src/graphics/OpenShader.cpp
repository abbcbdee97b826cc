#include "graphics/OpenShader.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>

#include "data/InputStream.h"
#include "engine/FileUtils.h"

namespace {

// A shader is a resource like any other: one that cannot be used ends the game as a missing resource does,
// with status 2, and the message is all there is to see.
constexpr int kUnusableResource = 2;

// The compiler's log runs over several lines; the message keeps to one, its lines parted by "; ".
std::string oneLine(const std::string& text) {
    std::string line;
    bool breakPending = false;
    for (const char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        if (c == '\n' || c == '\r') {
            breakPending = !line.empty();
        } else if (!control || c == '\t') {
            line += breakPending ? "; " : "";
            line += c == '\t' ? ' ' : c;
            breakPending = false;
        }
    }
    return line;
}

[[noreturn]] void fail(const std::string& message) {
    std::fputs(oneLine(message).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(kUnusableResource);
}

// glGetShaderiv / glGetProgramiv and their info-log partners.
using GetParameter = void (*)(GLuint, GLenum, GLint*);
using GetInfoLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Ends the process with what failed and the object's info log (at most 256 bytes) when its status is not
// true.
void require(GLuint object, GLenum status, GetParameter getParameter, GetInfoLog getInfoLog,
             const std::string& what) {
    GLint value = GL_FALSE;
    getParameter(object, status, &value);
    if (value != GL_TRUE) {
        char log[256] = {};
        getInfoLog(object, sizeof log, nullptr, log);
        fail(what + ": " + log);
    }
}

std::string named(const std::string& path) {
    return path.empty() ? "shader" : "shader " + path;
}

}  // namespace

bool OpenShader::section(const std::string& file, const std::string& open, const std::string& close,
                         std::string& text) {
    const size_t begin = file.find(open);
    const size_t end = file.find(close);
    // The character right after the opening tag is its line break, not part of the stage.
    const size_t start = begin + open.size() + 1;
    if (begin == std::string::npos || end == std::string::npos || end < start) {
        return false;
    }
    text = file.substr(start, end - start);
    return true;
}

unsigned int OpenShader::load(const std::string& path) {
    InputStream in;
    in.open(path.c_str());
    std::string file;
    file.reserve(static_cast<size_t>(in.getSize()));
    while (in.available() > 0) {
        file.push_back(static_cast<char>(in.readChar()));
    }
    std::string vertex;
    std::string fragment;
    if (!section(file, "[VERTEX]", "[/VERTEX]", vertex) ||
        !section(file, "[FRAGMENT]", "[/FRAGMENT]", fragment)) {
        fail("shader " + path + ": no [VERTEX] and [FRAGMENT] sections");
    }
    return compileShaders(vertex, fragment, engine::FileUtils::fullPathForFilename(path));
}

unsigned int OpenShader::compileShaders(const std::string& vertex, const std::string& fragment,
                                        const std::string& path) {
    const GLuint vertexShader = compileShader(vertex, GL_VERTEX_SHADER, path);
    const GLuint fragmentShader = compileShader(fragment, GL_FRAGMENT_SHADER, path);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    require(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
            named(path) + ": the program does not link");
    // The stages live on in the program and go with it.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    glUseProgram(program);
    return program;
}

unsigned int OpenShader::compileShader(const std::string& text, unsigned int type, const std::string& path) {
    const GLuint shader = glCreateShader(type);
    const GLchar* source = text.data();
    const GLint length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    const char* const stage = type == GL_VERTEX_SHADER ? "[VERTEX]" : "[FRAGMENT]";
    require(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
            named(path) + ": its " + stage + " section does not compile");
    return shader;
}
