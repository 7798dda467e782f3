// Shader sources of the GL renderer. Each is written once for both desktop GLSL 3.30 and
// GLSL ES 3.00; the version line is put in front at load (see shaderHeader()).
#pragma once

namespace app::gl::shaders {

/// "#version 330 core" on desktop, "#version 300 es" with default precisions on GLES.
inline const char* shaderHeader(bool gles) {
    // GLSL accepts only whitespace and comments before the version directive, so this text has to
    // be the first piece of every shader; the sources below contain no version line of their own.
    // Each string ends in a newline so that the source after it starts on a fresh line. GLSL ES
    // gives fragment shaders no default float precision, so without the precision line their plain
    // float declarations would not compile there. Shadow samplers lack a default too, and the
    // shared lighting code sets that one itself under GL_ES. Both results are string literals, so
    // the pointer stays valid for the whole program.
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                : "#version 330 core\n";
}

// Instanced lit meshes --------------------------------------------------------------------------

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmissive;  // rgb emissive, a = flags (1 unlit, 2 receives shadow)

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmissive;
out vec4 vLightPos;
out vec2 vFlags;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m = mat3(model);
    // Cofactor matrix: correct normals under non-uniform scale without an inverse.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cof * aNormal);
    vWorld = world.xyz;
    vNormal = n;
    vColor = iColor;
    vEmissive = iEmissive.rgb;
    int flags = int(iEmissive.a + 0.5);
    vFlags = vec2((flags & 1) != 0 ? 1.0 : 0.0, (flags & 2) != 0 ? 1.0 : 0.0);
    vLightPos = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Shared lighting, shadow and fog code for lit fragment shaders.
inline constexpr const char* kLightingCommon = R"(
#ifdef GL_ES
precision highp sampler2DShadow;
#endif
uniform vec3 uLightDir;       // toward the light, unit
uniform vec3 uLightColor;     // colour * intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform float uShadowEnabled;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;

const vec2 kPoisson[12] = vec2[12](
    vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
    vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
    vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

float shadowLight(vec4 lightPos) {
    if (uShadowEnabled < 0.5) return 1.0;
    vec3 p = lightPos.xyz / lightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int i = 0; i < 12; ++i) {
        vec2 o = kPoisson[i] * uShadowTexel * 2.2;
        sum += texture(uShadowMap, vec3(p.xy + o, p.z));
    }
    float lit = sum / 12.0;
    // Fade out toward the edge of the shadowed area.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
}

vec3 applyFog(vec3 color, vec3 world) {
    float d = max(length(world - uCameraPos) - uFogStart, 0.0) * uFogDensity;
    float f = 1.0 - exp(-d * d);
    return mix(color, uFogColor, clamp(f, 0.0, 1.0));
}

vec3 shade(vec3 albedo, vec3 n, float shadow) {
    float ndl = dot(n, uLightDir);
    // Slightly wrapped diffuse keeps the unlit sides readable.
    float diffuse = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
    float direct = diffuse * mix(1.0, shadow, uShadowStrength);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    return albedo * (ambient + uLightColor * direct);
}
)";

// Calls shadowLight, shade and applyFog without declaring them, so kLightingCommon must be placed
// between the version header and this source. The flags arrive as floats that are equal across an
// instance, hence the 0.5 thresholds: an instance value of 2 becomes (0, 1), lit with shadows,
// while 3 becomes (1, 1), where unlit wins and light, shadow and fog are all skipped. The normal
// is normalized again because interpolation shortens it. Emissive light is added after shading but
// before fog, so a glowing lit mesh still fades with distance. Alpha passes through without being
// multiplied into the colour.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmissive;
in vec4 vLightPos;
in vec2 vFlags;
out vec4 fragColor;

void main() {
    vec3 color;
    if (vFlags.x > 0.5) {
        color = vColor.rgb + vEmissive;
    } else {
        vec3 n = normalize(vNormal);
        float shadow = vFlags.y > 0.5 ? shadowLight(vLightPos) : 1.0;
        color = shade(vColor.rgb, n, shadow) + vEmissive;
        color = applyFog(color, vWorld);
    }
    fragColor = vec4(color, vColor.a);
}
)";

// Depth-only pass for the shadow map.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPos, 1.0));
}
)";

// The useful result of this pass is the depth that rasterization derives from gl_Position, which
// shadowLight later compares with its own p.z; the colour is just a constant. Nothing is discarded
// and instance alpha is not read, so a translucent instance that is drawn here casts a full
// shadow. The matching vertex shader leaves out attribute location 1 but keeps the mesh shader's
// numbering for the rest, so the same vertex and instance layout can feed both. Both must also use
// the same light matrix, or the lookup would land on the wrong texel.
inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Silhouette of meshes hidden behind opaque ones: a flat tint with a brighter rim. The surface
// is pulled toward the camera by uMargin before the depth test (which passes where the stored
// depth is nearer), so only a clear occluder shows it, never the ground the feet stand on.
inline constexpr const char* kSilhouetteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;  // the silhouette tint

uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uMargin;

out vec3 vNormal;
out vec3 vToCamera;
out vec4 vColor;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 world = (model * vec4(aPos, 1.0)).xyz;
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = normalize(cof * aNormal);
    vec3 toCamera = uCameraPos - world;
    vToCamera = toCamera;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world + normalize(toCamera) * uMargin, 1.0);
}
)";

// Stands alone, without kLightingCommon, so the tint ignores light, shadow and fog. The absolute
// value makes surfaces that face away from the camera shade like those that face it. Seen head-on,
// facing is 1 and the colour is the tint at 85 percent; at a grazing edge, facing is 0 and the
// result is 60 percent white. For a tint channel of 0.5 that runs from 0.425 to 0.77. Squaring the
// rim keeps the brightening near the outline: at facing 0.5 only 15 percent white is mixed in. The
// vector to the camera arrives unnormalized so that it interpolates linearly, and is normalized
// here.
inline constexpr const char* kSilhouetteFragment = R"(
in vec3 vNormal;
in vec3 vToCamera;
in vec4 vColor;
out vec4 fragColor;

void main() {
    float facing = abs(dot(normalize(vNormal), normalize(vToCamera)));
    float rim = 1.0 - facing;
    vec3 color = mix(vColor.rgb * 0.85, vec3(1.0), rim * rim * 0.6);
    fragColor = vec4(color, vColor.a);
}
)";

// Sky gradient on a full-screen triangle -------------------------------------------------------

inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected on the near and the far plane, and the difference of the two points is
// the view ray, so no camera position is needed. The division by w must come before the
// subtraction. Above the horizon the power curve lifts the zenith colour early: at up 0.25 it
// already has about 47 percent weight. Below, the blend is complete at up -1/6. Both branches give
// uHorizon at up 0, so there is no seam. The vertex shader puts the triangle at depth 1, so a
// strict less-than test against a buffer cleared to 1 would reject it.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = dir.y;
    vec3 sky = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55));
    vec3 color = up >= 0.0 ? sky : mix(uHorizon, uBelow, clamp(-up * 6.0, 0.0, 1.0));
    fragColor = vec4(color, 1.0);
}
)";

// Water ----------------------------------------------------------------------------------------

inline constexpr const char* kWaterVertex = R"(
layout(location = 0) in vec2 aXZ;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uWaterOrigin;  // shore centre x, water height, shore centre z
uniform float uTime;
uniform float uWaveHeight;
uniform float uExtent;
out vec3 vWorld;
out vec4 vLightPos;

float waves(vec2 p) {
    return sin(p.x * 0.55 + uTime * 1.10) * 0.50 + sin(p.y * 0.45 - uTime * 0.90) * 0.35 +
           sin((p.x + p.y) * 0.90 + uTime * 1.70) * 0.25 +
           sin((p.x - p.y) * 1.30 - uTime * 1.30) * 0.12;
}

void main() {
    vec2 p = aXZ * uExtent + uWaterOrigin.xz;
    vec3 world = vec3(p.x, uWaterOrigin.y + waves(p) * uWaveHeight, p.y);
    vWorld = world;
    vLightPos = uLightViewProj * vec4(world, 1.0);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kWaterFragment = R"(
in vec3 vWorld;
in vec4 vLightPos;
uniform vec3 uDeep;
uniform vec3 uShallow;
uniform vec3 uWaterOrigin;
uniform float uShoreRadius;
uniform float uShallowWidth;
uniform float uTime;
uniform vec3 uSkyColor;
out vec4 fragColor;

void main() {
    // Faceted normal from the displaced surface (tilt exaggerated): the low-poly look.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (n.y < 0.0) n = -n;
    n = normalize(vec3(n.x * 4.0, n.y, n.z * 4.0));
    vec2 rel = vWorld.xz - uWaterOrigin.xz;
    float dist = length(rel);
    float angle = atan(rel.y, rel.x);
    float wobble = sin(angle * 7.0 + uTime * 0.8) * 0.6 + sin(angle * 13.0 - uTime * 1.3) * 0.4;
    float shore = dist - uShoreRadius - wobble * 0.25;
    float shallow = 1.0 - smoothstep(0.0, uShallowWidth, shore);
    shallow = shallow * shallow * (3.0 - 2.0 * shallow);
    // A darker band far out gives the sea some depth.
    float far = smoothstep(uShallowWidth, uShallowWidth * 4.0, shore);
    vec3 base = mix(uDeep, uShallow, shallow) * (1.0 - 0.18 * far);

    vec3 toCam = normalize(uCameraPos - vWorld);
    float ndl = dot(n, uLightDir);
    float shadow = shadowLight(vLightPos);
    float lit = mix(1.0, shadow, uShadowStrength);
    vec3 color = base * (0.82 + 0.30 * ndl * lit);
    // Sky reflection toward grazing angles.
    float fresnel = pow(1.0 - max(dot(n, toCam), 0.0), 5.0);
    color = mix(color, uSkyColor, fresnel * 0.35);
    // Sun glints on facets that face the light.
    vec3 h = normalize(uLightDir + toCam);
    float spec = pow(max(dot(n, h), 0.0), 120.0) * lit;
    color += uLightColor * spec * 0.6;
    // A thin foam line hugging the shore and a fainter ripple that drifts outward.
    float breathe = 0.5 + 0.5 * sin(uTime * 1.3 + angle * 3.0);
    float foam = 1.0 - smoothstep(0.12 + 0.12 * breathe, 0.2 + 0.14 * breathe, abs(shore - 0.1));
    float ripplePos = 0.6 + 1.4 * fract(uTime * 0.15);
    float ripple = (1.0 - smoothstep(0.04, 0.12, abs(shore - ripplePos))) *
                   (1.0 - fract(uTime * 0.15)) * 0.6;
    color = mix(color, vec3(1.0), clamp(foam * 0.9 + ripple, 0.0, 1.0));
    fragColor = vec4(applyFog(color, vWorld), 1.0);
}
)";

// Lines and particles ---------------------------------------------------------------------------

inline constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aParams;  // uv (-1..1 for particles, along/dash for lines), shape
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
out vec3 vParams;
void main() {
    vWorld = aPos;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shapes: 0 soft disc, 1 square, 2 line (params.x = distance along, params.y = dash length).
inline constexpr const char* kBillboardFragment = R"(
in vec3 vWorld;
in vec4 vColor;
in vec3 vParams;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (vParams.z < 0.5) {
        float r = length(vParams.xy);
        float w = max(fwidth(r), 1e-4);
        a *= 1.0 - smoothstep(1.0 - 2.0 * w, 1.0, r);
    } else if (vParams.z > 1.5 && vParams.y > 0.0) {
        float t = fract(vParams.x / vParams.y);
        float w = max(fwidth(vParams.x / vParams.y), 1e-4);
        a *= smoothstep(0.0, w, t) * (1.0 - smoothstep(0.55 - w, 0.55, t));
    }
    if (a <= 0.002) discard;
    float d = max(length(vWorld - uCameraPos) - uFogStart, 0.0) * uFogDensity;
    vec3 color = mix(vColor.rgb, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 1.0));
    fragColor = vec4(color, a);
}
)";

// Interface -------------------------------------------------------------------------------------

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;      // window pixels
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;    // element-local units from the element centre
layout(location = 3) in vec2 aFill;     // 0..1 across the element
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aOutline;
layout(location = 6) in vec4 aShape;    // half width, half height, corner radius, outline width
layout(location = 7) in vec4 aMode;     // mode, softness, fill amount, fill code
uniform vec2 uViewport;
out vec2 vUv;
out vec2 vLocal;
out vec2 vFill;
out vec4 vColor;
out vec4 vOutline;
out vec4 vShape;
out vec4 vMode;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vFill = aFill;
    vColor = aColor;
    vOutline = aOutline;
    vShape = aShape;
    vMode = aMode;
    vec2 ndc = aPos / uViewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Modes: 0 rounded rect, 1 sprite, 2 text (distance field), 3 soft shadow, 4 sprite silhouette.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vFill;
in vec4 vColor;
in vec4 vOutline;
in vec4 vShape;
in vec4 vMode;
uniform sampler2D uSprites;  // premultiplied RGBA sprite atlas
uniform sampler2D uGlyphs;   // distance-field glyph atlas (red channel)
uniform vec2 uGlyphAtlasSize;
uniform float uSdfOnEdge;
uniform float uSdfPerPixel;
out vec4 fragColor;

float roundBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float fillMask() {
    int code = int(vMode.w + 0.5);
    int method = code / 8;
    int origin = (code / 2) & 3;
    bool clockwise = (code & 1) != 0;
    float amount = vMode.z;
    if (method == 0) return 1.0;
    if (amount >= 1.0) return 1.0;
    if (amount <= 0.0) return 0.0;
    vec2 f = vFill;
    if (method == 1) {
        float x = origin == 1 ? 1.0 - f.x : f.x;
        float w = max(fwidth(x), 1e-5);
        return clamp((amount - x) / w + 0.5, 0.0, 1.0);
    }
    if (method == 2) {
        float y = origin == 1 ? f.y : 1.0 - f.y;
        float w = max(fwidth(y), 1e-5);
        return clamp((amount - y) / w + 0.5, 0.0, 1.0);
    }
    // Radial 360 in y-down canvas space: atan grows clockwise on screen.
    vec2 d = (f - 0.5) * 2.0 * vShape.xy;
    float start = origin == 0 ? 1.5707963 : (origin == 1 ? 0.0 : (origin == 2 ? -1.5707963 : 3.1415927));
    float a = atan(d.y, d.x) - start;
    if (!clockwise) a = -a;
    a = mod(a + 12.566371, 6.2831853);
    float edge = (amount * 6.2831853 - a) * length(d);
    float w = max(length(fwidth(vLocal)), 1e-4);
    return clamp(edge / w + 0.5, 0.0, 1.0);
}

void main() {
    int mode = int(vMode.x + 0.5);
    vec4 fill = vec4(vColor.rgb * vColor.a, vColor.a);
    vec4 outline = vec4(vOutline.rgb * vOutline.a, vOutline.a);
    vec4 result;
    if (mode == 0) {
        float aa = max(length(fwidth(vLocal)) * 0.7071, 1e-4);
        float d = roundBox(vLocal, vShape.xy, vShape.z);
        float cover = clamp(0.5 - d / aa, 0.0, 1.0);
        vec4 c = fill;
        if (vShape.w > 0.0) {
            float inner = clamp(0.5 - (d + vShape.w) / aa, 0.0, 1.0);
            c = mix(outline, fill, inner);
        }
        result = c * cover;
    } else if (mode == 1) {
        result = texture(uSprites, vUv) * fill;
    } else if (mode == 2) {
        // Distance in atlas texels, positive inside; bold text moves the edge outward.
        float field = (texture(uGlyphs, vUv).r * 255.0 - uSdfOnEdge) / uSdfPerPixel + vMode.y;
        float texPerPx = max(length(fwidth(vUv * uGlyphAtlasSize)) * 0.7071, 1e-4);
        float px = field / texPerPx;
        float body = clamp(px + 0.5, 0.0, 1.0);
        if (vShape.w > 0.0) {
            float o = clamp((field + vShape.w) / texPerPx + 0.5, 0.0, 1.0);
            result = fill * body + outline * o * (1.0 - fill.a * body);
        } else {
            result = fill * body;
        }
    } else if (mode == 3) {
        float d = roundBox(vLocal, vShape.xy, vShape.z);
        float s = max(vMode.y, 1e-3);
        float t = clamp(0.5 - d / (2.0 * s), 0.0, 1.0);
        result = fill * (t * t * (3.0 - 2.0 * t));
    } else {
        result = fill * texture(uSprites, vUv, vMode.y).a;
    }
    fragColor = result * fillMask();
}
)";

}  // namespace app::gl::shaders
