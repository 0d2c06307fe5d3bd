/*
 * Turns GLSL source into a linked program and looks up its uniforms. Build compiles both stages,
 * links them, and replaces the held program only after success, so a failed rebuild leaves the
 * previous one usable. Location then answers from a cache that lasts as long as that program.
 */
#include "engine/gles/shader_program.h"

#include <vector>

#include "engine/core/log.h"

namespace engine::gles {
namespace {

GLuint Compile(GLenum type, const std::string& source, const char* name) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so the message is a valid string even when the driver gives no
        // log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error(std::string("Shader ") + name +
                   (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " failed to compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// GL can hold several error flags, so this reads until none is left. The errors may stem from any
// call since the last check, not just from the place named by `where`.
bool CheckGlError(const char* where) {
    bool any = false;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        Log::Error(std::string("GL error 0x") + std::to_string(e) + " at " + where);
        any = true;
    }
    return any;
}

ShaderProgram::~ShaderProgram() {
    if (program_)
        glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* name, const std::string& vs, const std::string& fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name);
    // Both stages are compiled before this test, so one attempt logs the errors of both.
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        if (f)
            glDeleteShader(f);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes away with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error(std::string("Shader ") + name + " failed to link: " + log.data());
        glDeleteProgram(p);
        return false;
    }
    if (program_)
        glDeleteProgram(program_);
    program_ = p;
    // Locations belong to one linked program; the old ones could point at other uniforms in the
    // new one.
    locations_.clear();
    return true;
}

GLint ShaderProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end())
        return it->second;
    // A uniform the program does not use gives -1, which is cached too. GL ignores writes to -1,
    // so callers may set uniforms that a variant has compiled out.
    GLint loc = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

}  // namespace engine::gles
