/*
 * Lets a material's colours and its emission switch be reached by string name as well as by field.
 * SetColor, GetColor and HasProperty share one lookup that yields a pointer into the material
 * itself, so a colour name added there works in all three. A name that matches nothing is logged
 * and changes nothing, while HasProperty and IsKeywordEnabled answer false without logging.
 */
#include "platform/render/Material.h"

#include "platform/core/Log.h"

namespace sixdice::render {

namespace {

// Const and mutable lookups share one list of names.
template <class M>
auto* FindColor(M& material, std::string_view property) {
    using Result = decltype(&material.color);
    if (property == Material::COLOR_PROPERTY) {
        return &material.color;
    }
    if (property == Material::EMISSION_COLOR_PROPERTY) {
        return &material.emissionColor;
    }
    if (property == Material::PAINT_COLOR_PROPERTY) {
        return &material.paintColor;
    }
    if (property == Material::PATTERN_COLOR_PROPERTY) {
        return &material.patternColor;
    }
    // The cast gives this return the same pointer type as the ones above; a deduced return type
    // has to agree across returns, and a bare nullptr would not compile.
    return static_cast<Result>(nullptr);
}

}  // namespace

void Material::EnableKeyword(std::string_view keyword) {
    if (keyword == EMISSION_KEYWORD) {
        emissionEnabled = true;
    } else {
        Log::Warning("Material: unknown shader keyword " + std::string(keyword));
    }
}

void Material::DisableKeyword(std::string_view keyword) {
    if (keyword == EMISSION_KEYWORD) {
        emissionEnabled = false;
    } else {
        Log::Warning("Material: unknown shader keyword " + std::string(keyword));
    }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return keyword == EMISSION_KEYWORD && emissionEnabled;
}

void Material::SetColor(std::string_view property, const Vec4& value) {
    if (Vec4* target = FindColor(*this, property)) {
        *target = value;
    } else {
        Log::Warning("Material: unknown colour property " + std::string(property));
    }
}

Vec4 Material::GetColor(std::string_view property) const {
    if (const Vec4* source = FindColor(*this, property)) {
        return *source;
    }
    Log::Warning("Material: unknown colour property " + std::string(property));
    // An unknown name reads as black with alpha 0 too, so a caller who must tell it from a real
    // colour asks HasProperty first.
    return Vec4(0.0f);
}

bool Material::HasProperty(std::string_view property) const {
    return FindColor(*this, property) != nullptr;
}

}  // namespace sixdice::render
