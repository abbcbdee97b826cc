/*
 * Owns a GL program and feeds it: the constructor loads it, the link methods look up locations by
 * name and store them, and the feeding methods hand those stored locations to GL. Link before
 * feeding. Call use() before PMWUniformMatrix, since GL writes a uniform to the program in use.
 */
#include "graphics/GLShader.h"

#include <GLES2/gl2.h>

#include "graphics/OpenShader.h"

GLShader::GLShader(const std::string& path) : program_(OpenShader::load(path)) {}

GLShader::~GLShader() {
    if (program_ != 0 && glIsProgram(program_) == GL_TRUE) {
        glDeleteProgram(program_);
    }
}

void GLShader::use() const {
    glUseProgram(program_);
}

void GLShader::linkUniformPMW(const char* name) {
    uniformPMW_ = glGetUniformLocation(program_, name);
}

int GLShader::enableAttrib(const char* name) const {
    const GLint location = glGetAttribLocation(program_, name);
    // GL answers -1 for a name that is no active attribute; cast to unsigned, that would be an
    // invalid index.
    if (location >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    }
    return location;
}

void GLShader::linkAttribPosition(const char* name) {
    attribPosition_ = enableAttrib(name);
}

void GLShader::PMWUniformMatrix(const float* m) const {
    glUniformMatrix4fv(uniformPMW_, 1, GL_FALSE, m);
}

// The stride is in bytes, 12 for three packed floats. With no array buffer bound, GL reads data
// only at the draw call, so it must live until then.
void GLShader::positionVertexAttrib(int size, int stride, const void* data) const {
    glVertexAttribPointer(static_cast<GLuint>(attribPosition_), size, GL_FLOAT, GL_FALSE, stride, data);
}

void GLShaderColor::linkAttribColor(const char* name) {
    attribColor_ = enableAttrib(name);
}

void GLShaderColor::colorVertexAttrib(int size, int stride, const void* data) const {
    glVertexAttribPointer(static_cast<GLuint>(attribColor_), size, GL_FLOAT, GL_FALSE, stride, data);
}

void GLShaderTexture::linkAttribCoord(const char* name) {
    attribCoord_ = enableAttrib(name);
}

void GLShaderTexture::linkAttribColor(const char* name) {
    attribColor_ = enableAttrib(name);
}

void GLShaderTexture::coordVertexAttrib(int size, int stride, const void* data) const {
    glVertexAttribPointer(static_cast<GLuint>(attribCoord_), size, GL_FLOAT, GL_FALSE, stride, data);
}

void GLShaderTexture::colorVertexAttrib(int size, int stride, const void* data) const {
    glVertexAttribPointer(static_cast<GLuint>(attribColor_), size, GL_FLOAT, GL_FALSE, stride, data);
}
