/*
 * Draws frames with OpenGL ES into an offscreen framebuffer and copies the result to the window.
 * Initialise must succeed first; then a frame runs BeginFrame, RenderScene, DrawUi and Present,
 * which share the counters in building_ until Present publishes them as stats_. Meshes and
 * textures are looked up by handle at draw time, so a handle whose resource is gone is skipped or
 * replaced. Shader variants are built on first use, and each takes its pass's shared uniforms the
 * first time that pass uses it. GL state carries over from pass to pass, so several passes restore
 * what the next one relies on.
 */
#include "platform/render/GlesRendererImpl.h"
#include "platform/render/ShaderLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlProgramCache.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Window.h"
#include "platform/render/WorldText.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

namespace {

// Approximates the sRGB curve with a power of 2.2, so 0.5 becomes about 0.22. Negative channels
// are raised to 0 first because pow is undefined for a negative base. Alpha is dropped; callers
// pass it on separately.
Vec3 ToLinear(const Vec4& srgb) {
    return glm::pow(glm::max(Vec3(srgb), Vec3(0.0f)), Vec3(2.2f));
}

// Uses the steady clock, so a change of the system time cannot yield a negative duration. It
// measures time on the calling thread; GL may still be working through the queued commands
// afterwards.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scale: with
// scale (2, 1, 1) a normal's x is halved while the positions' x doubles. The result is not unit
// length, and the model matrix has to be invertible.
glm::mat3 NormalMatrix(const Mat4& model) {
    return glm::transpose(glm::inverse(glm::mat3(model)));
}

// These numbers have to agree with LitVariant::pattern, since they select both the program slot
// and the generated shader source. A value outside the enum ends up as 0, the solid pattern.
int PatternIndex(SurfacePattern pattern) {
    switch (pattern) {
        case SurfacePattern::Marble:
            return 1;
        case SurfacePattern::TwoTone:
            return 2;
        case SurfacePattern::Wood:
            return 3;
        case SurfacePattern::Felt:
            return 4;
        case SurfacePattern::Solid:
            break;
    }
    return 0;
}

// Compared with presented frames, not seconds. Present checks on every 60th frame, so an unused
// text goes between 241 and 300 frames after its last use.
constexpr int TEXT_EVICT_AFTER_FRAMES = 240;

// The cache for this driver, or none when no folder is given or the driver hands out no binaries.
std::optional<GlProgramCache> OpenProgramCache(const std::filesystem::path& folder) {
    // Starts at 0 so that a query which writes nothing counts as having no binary formats.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (folder.empty() || formats <= 0) {
        return std::nullopt;
    }
    std::string driver;
    // The three strings together form the driver's identity in the cache key. The newline keeps
    // neighbouring strings from running into one another, and a null result becomes "?" because a
    // null pointer must not be appended to a string.
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* text = reinterpret_cast<const char*>(glGetString(name));
        driver += (text != nullptr ? text : "?");
        driver += '\n';
    }
    return GlProgramCache(folder, driver);
}

// Whether a mesh's box (about its origin) lies wholly beyond one side of the clip volume. Nothing is
// drawn of it then, but the driver would still transform and clip every vertex on the calling thread.
bool OutsideClipVolume(const Mat4& clipFromModel, const Vec3& half) {
    // The low three bits of i pick the sign on x, y and z, which gives the eight corners: i = 5 is
    // binary 101, so +x, -y, +z.
    std::array<Vec4, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        corners[static_cast<size_t>(i)] = clipFromModel * Vec4(corner, 1.0f);
    }
    // In clip space a point is inside while each coordinate lies between -w and w. The box is
    // rejected only if all eight corners are beyond the same plane: with w = 1, x from 1.2 to 1.8
    // is outside, x from 0.9 to 1.8 is kept. A box that passes a corner of the volume may be kept
    // although nothing of it shows, which costs time but loses no picture.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            const bool allBeyond = std::all_of(corners.begin(), corners.end(),
                                               [&](const Vec4& c) { return c[axis] * side > c.w; });
            if (allBeyond) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<Renderer> CreateGlesRenderer(Window& window, RendererConfig config) {
    return GlesRenderer::Create(window, std::move(config));
}

// Construction and setup are separate because setup can fail. The unique_ptr owns the renderer
// before Initialise runs, so a failure halfway destroys it and releases the GL objects made so
// far; the caller gets null.
std::unique_ptr<GlesRenderer> GlesRenderer::Create(Window& window, RendererConfig config) {
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer(window, std::move(config)));
    if (!renderer->Initialise()) {
        return nullptr;
    }
    return renderer;
}

GlesRenderer::GlesRenderer(Window& window, RendererConfig config)
    : window_(window), config_(std::move(config)), text_(config_.fonts) {}

// The GL context has to be current here, since the delete calls act on whichever context is. Mesh
// and texture handles given out earlier mean nothing afterwards.
GlesRenderer::~GlesRenderer() {
    for (auto& [id, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    for (auto& [id, texture] : textures_) {
        glDeleteTextures(1, &texture.id);
    }
    for (auto& [key, cached] : textCache_) {
        glDeleteTextures(1, &cached.texture.id);
    }
    ReleaseFramebuffers();
    glDeleteFramebuffers(1, &shadowFramebuffer_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadBuffer_);
}

// Needs a current GL context. Returning false part way is allowed: Create then drops the renderer
// and the destructor cleans up.
bool GlesRenderer::Initialise() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(std::string("Renderer: ") + (version ? version : "?") + " on " + (device ? device : "?"));
    // A first estimate from the driver's strings; Present refines it once with measured frame
    // times.
    shaderLevel_ = ShaderLevel::FromContext(version ? version : "", device ? device : "");
    // The plain variants prove the device runs the shaders; the others are made when first drawn.
    programCache_ = OpenProgramCache(config_.programCacheFolder);
    // Default-constructed variants have index 0, and UseLit and UseUi fall back to these two slots
    // when another variant fails to build. That is why a failure here ends setup, while a later
    // one only logs a warning.
    if (!EnsureVariant(litPrograms_[shaders::LitVariant{}.Index()], "lit", shaders::LIT_VERTEX,
                       shaders::LitFragmentSource({})) ||
        !EnsureVariant(uiPrograms_[shaders::UiVariant{}.Index()], "ui", shaders::UI_VERTEX,
                       shaders::UiFragmentSource({})) ||
        !shadowProgram_.Build("shadow", shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT, ProgramCache()) ||
        !outlineProgram_.Build("outline", shaders::OUTLINE_VERTEX, shaders::FLAT_FRAGMENT, ProgramCache())) {
        return false;
    }

    // A unit square in fan order: corners 0, 1, 2 and 0, 2, 3 make its two triangles. Interface
    // items, world text and the vignette share it and differ only in the uniforms that place it.
    const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // One opaque white pixel, bound wherever a draw has no texture of its own, so the sampler does
    // not read what the previous draw left bound.
    Image white{1, 1, {255, 255, 255, 255}};
    whiteTexture_ = Upload(white, false).id;

    // The clamped size is written back because the shadow viewport and the texel computations read
    // it from config_; a size of 0 would make them divide by zero. A request for 16 becomes 64,
    // and 8192 becomes 4096.
    const int shadowSize = std::clamp(config_.shadowMapSize, 64, 4096);
    config_.shadowMapSize = shadowSize;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sample return the result of a depth comparison, lit where the reference is less than
    // or equal to the stored depth, instead of the depth itself. GL ES requires this mode for
    // linear filtering of such a depth format; without it the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // The shadow framebuffer has no colour attachment, so colour output and reading are switched
    // off. Both settings are stored in the framebuffer object and need setting just once.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Renderer: the shadow map framebuffer is incomplete");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The request is capped by what the device supports: asking for 8 where the limit is 4 gives
    // 4.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(config_.msaaSamples, static_cast<int>(maxSamples));
    // Economy mode needs both the config switch and a software renderer. Besides multisampling it
    // reduces soft shadows to a single tap in SurfacePass.
    economy_ = config_.economyInSoftware && ShaderLevel::IsSoftwareRenderer(device != nullptr ? device : "");
    if (economy_) {
        Log::Info("Renderer: software rendering; no multisampling, one shadow tap");
        samples_ = 0;
    }
    // A single sample smooths nothing but would still cost a second framebuffer and a resolve, so
    // 1 and anything below become 0, which the rest of the class reads as "draw straight into the
    // frame".
    if (samples_ < 2) {
        samples_ = 0;
    }
    // Has to come after samples_ is settled, because the number decides whether a multisampled
    // target is made.
    if (!EnsureFramebuffers()) {
        return false;
    }
    // Meshes wind counter-clockwise in world space; the view flips z, so on screen they turn clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Warning("Renderer: GL error " + std::to_string(error) + " while setting up");
    }
    return true;
}

// Deleting the name 0 does nothing in GL, so this works when some or all targets do not exist.
// Zeroing the stored size matters too: sizes in EnsureFramebuffers are at least 1, so the next
// call is bound to rebuild.
void GlesRenderer::ReleaseFramebuffers() {
    glDeleteFramebuffers(1, &msaaFramebuffer_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
    glDeleteFramebuffers(1, &frameFramebuffer_);
    glDeleteRenderbuffers(1, &frameColor_);
    glDeleteRenderbuffers(1, &frameDepth_);
    msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
    frameFramebuffer_ = frameColor_ = frameDepth_ = 0;
    framebufferWidth_ = framebufferHeight_ = 0;
}

// Rebuilds the offscreen targets when the drawable size has changed and returns at once otherwise,
// which makes it cheap enough for BeginFrame to call. On failure the stored size stays 0, so the
// next call tries again.
bool GlesRenderer::EnsureFramebuffers() {
    const Vec2 size = window_.DrawableSize();
    // A minimised window can report a size of 0, and an attachment without any area would make the
    // framebuffer incomplete.
    const int width = std::max(1, static_cast<int>(size.x));
    const int height = std::max(1, static_cast<int>(size.y));
    if (width == framebufferWidth_ && height == framebufferHeight_) {
        return true;
    }
    ReleaseFramebuffers();
    // New renderbuffers hold undefined content, so ReadPixels must give nothing until Present has
    // filled them.
    frameDrawn_ = false;
    // Builds one colour and depth target and reports whether it is complete. A sample count of 0
    // gives ordinary single-sampled storage through the same call.
    auto makeTarget = [&](GLuint& framebuffer, GLuint& color, GLuint& depth, int samples) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    // The single-sampled frame is needed in both modes: with multisampling it receives the
    // resolved picture, without it the passes draw into it directly. ReadPixels also depends on
    // it, as GL cannot read pixels from a multisampled framebuffer.
    bool ok = makeTarget(frameFramebuffer_, frameColor_, frameDepth_, 0);
    // A failed multisampled target is not fatal. Setting samples_ to 0 sends drawing to the plain
    // frame and also stops later resizes from trying again.
    if (ok && samples_ > 0 && !makeTarget(msaaFramebuffer_, msaaColor_, msaaDepth_, samples_)) {
        Log::Warning("Renderer: no multisampled framebuffer; drawing without anti-aliasing");
        glDeleteFramebuffers(1, &msaaFramebuffer_);
        glDeleteRenderbuffers(1, &msaaColor_);
        glDeleteRenderbuffers(1, &msaaDepth_);
        msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
        samples_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::Error("Renderer: the frame's framebuffer is incomplete");
        return false;
    }
    framebufferWidth_ = width;
    framebufferHeight_ = height;
    return true;
}

// The window's size in its own units, which can differ from the framebuffer's on dense displays.
// Passes convert by the ratio of heights: a 1920 pixel framebuffer over a 960 unit window gives a
// scale of 2.
Vec2 GlesRenderer::ScreenSize() const {
    return window_.WindowSize();
}

// Copies the data into GL buffers and keeps only the names, the index count and the bounds. An
// unusable mesh is logged and gives an empty handle.
MeshHandle GlesRenderer::CreateMesh(const MeshData& mesh) {
    if (const char* problem = mesh.Problem()) {
        Log::Error(std::string("Renderer: cannot create a mesh: ") + problem);
        return {};
    }
    GlMesh gl;
    // A small floor, so a flat mesh still has some thickness in its bounds and no half extent is
    // zero.
    gl.boundsHalf = Vec3(1e-3f);
    glGenVertexArrays(1, &gl.vao);
    glBindVertexArray(gl.vao);
    glGenBuffers(1, &gl.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gl.indexBuffer);
    // The index buffer binding is recorded in the bound vertex array, so the array must already be
    // bound here and must be unbound before this buffer is. DrawMesh can then draw by binding the
    // array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Locations 0 to 3 carry position, normal, uv and paint; the vertex shaders have to use the
    // same numbers. The last argument of each pointer call is a byte offset into the vertex
    // buffer, not an address.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, paint)));
    glBindVertexArray(0);
    gl.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // Takes the largest distance from the origin on each axis, giving a box centred on the origin
    // as OutsideClipVolume expects. A mesh reaching from x = -1 to x = 3 gets a half extent of 3,
    // so an off-centre mesh has a looser box.
    for (const Vertex& v : mesh.vertices) {
        gl.boundsHalf = glm::max(gl.boundsHalf, glm::abs(v.position));
    }
    // Meshes and textures draw ids from one rising counter. A destroyed id is not handed out
    // again, so a stale handle finds nothing instead of somebody else's resource.
    const MeshHandle handle{++lastId_};
    meshes_[handle.id] = gl;
    return handle;
}

// An unknown or already destroyed handle is ignored. Draw commands that still carry the id are
// skipped, because the passes look it up again each time.
void GlesRenderer::DestroyMesh(MeshHandle mesh) {
    const auto found = meshes_.find(mesh.id);
    if (found == meshes_.end()) {
        return;
    }
    glDeleteVertexArrays(1, &found->second.vao);
    glDeleteBuffers(1, &found->second.vertexBuffer);
    glDeleteBuffers(1, &found->second.indexBuffer);
    meshes_.erase(found);
    NoteContentChanged();
}

// Leaves the new texture bound on the active unit. Text can upload in the middle of a pass, so its
// callers bind the texture they want after asking for it. The caller owns the returned name and
// has to delete it.
GlesRenderer::GlTexture GlesRenderer::Upload(const Image& image, bool repeat) {
    GlTexture texture{0, image.width, image.height};
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Tiled surface textures get mipmaps because they may be shrunk a lot on screen. The others
    // must use a filter without mipmaps, or GL would treat the texture as incomplete for lack of
    // the smaller levels.
    if (repeat) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

TextureHandle GlesRenderer::CreateTexture(const Image& image) {
    if (!image.IsWhole()) {
        Log::Error("Renderer: a texture needs a whole RGBA image");
        return {};
    }
    const TextureHandle handle{++lastId_};
    textures_[handle.id] = Upload(image, true);
    return handle;
}

void GlesRenderer::DestroyTexture(TextureHandle texture) {
    const auto found = textures_.find(texture.id);
    if (found != textures_.end()) {
        glDeleteTextures(1, &found->second.id);
        textures_.erase(found);
        NoteContentChanged();
    }
}

// Stores the handle under the name without owning the texture; a second registration replaces the
// first. If the texture is destroyed later, DrawUi treats the image as missing.
void GlesRenderer::RegisterImage(std::string_view imageId, TextureHandle texture) {
    images_[std::string(imageId)] = texture;
    NoteContentChanged();
}

// Starts a frame's counters and clears its target. The index is derived from the last presented
// frame, so a frame begun but not presented does not use up a number.
void GlesRenderer::BeginFrame() {
    frameStart_ = std::chrono::steady_clock::now();
    building_ = FrameStats{};
    building_.frameIndex = stats_.frameIndex + 1;
    // A resized window is picked up here, before anything is bound, so the whole frame is drawn at
    // one size.
    EnsureFramebuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msaaFramebuffer_ : frameFramebuffer_);
    glViewport(0, 0, framebufferWidth_, framebufferHeight_);
    // glClear obeys the depth mask; with writes off the old depths would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The caller must already have the right program in use and its uniforms set. Shadow and outline
// draws come through here too, so they count in the frame's statistics.
void GlesRenderer::DrawMesh(const GlMesh& mesh) {
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++building_.drawCalls;
    building_.triangles += static_cast<size_t>(mesh.indexCount / 3);
}

// Builds an orthographic box around the visible ground as seen from the light. Both the shadow map
// and the lit shader use the result, so they have to be given the same matrix within a frame.
Mat4 GlesRenderer::LightViewProjection(const Camera& camera, const Vec3& lightDirection) const {
    // Cover what the camera sees of the ground, plus the height a flung die or plank reaches.
    const Vec2 screen(static_cast<float>(framebufferWidth_), static_cast<float>(framebufferHeight_));
    const Vec2 corners[] = {Vec2(0.0f), Vec2(screen.x, 0.0f), screen, Vec2(0.0f, screen.y), screen * 0.5f};
    Vec3 low(1e9f);
    Vec3 high(-1e9f);
    // Samples the four screen corners and the centre. low and high start inverted, so the first
    // point sets both.
    for (const Vec2& corner : corners) {
        const Ray ray = camera.ScreenPointToRay(corner, screen);
        // Used for a ray almost level with the ground, where the division below would explode: 50
        // units for a far clip of 1000.
        float distance = camera.farClip * 0.05f;
        if (std::abs(ray.direction.y) > 1e-3f) {
            // Where the ray meets the plane y = 0: from height 20 with a downward slope of -0.8,
            // the distance is 25. A ray that points away from the ground gives a negative value,
            // which the clamp turns into 0.
            distance = std::clamp(-ray.origin.y / ray.direction.y, 0.0f, camera.farClip);
        }
        const Vec3 ground = ray.GetPoint(distance);
        low = glm::min(low, ground);
        high = glm::max(high, ground + Vec3(0.0f, 6.0f, 0.0f));
    }
    const Vec3 centre = (low + high) * 0.5f;
    // Half the diagonal covers the region whichever way the light is turned. For low (-3, 0, -4)
    // and high (3, 6, 4) the diagonal is about 11.66, so the radius is 5.83 plus the margin of 1.
    const float radius = glm::length(high - low) * 0.5f + 1.0f;
    // lookAt needs an up vector that is not parallel to the viewing direction, so a nearly
    // vertical light takes the forward axis instead.
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? VEC_FORWARD : VEC_UP;
    // A fixed light view with the box snapped to whole shadow texels: a sliding camera moves the box,
    // and unsnapped that makes every shadow edge crawl.
    const Mat4 view = glm::lookAt(-lightDirection * 500.0f, Vec3(0.0f), up);
    Vec3 middle(view * Vec4(centre, 1.0f));
    // World size of one shadow texel: a radius of 8 on a 2048 map gives 16 / 2048, about 0.0078
    // units. Rounding the centre to multiples of it keeps the texel grid fixed in the world while
    // the radius stays the same.
    const float texel = 2.0f * radius / static_cast<float>(config_.shadowMapSize);
    middle.x = std::round(middle.x / texel) * texel;
    middle.y = std::round(middle.y / texel) * texel;
    // The view looks down -z, so depths are the negated z. The extra 50 units at both ends keep
    // casters that stand between the light and the box within the depth range.
    const Mat4 projection =
        glm::ortho(middle.x - radius, middle.x + radius, middle.y - radius, middle.y + radius,
                   -middle.z - radius - 50.0f, -middle.z + radius + 50.0f);
    return projection * view;
}

// Collects the casters, compares them with those of the map already drawn, and redraws only on a
// difference. It uses the simpler proxy meshes, and a material less than half opaque casts no
// shadow.
void GlesRenderer::ShadowPass(const Mat4& lightViewProj) {
    shadowCasters_.clear();
    for (const DrawCommand& draw : list_.draws) {
        const auto found = meshes_.find(draw.proxyMesh.id);
        if (!draw.castShadows || found == meshes_.end() || draw.material->color.a < 0.5f ||
            OutsideClipVolume(lightViewProj * draw.model, found->second.boundsHalf)) {
            continue;
        }
        shadowCasters_.push_back({&found->second, draw.proxyMesh.id, draw.model});
    }
    // The map from the last frame still holds when no caster and not the light's box moved: dice at
    // rest, a tap on the interface.
    if (shadowMapDrawn_ && lightViewProj == drawnLightViewProj_ && shadowCasters_ == drawnShadowCasters_) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, config_.shadowMapSize, config_.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Both sides of a surface are drawn, so open or thin meshes cast a shadow whichever side faces
    // the light.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more so on steep surfaces, so that a
    // lit surface does not shade itself through rounding.
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram_.Use();
    for (const ShadowCaster& caster : shadowCasters_) {
        shadowProgram_.Set("u_lightMvp", lightViewProj * caster.model);
        DrawMesh(*caster.mesh);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The scene passes that follow draw into the frame, so its framebuffer and viewport must be
    // put back. The early return above needs none of this because it comes before any GL state is
    // changed.
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msaaFramebuffer_ : frameFramebuffer_);
    glViewport(0, 0, framebufferWidth_, framebufferHeight_);
    shadowMapDrawn_ = true;
    drawnLightViewProj_ = lightViewProj;
    // Keeps this list for the next comparison and reuses the old one's memory; the next ShadowPass
    // clears it before filling it.
    std::swap(shadowCasters_, drawnShadowCasters_);
}

// Uniforms belong to a single program, and which programs the pass will need is not known yet. So
// this only stores the values and moves the pass number on; UseLit uploads them to a program on
// its first use after that.
void GlesRenderer::BeginLitPass(const LitPassUniforms& uniforms) {
    litPass_ = uniforms;
    ++litPassIndex_;
}

// Builds a slot at most once. A failed build leaves the slot filled with built set to false, so a
// broken shader is reported once instead of being compiled again for each draw.
bool GlesRenderer::EnsureVariant(std::unique_ptr<VariantProgram>& slot, const std::string& name,
                                 const char* vertexSource, const std::string& fragmentSource) {
    if (!slot) {
        slot = std::make_unique<VariantProgram>();
        slot->built = slot->program.Build(name, vertexSource, fragmentSource.c_str(), ProgramCache());
        if (!slot->built) {
            Log::Warning("Renderer: drawing " + name + " with the plain shader");
        }
    }
    return slot->built;
}

// Makes the program for a variant current and returns it, ready for the per-object uniforms.
// Variant {3, 2, false, true} has index ((3 * 3 + 2) * 2 + 0) * 2 + 1 = 45.
GlProgram& GlesRenderer::UseLit(const shaders::LitVariant& variant) {
    auto& slot = litPrograms_[variant.Index()];
    if (!slot) {
        const std::string name = "lit (pattern " + std::to_string(variant.pattern) + ", shadow " +
                                 std::to_string(variant.shadowMode) + (variant.textured ? ", textured" : "") +
                                 (variant.metallic ? ", metal)" : ")");
        EnsureVariant(slot, name, shaders::LIT_VERTEX, shaders::LitFragmentSource(variant));
    }
    // A variant that failed to build is drawn with the plain program: the object loses its pattern
    // or shadow but stays visible.
    VariantProgram& lit = slot->built ? *slot : *litPrograms_[shaders::LitVariant{}.Index()];
    GlProgram& program = lit.program;
    program.Use();
    // The pass number is kept on the program actually used, not on the requested slot, so several
    // failed variants sharing the plain program upload the values only once per pass.
    if (lit.pass != litPassIndex_) {
        lit.pass = litPassIndex_;
        program.Set("u_viewProj", litPass_.viewProj);
        program.Set("u_lightViewProj", litPass_.lightViewProj);
        program.Set("u_toViewer", litPass_.toViewer);
        program.Set("u_ambientSky", litPass_.ambientSky);
        program.Set("u_ambientGround", litPass_.ambientGround);
        program.Set("u_toLight", litPass_.toLight);
        program.Set("u_lightColor", litPass_.lightColor);
        program.Set("u_shadowStrength", litPass_.shadowStrength);
        program.Set("u_shadowTexel", litPass_.shadowTexel);
        program.Set("u_shadowNormalOffset", litPass_.shadowNormalOffset);
        // Samplers take texture unit numbers. SurfacePass binds the shadow map on unit 1 and
        // SetMaterial the surface texture on unit 0.
        program.Set("u_texture", 0);
        program.Set("u_shadowMap", 1);
    }
    return program;
}

// Works like BeginLitPass but with its own counter, so a lit model drawn amid the interface does
// not make the interface programs upload their values again.
void GlesRenderer::BeginUiPass(const UiPassUniforms& uniforms) {
    uiPass_ = uniforms;
    ++uiPassIndex_;
}

// The interface counterpart of UseLit, also used by world text and the vignette. A rounded image
// has index 1 * 2 + 1 = 3.
GlProgram& GlesRenderer::UseUi(const shaders::UiVariant& variant) {
    auto& slot = uiPrograms_[variant.Index()];
    if (!slot) {
        const std::string name = "ui (mode " + std::to_string(static_cast<int>(variant.mode)) +
                                 (variant.rounded ? ", rounded)" : ")");
        EnsureVariant(slot, name, shaders::UI_VERTEX, shaders::UiFragmentSource(variant));
    }
    VariantProgram& ui = slot->built ? *slot : *uiPrograms_[shaders::UiVariant{}.Index()];
    GlProgram& program = ui.program;
    program.Use();
    if (ui.pass != uiPassIndex_) {
        ui.pass = uiPassIndex_;
        program.Set("u_screen", uiPass_.screen);
        program.Set("u_useTransform", uiPass_.useTransform ? 1 : 0);
        program.Set("u_pixelScale", uiPass_.pixelScale);
        program.Set("u_texture", 0);
    }
    return program;
}

// Runs twice per scene, once for opaque and once for transparent materials, with the same
// matrices. It collects the visible draws first so the opaque ones can be sorted before anything
// is drawn.
void GlesRenderer::SurfacePass(const Camera& camera, const Mat4& viewProj, const Mat4& lightViewProj,
                               bool transparent) {
    LitPassUniforms uniforms;
    uniforms.viewProj = viewProj;
    uniforms.lightViewProj = lightViewProj;
    // The camera is orthographic, so one direction towards the viewer holds for the whole scene.
    uniforms.toViewer = -glm::normalize(camera.GetEntity().Forward());
    uniforms.ambientSky = ToLinear(ambient_.sky) * ambient_.intensity;
    uniforms.ambientGround = ToLinear(ambient_.ground) * ambient_.intensity;
    const DirectionalLight* light = list_.light;
    int shadowMode = 0;
    if (light != nullptr) {
        uniforms.toLight = -list_.lightDirection;
        uniforms.lightColor = ToLinear(light->color) * light->intensity * 1.9f;
        uniforms.shadowStrength = light->shadowStrength;
        // None gives 0 and Hard gives 1; Soft gives the nine taps of mode 2, or 1 in economy mode.
        shadowMode = light->shadows == LightShadows::None
                         ? 0
                         : (light->shadows == LightShadows::Hard || economy_ ? 1 : 2);
    } else {
        // Without a light its colour is black and ambient light alone remains. The direction is
        // still set to a unit vector, so the shader's arithmetic stays defined.
        uniforms.toLight = VEC_UP;
        uniforms.lightColor = Vec3(0.0f);
    }
    const float texel = 1.0f / static_cast<float>(config_.shadowMapSize);
    uniforms.shadowTexel = Vec2(texel);
    // Two shadow texels of the light's box, in world units.
    const float boxWidth =
        2.0f / glm::length(Vec3(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0]));
    // The first row of an orthographic view-projection has length 2 / width, which is how boxWidth
    // is recovered: a length of 0.125 means 16 units. On a 2048 map the offset is then 16 / 2048 *
    // 1.5, about 0.012 units.
    uniforms.shadowNormalOffset = boxWidth * texel * 1.5f;
    BeginLitPass(uniforms);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // SetMaterial binds to whichever unit is active, so unit 0 has to be active again or it would
    // replace the shadow map.
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still tested against the opaque ones in front of them, but do
        // not write depth, so they cannot hide one another.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    surfaceOrder_.clear();
    for (const DrawCommand& draw : list_.draws) {
        const auto found = meshes_.find(draw.mesh.id);
        // An alpha of exactly 1 is opaque and anything lower is transparent, so a draw belongs to
        // one of the two passes and is not blended twice.
        if (found == meshes_.end() || (draw.material->color.a < 1.0f) != transparent ||
            OutsideClipVolume(viewProj * draw.model, found->second.boundsHalf)) {
            continue;
        }
        // A rough world size used for sorting alone: the half extents taken through the model's
        // rotation and scale, without its translation.
        const float reach = glm::length(glm::mat3(draw.model) * found->second.boundsHalf);
        surfaceOrder_.push_back({&draw, &found->second, reach});
    }
    if (!transparent) {
        // Small things first: dice, planks and rails lie over the felt and the floor, and what they
        // cover of those is then never shaded, which on a CPU rasteriser is most of a frame's cost.
        std::stable_sort(surfaceOrder_.begin(), surfaceOrder_.end(),
                         [](const SurfaceDraw& a, const SurfaceDraw& b) { return a.reach < b.reach; });
    }
    for (const SurfaceDraw& surface : surfaceOrder_) {
        DrawSurface(*surface.draw, *surface.mesh, surface.draw->receiveShadows ? shadowMode : 0);
    }
    // Later clears and passes expect depth writes to be on, so the transparent pass must not leave
    // them off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// UseLit has to come first: the setters write to the program in use, so values set earlier would
// go to the wrong one.
void GlesRenderer::DrawSurface(const DrawCommand& draw, const GlMesh& mesh, int shadowMode) {
    const Material& material = *draw.material;
    GlProgram& program =
        UseLit({PatternIndex(material.pattern), shadowMode, IsTextured(material), material.metallic > 0.0f});
    program.Set("u_model", draw.model);
    program.Set("u_normalMatrix", NormalMatrix(draw.model));
    SetMaterial(program, material, mesh);
    DrawMesh(mesh);
}

// A handle whose texture has been destroyed counts as untextured; SetMaterial then binds the white
// texture for it.
bool GlesRenderer::IsTextured(const Material& material) const {
    return material.texture && textures_.find(material.texture.id) != textures_.end();
}

// Colours are converted to linear because light has to be added up in linear space. Alpha is a
// coverage, not a colour, and goes through unchanged.
void GlesRenderer::SetMaterial(GlProgram& program, const Material& material, const GlMesh& mesh) {
    program.Set("u_color", ToLinear(material.color));
    program.Set("u_alpha", material.color.a);
    program.Set("u_paintColor", ToLinear(material.paintColor));
    program.Set("u_patternColor", ToLinear(material.patternColor));
    program.Set("u_patternScale", material.patternScale);
    program.Set("u_boundsHalf", mesh.boundsHalf);
    program.Set("u_gloss", std::clamp(material.gloss, 0.0f, 1.0f));
    program.Set("u_metallic", std::clamp(material.metallic, 0.0f, 1.0f));
    program.Set("u_emission", material.emissionEnabled ? ToLinear(material.emissionColor) : Vec3(0.0f));
    const auto texture = textures_.find(material.texture.id);
    glBindTexture(GL_TEXTURE_2D, texture != textures_.end() ? texture->second.id : whiteTexture_);
}

// Replaces any earlier model of that name. The mesh is kept by handle only, so destroying it makes
// DrawUiModel draw nothing for this name.
void GlesRenderer::SetUiModel(std::string_view modelId, MeshHandle mesh, const Material& material) {
    uiModels_[std::string(modelId)] = UiModel{mesh, material};
    NoteContentChanged();
}

// Draws a lit model into a rectangle in the middle of DrawUi's loop, so it has to leave viewport,
// blending, depth test, culling and the quad's vertex array as that loop expects them.
void GlesRenderer::DrawUiModel(const ui2d::DrawItem& item, float pixelScale) {
    const auto model = uiModels_.find(item.imageId);
    const auto mesh = model != uiModels_.end() ? meshes_.find(model->second.mesh.id) : meshes_.end();
    if (mesh == meshes_.end()) {
        return;
    }
    const int x = static_cast<int>(std::round(item.rect.x * pixelScale));
    const int width = static_cast<int>(std::round(item.rect.width * pixelScale));
    const int height = static_cast<int>(std::round(item.rect.height * pixelScale));
    // GL counts rows from the bottom and the interface from the top. In a 1920 pixel framebuffer
    // at scale 2, an item at y = 100 with height 50 starts at 1920 - 200 - 100 = 1620.
    const int y = framebufferHeight_ - static_cast<int>(std::round(item.rect.y * pixelScale)) - height;
    // Off the screen (a page waiting below it) costs nothing.
    if (width <= 0 || height <= 0 || x >= framebufferWidth_ || y >= framebufferHeight_ || x + width <= 0 ||
        y + height <= 0) {
        return;
    }
    glViewport(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor box, so this confines the depth clear to
    // the item's rectangle. The clear itself is needed because the depths left there belong to the
    // scene or to an earlier model.
    glScissor(x, y, width, height);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Seen from the front, the model's turning sphere filling the smaller side of the rectangle.
    const Vec3 half = mesh->second.boundsHalf;
    const float radius = std::max(glm::length(half), 1e-3f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The longer side shows more, so the model is not stretched: with radius 1, a 200 x 100
    // rectangle spans 2 units either way across and 1 up, a 100 x 200 one spans 1 and 2.
    const float across = aspect >= 1.0f ? radius * aspect : radius;
    const float up = aspect >= 1.0f ? radius : radius / aspect;
    const Mat4 viewProj = glm::ortho(-across, across, -up, up, -4.0f * radius, 4.0f * radius);
    const Mat4 transform = glm::mat4_cast(item.modelRotation);
    LitPassUniforms uniforms;
    uniforms.viewProj = viewProj;
    uniforms.ambientSky = ToLinear(ambient_.sky) * ambient_.intensity;
    uniforms.ambientGround = ToLinear(ambient_.ground) * ambient_.intensity;
    // A fixed light instead of the scene's, so a model in the interface keeps its shading whatever
    // the scene does. The ambient light is shared with the scene, and shadow mode 0 below leaves
    // the shadow map out.
    uniforms.toLight = glm::normalize(Vec3(-0.45f, 0.7f, 0.55f));
    uniforms.lightColor = Vec3(1.0f, 0.97f, 0.92f) * 1.9f;
    // Begins a pass of its own, because lit programs already used for the scene still hold the
    // scene's camera and light.
    BeginLitPass(uniforms);
    const Material& material = model->second.material;
    GlProgram& program =
        UseLit({PatternIndex(material.pattern), 0, IsTextured(material), material.metallic > 0.0f});
    program.Set("u_model", transform);
    program.Set("u_normalMatrix", NormalMatrix(transform));
    SetMaterial(program, material, mesh->second);
    DrawMesh(mesh->second);

    // Puts back the state DrawUi set up before its loop. The program needs no such care, since the
    // loop picks one for each quad.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glViewport(0, 0, framebufferWidth_, framebufferHeight_);
    glBindVertexArray(quadVao_);
}

// Runs between the two surface passes: the opaque objects must already be in the depth buffer to
// cover the shell's middle, and the depth test is still on from drawing them.
void GlesRenderer::OutlinePass(const Mat4& viewProj) {
    outlineProgram_.Use();
    outlineProgram_.Set("u_viewProj", viewProj);
    outlineProgram_.Set("u_viewport",
                        Vec2(static_cast<float>(framebufferWidth_), static_cast<float>(framebufferHeight_)));
    // Only the shell's far side is drawn, so the object itself covers all of it but the rim.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    // Outline widths are given in window units and the shader gets framebuffer pixels: 3 at a
    // scale of 2 becomes 6. The floor of 1 avoids dividing by the height of an empty window.
    const float pixelScale = static_cast<float>(framebufferHeight_) / std::max(1.0f, ScreenSize().y);
    for (const DrawCommand& draw : list_.draws) {
        // The plain proxy has no sunken pips whose pushed-out shell would show through them.
        const auto found = meshes_.find(draw.proxyMesh.id);
        if (!draw.outlined || found == meshes_.end()) {
            continue;
        }
        outlineProgram_.Set("u_model", draw.model);
        outlineProgram_.Set("u_normalMatrix", NormalMatrix(draw.model));
        outlineProgram_.Set("u_width", draw.outlineWidthPixels * pixelScale);
        outlineProgram_.Set("u_flatColor", draw.outlineColor);
        DrawMesh(found->second);
    }
    // The transparent pass switches culling on but does not choose a side, so it would draw back
    // faces if this were left on front.
    glCullFace(GL_BACK);
}

// Returns the texture of a rendered string, making it on first use. The key holds weight, size and
// string, as in "b32|Roll", so the same words at another size are a separate entry. It gives null
// when no whole image came out, and callers then skip the text. The pointer is for use within the
// frame, since Present may evict entries.
const GlesRenderer::CachedText* GlesRenderer::Text(const std::string& text, int pixelSize, bool bold) {
    std::string key = (bold ? "b" : "r") + std::to_string(pixelSize) + "|" + text;
    auto found = textCache_.find(key);
    if (found == textCache_.end()) {
        const Image image = text_.Render(text, pixelSize, bold);
        if (!image.IsWhole()) {
            return nullptr;
        }
        found = textCache_.emplace(std::move(key), CachedText{Upload(image, false), 0}).first;
    }
    // Stamping each use is what keeps a text that is still shown from being evicted.
    found->second.lastUsedFrame = building_.frameIndex;
    return &found->second;
}

void GlesRenderer::EvictUnusedText() {
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (it->second.lastUsedFrame + TEXT_EVICT_AFTER_FRAMES < stats_.frameIndex) {
            glDeleteTextures(1, &it->second.texture.id);
            // erase returns the next valid position; stepping on from the erased entry would be
            // undefined.
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws labels as quads placed in the world, after the surfaces. They are hidden by what stands in
// front of them but write no depth, so their transparent margins hide nothing.
void GlesRenderer::WorldTextPass(const Mat4& viewProj) {
    if (list_.texts.empty() || list_.camera == nullptr) {
        return;
    }
    BeginUiPass({ScreenSize(), true, 1.0f});
    GlProgram& program = UseUi({shaders::UiMode::Text, false});
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the text slightly towards the viewer, so a label lying flat on a surface does not
    // flicker against it.
    glPolygonOffset(-1.0f, -4.0f);
    glBindVertexArray(quadVao_);
    // The framebuffer's height shows twice orthographicSize: 1920 pixels over 20 units is 96
    // pixels per unit.
    const float pixelsPerUnit =
        static_cast<float>(framebufferHeight_) / (2.0f * list_.camera->orthographicSize);
    for (const TextCommand& command : list_.texts) {
        const WorldText& label = *command.text;
        // Raster at about the size it shows, in steps, so a zooming camera does not remake it every frame.
        const float scale = glm::length(Vec3(command.model[1]));
        const int pixels = std::clamp(
            static_cast<int>(std::round(label.lineHeight * scale * pixelsPerUnit / 4.0f)) * 4, 8, 256);
        const CachedText* cached = Text(label.text, pixels, label.bold);
        if (cached == nullptr) {
            continue;
        }
        const float height = label.lineHeight;
        // The line height is fixed and the width follows the raster's proportions: a 200 x 50
        // texture on a line of 0.5 is 2 units wide.
        const float width =
            height * static_cast<float>(cached->texture.width) / static_cast<float>(cached->texture.height);
        float offset = 0.0f;
        if (label.anchor == TextAnchor::Left) {
            offset = width * 0.5f;
        } else if (label.anchor == TextAnchor::Right) {
            offset = -width * 0.5f;
        }
        // Applied from right to left: the quad is scaled to the text's size, then shifted for its
        // anchor, then placed by the label's own transform. Shifting before scaling would multiply
        // the offset by the width.
        const Mat4 model = command.model * glm::translate(Mat4(1.0f), Vec3(offset, 0.0f, 0.0f)) *
                           glm::scale(Mat4(1.0f), Vec3(width, height, 1.0f));
        program.Set("u_transform", viewProj * model);
        program.Set("u_color", label.color);
        glBindTexture(GL_TEXTURE_2D, cached->texture.id);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        ++building_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Darkens the picture with one black quad over the window. The strength travels as the quad's
// alpha and is capped at 1; at 0 or below the pass costs nothing.
void GlesRenderer::VignettePass() {
    if (config_.vignette <= 0.0f) {
        return;
    }
    const Vec2 logical = ScreenSize();
    BeginUiPass({logical, false, 1.0f});
    GlProgram& program = UseUi({shaders::UiMode::Vignette, false});
    program.Set("u_rect", Vec4(0.0f, 0.0f, logical.x, logical.y));
    program.Set("u_color", Vec4(0.0f, 0.0f, 0.0f, std::min(config_.vignette, 1.0f)));
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ++building_.drawCalls;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Draws one scene into the frame that BeginFrame prepared. Without a camera it draws nothing, and
// the black of BeginFrame's clear remains.
void GlesRenderer::RenderScene(const Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    list_.Collect(scene);
    if (list_.camera == nullptr) {
        return;
    }
    // Kept in window units so that code turning pointer positions into rays uses the same scale;
    // the projection below takes the framebuffer's size.
    list_.camera->screenSize = ScreenSize();
    const Camera& camera = *list_.camera;
    const Vec2 screen(static_cast<float>(framebufferWidth_), static_cast<float>(framebufferHeight_));
    const Mat4 viewProj = camera.ViewProjection(screen);
    const Mat4 lightViewProj = LightViewProjection(camera, list_.lightDirection);
    // Comes before the clear and the other passes because it may switch framebuffers, and because
    // SurfacePass reads the finished map.
    if (list_.light != nullptr && list_.light->shadows != LightShadows::None) {
        ShadowPass(lightViewProj);
    }
    glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The order matters: outlines need the opaque depths, transparent surfaces blend over both,
    // labels go on top of those, and the vignette darkens the finished picture.
    SurfacePass(camera, viewProj, lightViewProj, false);
    OutlinePass(viewProj);
    SurfacePass(camera, viewProj, lightViewProj, true);
    WorldTextPass(viewProj);
    VignettePass();
    glBindVertexArray(0);
    // Added rather than assigned, so several scenes drawn in one frame are counted together.
    building_.sceneMs += MillisecondsSince(start);
}

// Draws the items in list order without a depth test, so later ones cover earlier ones. Positions
// stay in window units; the scale to framebuffer pixels is needed for rastering text and placing
// models.
void GlesRenderer::DrawUi(const ui2d::DrawList& drawList) {
    const auto start = std::chrono::steady_clock::now();
    const Vec2 logical = ScreenSize();
    if (logical.x <= 0.0f || logical.y <= 0.0f) {
        return;
    }
    const float pixelScale = static_cast<float>(framebufferHeight_) / logical.y;
    BeginUiPass({logical, false, pixelScale});
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(quadVao_);
    for (const ui2d::DrawItem& item : drawList.items) {
        Vec4 rect(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
        const Vec4 color(item.color.r, item.color.g, item.color.b, item.color.a);
        // Comes before the kinds are told apart, so an invisible text is not rastered and an
        // invisible model is not drawn.
        if (color.a <= 0.0f) {
            continue;
        }
        if (item.kind == ui2d::DrawItem::Kind::Model) {
            DrawUiModel(item, pixelScale);
            continue;
        }
        shaders::UiVariant variant;
        if (item.kind == ui2d::DrawItem::Kind::Text) {
            if (item.text.empty()) {
                continue;
            }
            // Text is rastered at the size it has in framebuffer pixels, so it is not enlarged and
            // blurred on a dense display.
            int pixels = static_cast<int>(std::round(item.fontSize * pixelScale));
            const CachedText* cached = Text(item.text, pixels, config_.uiTextBold);
            // Text wider than its box is set one size smaller rather than spilling out.
            if (cached != nullptr && item.rect.width > 0.0f &&
                cached->texture.width > item.rect.width * pixelScale) {
                // Shrinks in proportion to the overflow: 40 pixel text that is 300 wide in a box
                // of 240 is set at 32. This happens once, with a floor of 4 pixels, so text in a
                // very narrow box can still stick out.
                pixels = static_cast<int>(pixels * item.rect.width * pixelScale / cached->texture.width);
                cached = Text(item.text, std::max(pixels, 4), config_.uiTextBold);
            }
            if (cached == nullptr) {
                continue;
            }
            // Back from raster pixels to window units, in which the item's rectangle and the
            // shader's u_rect are given.
            const float width = static_cast<float>(cached->texture.width) / pixelScale;
            const float height = static_cast<float>(cached->texture.height) / pixelScale;
            float x = item.rect.x;
            if (item.align == ui2d::TextAlign::Center) {
                x += (item.rect.width - width) * 0.5f;
            } else if (item.align == ui2d::TextAlign::Right) {
                x += item.rect.width - width;
            }
            const float y = item.rect.y + (item.rect.height - height) * 0.5f;
            // Whole device pixels keep glyphs sharp.
            rect = Vec4(std::round(x * pixelScale) / pixelScale, std::round(y * pixelScale) / pixelScale,
                        width, height);
            variant = {shaders::UiMode::Text, false};
            glBindTexture(GL_TEXTURE_2D, cached->texture.id);
        } else if (item.kind == ui2d::DrawItem::Kind::Image) {
            const auto image = images_.find(item.imageId);
            const auto texture = image != images_.end() ? textures_.find(image->second.id) : textures_.end();
            if (texture == textures_.end()) {
                // The first lookup inserts false, so a missing image is reported once per name and
                // not in each frame.
                if (!reportedMissingImages_[item.imageId]) {
                    reportedMissingImages_[item.imageId] = true;
                    Log::Warning("Renderer: no image registered as " + item.imageId);
                }
                continue;
            }
            variant = {shaders::UiMode::Image, item.cornerRadius > 0.0f};
            glBindTexture(GL_TEXTURE_2D, texture->second.id);
        } else {
            variant = {shaders::UiMode::Box, item.cornerRadius > 0.0f};
            glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        }
        // Chosen anew for each item, since the variant changes between items and a model in
        // between leaves a lit program in use.
        GlProgram& program = UseUi(variant);
        program.Set("u_rect", rect);
        program.Set("u_color", color);
        program.Set("u_radius", item.cornerRadius);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        ++building_.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    building_.uiMs += MillisecondsSince(start);
}

// Finishes the frame: resolves multisampling, copies the picture to the window, swaps, and
// publishes the statistics. The next BeginFrame takes its frame number from them.
void GlesRenderer::Present() {
    const GLint width = framebufferWidth_;
    const GLint height = framebufferHeight_;
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFramebuffer_);
        // Resolving averages the samples of each pixel. GL ES demands equal source and target
        // rectangles for it, so it cannot be combined with scaling.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The window gets a copy and the offscreen frame keeps the picture, so ReadPixels still works
    // after the swap, when the window's own buffer is undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.SwapBuffers();
    // Checked on the first frames only: a GL error query can stall a phone's pipeline.
    if (building_.frameIndex <= 3) {
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Warning("Renderer: GL error " + std::to_string(error) + " in frame " +
                         std::to_string(building_.frameIndex));
        }
    }
    frameDrawn_ = true;
    // Taken after the swap, so it can include time spent waiting for the display.
    building_.renderMs = MillisecondsSince(frameStart_);
    stats_ = building_;
    // Gathers the first FRAMES_MEASURED times and settles the shader level at the moment the list
    // is full. After that the size check fails and the level stays.
    if (firstFramesMs_.size() < ShaderLevel::FRAMES_MEASURED) {
        firstFramesMs_.push_back(stats_.renderMs);
        if (firstFramesMs_.size() == ShaderLevel::FRAMES_MEASURED) {
            shaderLevel_ = ShaderLevel::AfterFrames(shaderLevel_, firstFramesMs_);
        }
    }
    if (stats_.frameIndex % 60 == 0) {
        EvictUnusedText();
    }
}

// Returns the last presented frame with the top row first. The image is empty before the first
// Present and again after a resize until the next one.
Image GlesRenderer::ReadPixels() {
    Image image;
    if (!frameDrawn_) {
        return image;
    }
    image.width = framebufferWidth_;
    image.height = framebufferHeight_;
    std::vector<std::uint8_t> bottomUp(static_cast<size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    image.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    // GL delivers the bottom row first, so rows are copied in reverse: with height 3, row 0 of the
    // image comes from row 2 of the buffer.
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(&bottomUp[static_cast<size_t>(image.height - 1 - y) * row], row,
                    &image.rgba[static_cast<size_t>(y) * row]);
    }
    // Interface blending leaves partial alpha behind; a screenshot is opaque.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

}  // namespace sixdice::render
