/*
 * Holds the GLSL ES 3.00 texts for lit surfaces, the shadow map, outlines and the interface.
 * LitFragmentSource and UiFragmentSource put #version and #define lines before a shared body,
 * whose #if tests then keep only the code that variant needs; the other texts are complete as they
 * stand. Attribute locations and uniform names in them are a contract with the code that draws, so
 * a change here needs the same change there.
 */
#include "platform/render/GlShaders.h"

#include <string>

namespace sixdice::render::shaders {

const char* const LIT_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_paint;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform float u_shadowNormalOffset;
out vec3 v_normal;
out vec2 v_uv;
out float v_paint;
out vec3 v_objectPos;
out vec4 v_lightPos;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_normal = normalize(u_normalMatrix * a_normal);
    v_uv = a_uv;
    v_paint = a_paint;
    v_objectPos = a_position;
    // Sampling the shadow a little off the surface keeps lit faces free of acne.
    v_lightPos = u_lightViewProj * vec4(world.xyz + v_normal * u_shadowNormalOffset, 1.0);
    gl_Position = u_viewProj * world;
}
)";

// Compiled once per surface pattern, shadow mode, texturing and metal (see LitFragmentSource): a software
// rasteriser runs every branch of a shader for every pixel, taken or not, and the 9-tap soft shadow
// alone cost more than the rest of the lighting.
const char* const LIT_FRAGMENT_BODY = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_normal;
in vec2 v_uv;
in float v_paint;
in vec3 v_objectPos;
in vec4 v_lightPos;
uniform vec3 u_color;
uniform float u_alpha;
uniform vec3 u_paintColor;
uniform vec3 u_patternColor;
uniform float u_patternScale;
uniform vec3 u_boundsHalf;
uniform float u_gloss;
uniform float u_metallic;
uniform vec3 u_emission;
uniform sampler2D u_texture;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_toViewer;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
out vec4 fragColor;

// Whole powers as products: a software rasteriser spends a logarithm and an exponential on each pow().
float Pow4(float x) {
    float x2 = x * x;
    return x2 * x2;
}

float Pow5(float x) {
    return Pow4(x) * x;
}

float Pow8(float x) {
    float x4 = Pow4(x);
    return x4 * x4;
}

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),
                   mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                   mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

float Fbm(vec3 p) {
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amplitude * Noise(p);
        p = p * 2.03 + vec3(1.7, 9.2, 3.1);
        amplitude *= 0.5;
    }
    return sum;
}

vec3 Surface() {
    vec3 p = v_objectPos * u_patternScale;
#if PATTERN == 1
    float warp = Fbm(p * 1.5);
    float band = abs(sin((p.x * 1.3 + p.y * 0.7 - p.z * 0.5 + warp * 4.0) * 2.2));
    float across = 1.0 - abs(sin((p.z + warp * 6.0) * 3.7));
    float vein = Pow5(1.0 - band) + 0.35 * Pow4(across) * Pow8(across);
    return mix(u_color, u_patternColor, clamp(vein, 0.0, 1.0));
#elif PATTERN == 2
    float side = dot(v_objectPos, normalize(vec3(1.0, 1.0, 0.35))) + (Fbm(p * 4.0) - 0.5) * 0.06;
    return mix(u_color, u_patternColor, smoothstep(-0.015, 0.015, side));
#elif PATTERN == 3
    float grain = Fbm(p * vec3(0.25, 6.0, 6.0));
    float rings = fract(length(p.yz + vec2(3.0, 5.0)) * 1.4 + grain * 1.8);
    float streak = Noise(p * vec3(0.3, 30.0, 30.0));
    float dark = smoothstep(0.6, 0.98, rings) * 0.35 + streak * 0.18 + grain * 0.35;
    return mix(u_color, u_patternColor, clamp(dark, 0.0, 1.0));
#elif PATTERN == 4
    float fibre = Noise(p * 90.0) * 0.5 + Noise(p * 23.0) * 0.3 + Fbm(p * 2.0) * 0.4;
    // Cloth under a lamp: brightest in the middle, falling off towards the rails.
    vec2 edge = abs(v_objectPos.xz) / max(u_boundsHalf.xz, vec2(1e-3));
    float lamp = 1.0 - 0.38 * smoothstep(0.25, 1.35, length(edge));
    return u_color * (0.86 + 0.22 * fibre) * lamp;
#else
    return u_color;
#endif
}

float Shadow() {
#if SHADOW_MODE == 0
    return 1.0;
#else
    vec3 projected = v_lightPos.xyz / v_lightPos.w * 0.5 + 0.5;
    if (projected.z >= 1.0 || any(lessThan(projected.xy, vec2(0.0))) || any(greaterThan(projected.xy, vec2(1.0)))) {
        return 1.0;
    }
#if SHADOW_MODE == 1
    float lit = texture(u_shadowMap, projected);
#else
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            lit += texture(u_shadowMap, vec3(projected.xy + vec2(x, y) * u_shadowTexel * 1.25, projected.z));
        }
    }
    lit /= 9.0;
#endif
    return mix(1.0, lit, u_shadowStrength);
#endif
}

vec3 ToneMap(vec3 c) {
    c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
    return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 base = mix(Surface(), u_paintColor, v_paint);
    float alpha = u_alpha;
#if TEXTURED
    vec4 texel = texture(u_texture, v_uv);
    base *= pow(texel.rgb, vec3(2.2));
    alpha *= texel.a;
#endif
#if METALLIC
    float metallic = u_metallic * (1.0 - v_paint);
#else
    const float metallic = 0.0;
#endif
    float gloss = mix(u_gloss, 0.12, v_paint);
    float shadow = Shadow();
    float lightAmount = max(dot(n, u_toLight), 0.0) * shadow;
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);

    vec3 halfway = normalize(u_toLight + u_toViewer);
    float shininess = exp2(gloss * 9.0 + 2.0);
    float highlight = pow(max(dot(n, halfway), 0.0), shininess) * (shininess + 8.0) / 25.0;
    float facing = 1.0 - max(dot(n, u_toViewer), 0.0);
    vec3 f0 = mix(vec3(0.04), base, metallic);
    vec3 fresnel = f0 + (vec3(1.0) - f0) * Pow5(facing) * gloss;

    vec3 reflected = reflect(-u_toViewer, n);
    float horizon = smoothstep(-0.2, 0.6, reflected.y);
    vec3 environment = mix(u_ambientGround * 0.8 + u_ambientSky * 0.4, u_ambientSky * 1.6, horizon) + vec3(0.6) * Pow8(max(reflected.y, 0.0));

    vec3 color = base * (1.0 - metallic) * (ambient + u_lightColor * lightAmount);
    color += fresnel * (highlight * gloss * u_lightColor * lightAmount + environment * mix(0.15, 2.6, metallic) * gloss);
#if METALLIC
    // Metal mirrors the light itself as a broad sheen, or it reads as dull paint.
    color += base * metallic * u_lightColor * Pow4(max(dot(reflected, u_toLight), 0.0)) * 0.45 * shadow;
#endif
    color += u_emission;
    fragColor = vec4(ToneMap(color), alpha);
}
)";

// PATTERN 1 to 4 pick a pattern, other numbers plain u_color; SHADOW_MODE 0 is unshadowed, 1 takes
// one sample, other numbers average nine. With u_shadowStrength 0.75, three lit samples of nine
// leave 0.25 + 0.75 * 3 / 9 = 0.5 of the light, and points outside the shadow map count as lit.
// Texels are raised to 2.2 in the shader but colour uniforms are not, so those must arrive as
// linear values.
std::string LitFragmentSource(const LitVariant& variant) {
    // The defines must precede the body that tests them, and flags become 1 or 0 because #if needs
    // a number. Pattern 2, shadow mode 1, untextured metal gives PATTERN 2, SHADOW_MODE 1,
    // TEXTURED 0, METALLIC 1.
    return "#version 300 es\n#define PATTERN " + std::to_string(variant.pattern) + "\n#define SHADOW_MODE " +
           std::to_string(variant.shadowMode) + "\n#define TEXTURED " + (variant.textured ? "1" : "0") +
           "\n#define METALLIC " + (variant.metallic ? "1" : "0") + "\n" + LIT_FRAGMENT_BODY;
}

// u_lightMvp has to equal the u_lightViewProj * u_model given to LIT_VERTEX, or Shadow would
// compare depths from different places.
const char* const SHADOW_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightMvp;
void main() {
    gl_Position = u_lightMvp * vec4(a_position, 1.0);
}
)";

// Depth is written without any code here, but an OpenGL ES 3.0 program does not link without a
// fragment stage.
const char* const SHADOW_FRAGMENT = R"(#version 300 es
precision mediump float;
void main() {
}
)";

// Multiplying by u_viewport measures the projected normal in pixels, so its direction holds on a
// screen that is not square. 2 / u_viewport then turns pixels into clip units, and clip.w cancels
// the later perspective divide: on a 1920-pixel-wide target, width 3 straight to the right moves
// the vertex 3 * 2 / 1920 = 0.003125, which is 3 pixels. A normal pointing at the viewer has no
// screen direction, so that vertex stays put instead of dividing by zero.
const char* const OUTLINE_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform vec2 u_viewport;
uniform float u_width;
void main() {
    vec4 clip = u_viewProj * u_model * vec4(a_position, 1.0);
    vec3 normal = normalize(u_normalMatrix * a_normal);
    vec2 screenNormal = (u_viewProj * vec4(normal, 0.0)).xy * u_viewport;
    float length2 = dot(screenNormal, screenNormal);
    // Pushed out in screen pixels, so the outline is as wide on a far die as on a near one.
    if (length2 > 1e-8) {
        clip.xy += screenNormal * inversesqrt(length2) * u_width * 2.0 / u_viewport * clip.w;
    }
    gl_Position = clip;
}
)";

// Applies no tone map or gamma, unlike the lit shader. It reads no varyings, so it links with a
// vertex stage that outputs none, such as OUTLINE_VERTEX.
const char* const FLAT_FRAGMENT = R"(#version 300 es
precision mediump float;
uniform vec4 u_flatColor;
out vec4 fragColor;
void main() {
    fragColor = u_flatColor;
}
)";

// Corners run 0..1 and u_rect is x, y, width and height with y downwards, hence the flip: on a
// 1920 x 1080 screen the rect (480, 270, 960, 540) has its top left at (-0.5, 0.5) and its bottom
// right at (0.5, -0.5). With u_useTransform a unit quad around the origin is placed by u_transform
// instead, while v_pixel still comes from u_rect, so rounding is measured on the untransformed
// rectangle.
const char* const UI_VERTEX = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
uniform vec4 u_rect;
uniform vec2 u_screen;
uniform mat4 u_transform;
uniform bool u_useTransform;
out vec2 v_pixel;
out vec2 v_uv;
void main() {
    vec2 pixel = u_rect.xy + a_corner * u_rect.zw;
    v_pixel = pixel;
    v_uv = a_corner;
    if (u_useTransform) {
        gl_Position = u_transform * vec4(a_corner.x - 0.5, 0.5 - a_corner.y, 0.0, 1.0);
    } else {
        gl_Position = vec4(pixel.x / u_screen.x * 2.0 - 1.0, 1.0 - pixel.y / u_screen.y * 2.0, 0.0, 1.0);
    }
}
)";

// One program per kind of item, for the same reason as the lit shader's variants: the vignette covers
// the whole screen every frame and paid for the texture and the rounded corners it never uses.
const char* const UI_FRAGMENT_BODY = R"(
precision highp float;
in vec2 v_pixel;
in vec2 v_uv;
uniform vec4 u_color;
uniform vec4 u_rect;
uniform float u_radius;
uniform float u_pixelScale;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    vec4 color = u_color;
#if MODE == 1
    color *= texture(u_texture, v_uv);
#elif MODE == 2
    color.a *= texture(u_texture, v_uv).a;
#elif MODE == 3
    vec2 centred = (v_uv - 0.5) * 2.0;
    color.a *= smoothstep(0.55, 1.45, length(centred));
#endif
#if ROUNDED
    {
        vec2 halfSize = u_rect.zw * 0.5;
        float radius = min(u_radius, min(halfSize.x, halfSize.y));
        vec2 q = abs(v_pixel - (u_rect.xy + halfSize)) - (halfSize - vec2(radius));
        float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        color.a *= clamp(0.5 - distance * u_pixelScale, 0.0, 1.0);
    }
#endif
    fragColor = color;
}
)";

// MODE 1 tints a texture, 2 takes only its alpha as a mask, 3 fades in from the middle and reaches
// half at the middle of an edge; other numbers are a plain fill. ROUNDED uses the distance to the
// outline, negative inside, and fades over 1 / u_pixelScale units. The radius is capped at half
// the shorter side: 30 on a 100 x 40 rect becomes 20, giving round ends.
std::string UiFragmentSource(const UiVariant& variant) {
    // The body's #if tests compare the enumerators' numbers, so renumbering the mode type means
    // changing those tests too.
    return "#version 300 es\n#define MODE " + std::to_string(static_cast<int>(variant.mode)) +
           "\n#define ROUNDED " + (variant.rounded ? "1" : "0") + "\n" + UI_FRAGMENT_BODY;
}

}  // namespace sixdice::render::shaders
