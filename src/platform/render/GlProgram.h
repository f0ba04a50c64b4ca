#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>

#include "platform/core/Math.h"

namespace sixdice::render {
class GlProgramCache;
}

namespace sixdice::render {

// A linked GLES program with its uniform locations looked up once per name.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Logs the compiler's message and returns false on failure. With a cache, a program linked on an
    // earlier start is loaded instead of compiled, and a newly compiled one is kept there.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               const GlProgramCache* cache = nullptr);
    // Whether the last Build loaded the program from the cache.
    bool FromCache() const { return fromCache_; }
    void Use() const { glUseProgram(program_); }
    GLint Location(const char* uniform);

    void Set(const char* uniform, int value) { glUniform1i(Location(uniform), value); }
    void Set(const char* uniform, float value) { glUniform1f(Location(uniform), value); }
    void Set(const char* uniform, const Vec2& value) { glUniform2f(Location(uniform), value.x, value.y); }
    void Set(const char* uniform, const Vec3& value) {
        glUniform3f(Location(uniform), value.x, value.y, value.z);
    }
    void Set(const char* uniform, const Vec4& value) {
        glUniform4f(Location(uniform), value.x, value.y, value.z, value.w);
    }
    void Set(const char* uniform, const glm::mat3& value);
    void Set(const char* uniform, const Mat4& value);

private:
    bool Compile(const std::string& name, const char* vertexSource, const char* fragmentSource,
                 bool retrievable);
    bool Load(const std::string& name, const char* vertexSource, const char* fragmentSource,
              const GlProgramCache& cache);
    void Keep(const std::string& name, const char* vertexSource, const char* fragmentSource,
              const GlProgramCache& cache);

    GLuint program_ = 0;
    bool fromCache_ = false;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace sixdice::render
