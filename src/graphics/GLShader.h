// One linked GL program with the locations the renderer feeds: the colour program for filled rectangles
// and the texture program for images and glyphs. Made once by GraphicsGL::init.
#pragma once

#include <string>

class GLShader {
public:
    explicit GLShader(const std::string& path);
    // Deletes the program if the current context still has it: a context made since never held it.
    virtual ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    void use() const;
    void linkUniformPMW(const char* name);
    // Attribute arrays are enabled once, when linked, and stay enabled.
    void linkAttribPosition(const char* name);
    // One 4x4 matrix, column-major, not transposed.
    void PMWUniformMatrix(const float* m) const;
    void positionVertexAttrib(int size, int stride, const void* data) const;

    unsigned int getProgram() const { return program_; }
    // The context that held the program is gone: nothing of it is used or deleted any more.
    void forgetProgram() { program_ = 0; }

protected:
    // The location of a named attribute, its array enabled.
    int enableAttrib(const char* name) const;

    unsigned int program_ = 0;
    int uniformPMW_ = -1;
    int attribPosition_ = -1;
};

class GLShaderColor : public GLShader {
public:
    using GLShader::GLShader;

    void linkAttribColor(const char* name);
    void colorVertexAttrib(int size, int stride, const void* data) const;

private:
    int attribColor_ = -1;
};

class GLShaderTexture : public GLShader {
public:
    using GLShader::GLShader;

    void linkAttribCoord(const char* name);
    void linkAttribColor(const char* name);
    void coordVertexAttrib(int size, int stride, const void* data) const;
    void colorVertexAttrib(int size, int stride, const void* data) const;

private:
    int attribCoord_ = -1;
    int attribColor_ = -1;
};
