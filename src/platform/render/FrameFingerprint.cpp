/*
 * Boils a frame's draw data down to one 64-bit number by feeding it, field by field, into a
 * running hash. FrameFingerprint walks the lists and AddMaterial adds one material to the same
 * Hasher. Order counts as well as values, so the same draws in another sequence give another
 * number. A field that starts to affect the picture has to be added here too, or a change to it
 * goes unnoticed.
 */
#include "platform/render/FrameFingerprint.h"

#include <string_view>

#include "platform/core/Entity.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/RenderList.h"
#include "platform/render/WorldText.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

namespace {

// FNV-1a, 64 bits: quick, and a frame's worth of changes never collides in practice.
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ bytes[i]) * 1099511628211ull;
        }
    }
    // Hashes the object's raw bytes, so T must be a plain value without pointers or padding:
    // padding may differ between equal values.
    template <class T>
    void Add(const T& plain) {
        Bytes(&plain, sizeof plain);
    }
    // The length goes in first to mark where a text ends: "ab" then "c" feeds 2ab1c, while "a"
    // then "bc" feeds 1a2bc.
    void Add(std::string_view text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

void AddMaterial(Hasher& h, const Material& m) {
    h.Add(m.color);
    h.Add(m.paintColor);
    h.Add(m.emissionColor);
    h.Add(m.emissionEnabled);
    h.Add(m.texture.id);
    h.Add(m.gloss);
    h.Add(m.metallic);
    h.Add(m.pattern);
    h.Add(m.patternColor);
    h.Add(m.patternScale);
}

}  // namespace

std::uint64_t FrameFingerprint(const RenderList& list, const ui2d::DrawList* ui, Vec2 screenSize) {
    Hasher h;
    h.Add(screenSize);
    if (const Camera* camera = list.camera) {
        h.Add(camera->GetEntity().LocalToWorld());
        h.Add(camera->orthographicSize);
        h.Add(camera->nearClip);
        h.Add(camera->farClip);
        h.Add(camera->clearColor);
    }
    if (const DirectionalLight* light = list.light) {
        h.Add(list.lightDirection);
        h.Add(light->color);
        h.Add(light->intensity);
        h.Add(light->shadows);
        h.Add(light->shadowStrength);
    }
    // The count marks where the draws end, so their bytes do not run into those of the texts
    // unmarked.
    h.Add(list.draws.size());
    for (const DrawCommand& draw : list.draws) {
        h.Add(draw.mesh.id);
        h.Add(draw.proxyMesh.id);
        if (draw.material != nullptr) {
            AddMaterial(h, *draw.material);
        }
        h.Add(draw.model);
        h.Add(draw.castShadows);
        h.Add(draw.receiveShadows);
        h.Add(draw.outlined);
        h.Add(draw.outlineColor);
        h.Add(draw.outlineWidthPixels);
    }
    h.Add(list.texts.size());
    for (const TextCommand& text : list.texts) {
        h.Add(text.model);
        if (text.text != nullptr) {
            // The view must be explicit: a std::string passed as it is would match the template
            // and hash its pointer instead of its characters.
            h.Add(std::string_view(text.text->text));
            h.Add(text.text->color);
            h.Add(text.text->lineHeight);
            h.Add(text.text->anchor);
            h.Add(text.text->bold);
        }
    }
    if (ui != nullptr) {
        h.Add(ui->items.size());
        for (const ui2d::DrawItem& item : ui->items) {
            h.Add(item.kind);
            h.Add(item.rect);
            h.Add(item.color);
            h.Add(item.cornerRadius);
            h.Add(std::string_view(item.text));
            h.Add(item.fontSize);
            h.Add(item.align);
            h.Add(std::string_view(item.imageId));
            h.Add(item.modelRotation);
        }
    }
    return h.Value();
}

}  // namespace sixdice::render
