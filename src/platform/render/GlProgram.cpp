/*
 * Makes GL programs from source text or from a binary saved on an earlier start, and sets their
 * uniforms. Build tries Load first, falls back to Compile and hands the fresh program to Keep;
 * they share program_, which is 0 while there is no usable program. The calls need a current GL
 * context, and Use must come before Set, since glUniform writes to the program in use.
 */
#include "platform/render/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/GlProgramCache.h"

namespace sixdice::render {

namespace {

GLuint CompileStage(const std::string& name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so text.data() is a terminated string even when the driver reports a
        // log length of 0.
        std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        Log::Error("Renderer: shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                      const GlProgramCache* cache) {
    // The old program goes first, so a failed rebuild leaves the object empty rather than with the
    // earlier shader.
    if (program_ != 0) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    // Locations belong to one linked program; those of the old one could point at other uniforms
    // in the new one.
    locations_.clear();
    fromCache_ = cache != nullptr && Load(name, vertexSource, fragmentSource, *cache);
    if (fromCache_) {
        return true;
    }
    if (!Compile(name, vertexSource, fragmentSource, cache != nullptr)) {
        return false;
    }
    if (cache != nullptr) {
        Keep(name, vertexSource, fragmentSource, *cache);
    }
    return true;
}

bool GlProgram::Load(const std::string& name, const char* vertexSource, const char* fragmentSource,
                     const GlProgramCache& cache) {
    const std::optional<ProgramBinary> binary = cache.Load(name, vertexSource, fragmentSource);
    if (!binary) {
        return false;
    }
    program_ = glCreateProgram();
    glProgramBinary(program_, binary->format, binary->data.data(), static_cast<GLsizei>(binary->data.size()));
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    // Clears the error a refused binary raises, so it is not blamed on what comes next.
    const GLenum error = glGetError();
    if (ok == GL_TRUE && error == GL_NO_ERROR) {
        return true;
    }
    // A driver update or another device's file: the driver says no and the program is compiled.
    Log::Warning("Renderer: the driver refused the cached shader " + name + "; compiling it");
    glDeleteProgram(program_);
    program_ = 0;
    cache.Forget(name, vertexSource, fragmentSource);
    return false;
}

// Runs after a successful Compile. A failure here only means that no entry is written; the linked
// program stays usable.
void GlProgram::Keep(const std::string& name, const char* vertexSource, const char* fragmentSource,
                     const GlProgramCache& cache) {
    GLint length = 0;
    glGetProgramiv(program_, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) {
        return;  // the driver hands out no binaries
    }
    ProgramBinary binary;
    binary.data.resize(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program_, length, &written, &format, binary.data.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) {
        return;
    }
    // length was only the room offered. The entry must hold just the bytes the driver wrote, as
    // its size and checksum are taken from data.
    binary.data.resize(static_cast<size_t>(written));
    binary.format = format;
    cache.Store(name, vertexSource, fragmentSource, binary);
}

bool GlProgram::Compile(const std::string& name, const char* vertexSource, const char* fragmentSource,
                        bool retrievable) {
    // Both stages are compiled before either result is checked, so one run logs the errors of
    // both.
    const GLuint vertex = CompileStage(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        // glDeleteShader ignores 0, so a stage that did compile is freed without asking which one
        // failed.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    program_ = glCreateProgram();
    if (retrievable) {
        // The hint takes effect at the next link, so it has to be set before glLinkProgram.
        glProgramParameteri(program_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Still attached, the shaders are only marked for deletion here; GL frees them along with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        glGetProgramInfoLog(program_, sizeof(text), nullptr, text);
        Log::Error("Renderer: shader " + name + " does not link: " + text);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

// A name the program lacks gives -1, which is remembered too. glUniform calls ignore -1, so
// setting a uniform that was compiled out of a variant does nothing.
GLint GlProgram::Location(const char* uniform) {
    const auto found = locations_.find(uniform);
    if (found != locations_.end()) {
        return found->second;
    }
    const GLint location = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, location);
    return location;
}

// GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
void GlProgram::Set(const char* uniform, const glm::mat3& value) {
    glUniformMatrix3fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}

void GlProgram::Set(const char* uniform, const Mat4& value) {
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace sixdice::render
