/*
 * Owns one GL program and sets its uniforms by name. The Set overloads go through Location and
 * then write to whichever program is in use, so Use must come before them.
 */
#pragma once
// A linked GLSL ES 3.00 program with cached uniform locations.

#include <string>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/gles/gl.h"

namespace engine::gles {

class ShaderProgram {
public:
    ShaderProgram() = default;
    // Copying is off because two owners would delete the same GL program twice.
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    /// Compiles and links; false (and an error line with the compiler's log) on failure.
    bool Build(const char* name, const std::string& vertex_source,
               const std::string& fragment_source);
    void Use() const { glUseProgram(program_); }
    GLuint id() const { return program_; }

    GLint Location(const char* uniform);
    void Set(const char* u, int v) { glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { glUniform1f(Location(u), v); }
    void Set(const char* u, Vec2 v) { glUniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, Vec3 v) { glUniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, Vec4 v) { glUniform4f(Location(u), v.x, v.y, v.z, v.w); }
    void Set(const char* u, Color c) { glUniform4f(Location(u), c.r, c.g, c.b, c.a); }
    // For vec3 uniforms: sending four components to one is a GL error and leaves its value
    // unchanged.
    void SetRgb(const char* u, Color c) { glUniform3f(Location(u), c.r, c.g, c.b); }
    // GL_FALSE means the 16 floats are handed over column by column, without transposing.
    void Set(const char* u, const Mat4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, m.m); }

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine::gles
