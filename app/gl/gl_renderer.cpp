/*
 * Draws a RenderFrame with OpenGL: the shadow map first, then the scene into a multisampled
 * target, which is resolved into a plain one where the interface goes on top, and last a copy to
 * the default framebuffer. GlRenderer keeps sizes, font and counters, while Impl owns the GL
 * objects and the buffers reused from frame to frame. Glyphs and sprites enter their atlases on
 * first use, while the interface's quads are being built. A GL context must be current throughout,
 * destruction included, and until init has succeeded draw returns at once.
 */
#include "app/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "app/gl/gl_api.h"
#include "app/gl/primitive_meshes.h"
#include "app/gl/shaders.h"
#include "engine/core/log.h"

namespace app::gl {

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using namespace engine::render;

namespace {

// 16 floats of matrix, 4 of colour, 3 of emissive and 1 of flags, 96 bytes in all. writeInstance
// fills this layout and bindInstances points attributes 2 to 7 at it, so a change has to be made
// in both and in the shaders that read them.
constexpr int kInstanceFloats = 24;  // model matrix, colour, emissive + flags
// Side of the square glyph atlas in texels; at one byte a texel it takes 4 MiB.
constexpr int kAtlasSize = 2048;
// Cells along each side of the water grid. 128 cells make 129 * 129 = 16641 vertices, which 16-bit
// indices can address; 256 cells would need 66049 and no longer fit.
constexpr int kWaterGrid = 128;
/// Direct light at intensity 1, balanced so lit tops end near their albedo with the ambient.
constexpr float kSunScale = 0.6f;
/// World distance by which an occluder must stand in front of a silhouette mesh to reveal it.
constexpr float kSilhouetteMargin = 0.12f;

// Vertex of lines and particles, in the order createMeshes declares to GL, with u, v and shape
// read as one attribute. shape is 0 for disc particles, 1 for other particles and 2 for lines; for
// a line u is the distance along the dash pattern and v the dash length.
struct BillboardVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v, shape;
};

// Interface vertex. x, y are target pixels from the top, lx, ly the offset from the rect's centre
// and fx, fy the place within the rect, 0 to 1 inside it. mode holds the kind (0 rect, 1 sprite, 2
// text, 3 rect shadow, 4 sprite shadow), a value for that kind, the fill amount and the fill code.
// createMeshes repeats the order and sizes, so both change together.
struct UiVertex {
    float x, y;
    float u, v;
    float lx, ly;
    float fx, fy;
    float color[4];
    float outline[4];
    float shape[4];
    float mode[4];
};

// A glyph's place in the atlas, with its size and offset at Font::kSdfSize, which buildInterface
// scales to the text size. blank stays true for a glyph without a bitmap, such as a space, which
// is cached too and only moves the pen.
struct GlyphInfo {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float w = 0, h = 0, xOffset = 0, yOffset = 0;
    bool blank = true;
};

// A run of quads under one clip, drawn with one call. scissor is in GL window coordinates, counted
// from the bottom left, and firstIndex counts indices, six to a quad.
struct UiBatch {
    bool clipped = false;
    GLint scissor[4] = {0, 0, 0, 0};
    uint32_t firstIndex = 0, indexCount = 0;
};

/// Where a sprite lives: a region of the shared sprite atlas.
struct SpriteSlot {
    // False until the sprite's current image is in the atlas. While it is false the coordinates
    // mean nothing.
    bool packed = false;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Returns 0 on failure. The GL log is appended to error behind the name of the stage, so messages
// from several failed shaders add up.
GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length GL reports includes the terminating null and is 0 when there is no log, hence
        // at least one byte.
        std::string log(size_t(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error += (type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Joins the pieces of each stage behind the common header, which lets two programs share text such
// as kLightingCommon. Both stages are compiled before either result is looked at, so one run
// reports the errors of both. Returns 0 on failure.
GLuint link(bool gles, std::initializer_list<const char*> vs, std::initializer_list<const char*> fs,
            std::string& error) {
    std::string vsrc = shaders::shaderHeader(gles), fsrc = shaders::shaderHeader(gles);
    for (const char* s : vs) vsrc += s;
    for (const char* s : fs) fsrc += s;
    GLuint v = compile(GL_VERTEX_SHADER, vsrc, error);
    GLuint f = compile(GL_FRAGMENT_SHADER, fsrc, error);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only flagged for deletion and goes away with its program, so the names
    // need not be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(size_t(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error += "link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void setVec3(GLint loc, Vec3 v) {
    glUniform3f(loc, v.x, v.y, v.z);
}
// Uploads red, green and blue, each multiplied by k; alpha is dropped.
void setColor(GLint loc, Color c, float k = 1.0f) {
    glUniform3f(loc, c.r * k, c.g * k, c.b * k);
}
// GL_FALSE hands the matrix over as it is stored, column by column; the translation sits in
// m[3][0] to m[3][2], which draw relies on as well.
void setMat(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.data());
}

}  // namespace

// Owns the GL objects and the state tied to them. A name of 0 means not created yet, and the
// glDelete functions ignore it, so an Impl left half built by a failed init can be destroyed like
// a whole one.
struct GlRenderer::Impl {
    bool gles = false;
    // Samples per pixel of the scene target, held by init to what the driver offers; 0 gives
    // single-sampled storage.
    int samples = 0;
    // Side of the square shadow map in texels. init sets it from the options, at least 256, before
    // the texture is made.
    int shadowSize = 2048;

    // Locations of the uniforms that the mesh and water programs have in common, so setLit in draw
    // can light and fog both alike. A uniform that a program does not use gets -1, and GL ignores
    // uploads to -1.
    struct Lit {
        GLint viewProj, lightViewProj, normalOffset, lightDir, lightColor, ambientSky,
            ambientGround, shadowMap, shadowEnabled, shadowStrength, shadowTexel, cameraPos,
            fogColor, fogDensity, fogStart;
        void locate(GLuint p) {
            viewProj = glGetUniformLocation(p, "uViewProj");
            lightViewProj = glGetUniformLocation(p, "uLightViewProj");
            normalOffset = glGetUniformLocation(p, "uNormalOffset");
            lightDir = glGetUniformLocation(p, "uLightDir");
            lightColor = glGetUniformLocation(p, "uLightColor");
            ambientSky = glGetUniformLocation(p, "uAmbientSky");
            ambientGround = glGetUniformLocation(p, "uAmbientGround");
            shadowMap = glGetUniformLocation(p, "uShadowMap");
            shadowEnabled = glGetUniformLocation(p, "uShadowEnabled");
            shadowStrength = glGetUniformLocation(p, "uShadowStrength");
            shadowTexel = glGetUniformLocation(p, "uShadowTexel");
            cameraPos = glGetUniformLocation(p, "uCameraPos");
            fogColor = glGetUniformLocation(p, "uFogColor");
            fogDensity = glGetUniformLocation(p, "uFogDensity");
            fogStart = glGetUniformLocation(p, "uFogStart");
        }
    };

    GLuint meshProg = 0, shadowProg = 0, skyProg = 0, waterProg = 0, billboardProg = 0, uiProg = 0,
           silhouetteProg = 0;
    GLint silViewProj = -1, silCameraPos = -1, silMargin = -1;
    Lit meshU{}, waterU{};
    GLint shadowLightViewProj = -1;
    GLint skyInvViewProj = -1, skyZenith = -1, skyHorizon = -1, skyBelow = -1;
    GLint waterOrigin = -1, waterTime = -1, waterWave = -1, waterExtent = -1, waterDeep = -1,
          waterShallow = -1, waterShore = -1, waterShallowWidth = -1, waterSky = -1;
    GLint bbViewProj = -1, bbCameraPos = -1, bbFogColor = -1, bbFogDensity = -1, bbFogStart = -1;
    GLint uiViewport = -1, uiSprites = -1, uiGlyphs = -1, uiGlyphAtlasSize = -1, uiSdfOnEdge = -1,
          uiSdfPerPixel = -1;

    // Static buffers of one primitive. count is the number of indices, and the vertex array also
    // records the instance attributes, which bindInstances moves before a draw.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::array<GpuMesh, kPrimitiveCount> meshes{};
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    // Bound for the sky's triangle, which has no attributes; a core profile context still demands
    // a vertex array object for drawing.
    GLuint emptyVao = 0;
    GLuint waterVao = 0, waterVbo = 0, waterIbo = 0;
    GLsizei waterCount = 0;
    GLuint bbVao = 0, bbVbo = 0;
    size_t bbCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    // uiCapacity is in bytes, like instanceCapacity and bbCapacity, but uiIndexCapacity counts
    // quads.
    size_t uiCapacity = 0, uiIndexCapacity = 0;

    GLuint shadowFbo = 0, shadowTex = 0;
    // The scene's renderbuffers may be multisampled, so they cannot be read directly; the resolve
    // target below can, and it is the one that receives the interface and serves readPixels.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int targetW = 0, targetH = 0;

    GLuint whiteTex = 0;
    GLuint atlasTex = 0;
    // Where the next glyph goes and the height of the tallest glyph in the current row. One texel
    // is left between neighbours and at the atlas edge, so linear filtering at a glyph's rim does
    // not reach the next glyph.
    int atlasX = 1, atlasY = 1, atlasRow = 0;
    // Set when a new glyph finds no room. From then on glyph() gives null for glyphs not cached,
    // until resetAtlas.
    bool atlasOverflow = false;
    // Keyed by code point alone, since there is one font and one distance field serves all text
    // sizes.
    std::unordered_map<uint32_t, GlyphInfo> glyphs;
    GLuint spriteAtlas = 0;
    static constexpr int kSpriteLevels = 5;  // the atlas's smaller levels: 1/2 to 1/32
    int spriteSide = 0;
    int shelfX = 0, shelfY = 0, shelfRow = 0;  // the free place of the atlas's last shelf
    std::vector<SpriteSlot> spriteSlots;
    std::vector<uint32_t> spriteVersions;  // the version each sprite was last placed with
    // The registry the slots belong to, not owned. sprite() reads images through it, so the
    // registry has to be alive whenever the interface is drawn.
    const SpriteRegistry* spriteSource = nullptr;

    // Per-frame buffers, reused.
    std::vector<float> instances;
    // Per mesh of the frame: seen by the camera, and casting into the shadow map.
    std::vector<bool> seen, casts;
    // Depth along the view direction and index into frame.meshes of the visible transparent
    // meshes.
    std::vector<std::pair<float, uint32_t>> transparent;
    std::vector<BillboardVertex> billboards;
    std::vector<UiVertex> ui;
    std::vector<UiBatch> batches;
    // Working bytes shared by sprite(), for the pixels of a cell, and readPixels, for one row;
    // neither expects the contents to last beyond its own call.
    std::vector<uint8_t> scratch;

    ~Impl() { destroy(); }

    // Runs once, from the destructor. Most names keep their old values, so the object cannot be
    // used again afterwards.
    void destroy() {
        for (GLuint p :
             {meshProg, shadowProg, skyProg, waterProg, billboardProg, uiProg, silhouetteProg})
            if (p) glDeleteProgram(p);
        for (GpuMesh& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        GLuint buffers[] = {instanceVbo, waterVbo, waterIbo, bbVbo, uiVbo, uiIbo};
        glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
        GLuint vaos[] = {emptyVao, waterVao, bbVao, uiVao};
        glDeleteVertexArrays(GLsizei(std::size(vaos)), vaos);
        destroyTargets();
        glDeleteFramebuffers(1, &shadowFbo);
        GLuint textures[] = {shadowTex, whiteTex, atlasTex};
        glDeleteTextures(GLsizei(std::size(textures)), textures);
        glDeleteTextures(1, &spriteAtlas);
        spriteAtlas = 0;
    }

    // Zeroes the names and the size, so it may run before the first createTargets and any number
    // of times after.
    void destroyTargets() {
        GLuint fbos[] = {sceneFbo, resolveFbo};
        glDeleteFramebuffers(2, fbos);
        GLuint rbs[] = {sceneColor, sceneDepth, resolveColor};
        glDeleteRenderbuffers(3, rbs);
        sceneFbo = resolveFbo = sceneColor = sceneDepth = resolveColor = 0;
        targetW = targetH = 0;
    }

    // Replaces the targets that depend on the window size, with each side at least 1. On failure
    // error is set, but the new size has already been recorded, so draw does not ask for the same
    // size again.
    bool createTargets(int w, int h, std::string& error) {
        destroyTargets();
        targetW = std::max(w, 1);
        targetH = std::max(h, 1);
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        // Colour and depth must have the same number of samples, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, targetW, targetH);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        // Depth and stencil: the stencil marks where a silhouette mesh is the nearest surface.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, targetW,
                                         targetH);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "scene framebuffer incomplete";
            return false;
        }
        glGenFramebuffers(1, &resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetW, targetH);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "resolve framebuffer incomplete";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    // Links all programs before checking them, so error gathers the logs of all that fail. Those
    // that did link are deleted with the Impl.
    bool createPrograms(std::string& error) {
        using namespace shaders;
        meshProg = link(gles, {kMeshVertex}, {kLightingCommon, kMeshFragment}, error);
        shadowProg = link(gles, {kShadowVertex}, {kShadowFragment}, error);
        skyProg = link(gles, {kSkyVertex}, {kSkyFragment}, error);
        waterProg = link(gles, {kWaterVertex}, {kLightingCommon, kWaterFragment}, error);
        billboardProg = link(gles, {kBillboardVertex}, {kBillboardFragment}, error);
        uiProg = link(gles, {kUiVertex}, {kUiFragment}, error);
        silhouetteProg = link(gles, {kSilhouetteVertex}, {kSilhouetteFragment}, error);
        if (!meshProg || !shadowProg || !skyProg || !waterProg || !billboardProg || !uiProg ||
            !silhouetteProg)
            return false;
        // Locations are looked up once, as each lookup is a search by name. They belong to the
        // linked program and would have to be fetched again after another link.
        silViewProj = glGetUniformLocation(silhouetteProg, "uViewProj");
        silCameraPos = glGetUniformLocation(silhouetteProg, "uCameraPos");
        silMargin = glGetUniformLocation(silhouetteProg, "uMargin");
        meshU.locate(meshProg);
        waterU.locate(waterProg);
        shadowLightViewProj = glGetUniformLocation(shadowProg, "uLightViewProj");
        skyInvViewProj = glGetUniformLocation(skyProg, "uInvViewProj");
        skyZenith = glGetUniformLocation(skyProg, "uZenith");
        skyHorizon = glGetUniformLocation(skyProg, "uHorizon");
        skyBelow = glGetUniformLocation(skyProg, "uBelow");
        waterOrigin = glGetUniformLocation(waterProg, "uWaterOrigin");
        waterTime = glGetUniformLocation(waterProg, "uTime");
        waterWave = glGetUniformLocation(waterProg, "uWaveHeight");
        waterExtent = glGetUniformLocation(waterProg, "uExtent");
        waterDeep = glGetUniformLocation(waterProg, "uDeep");
        waterShallow = glGetUniformLocation(waterProg, "uShallow");
        waterShore = glGetUniformLocation(waterProg, "uShoreRadius");
        waterShallowWidth = glGetUniformLocation(waterProg, "uShallowWidth");
        waterSky = glGetUniformLocation(waterProg, "uSkyColor");
        bbViewProj = glGetUniformLocation(billboardProg, "uViewProj");
        bbCameraPos = glGetUniformLocation(billboardProg, "uCameraPos");
        bbFogColor = glGetUniformLocation(billboardProg, "uFogColor");
        bbFogDensity = glGetUniformLocation(billboardProg, "uFogDensity");
        bbFogStart = glGetUniformLocation(billboardProg, "uFogStart");
        uiViewport = glGetUniformLocation(uiProg, "uViewport");
        uiSprites = glGetUniformLocation(uiProg, "uSprites");
        uiGlyphs = glGetUniformLocation(uiProg, "uGlyphs");
        uiGlyphAtlasSize = glGetUniformLocation(uiProg, "uGlyphAtlasSize");
        uiSdfOnEdge = glGetUniformLocation(uiProg, "uSdfOnEdge");
        uiSdfPerPixel = glGetUniformLocation(uiProg, "uSdfPerPixel");
        return true;
    }

    // Uploads the primitives and the water grid once. The billboard and interface vertex arrays
    // get only their attribute layout here; their buffers receive storage from the first frame
    // that needs it.
    void createMeshes() {
        glGenBuffers(1, &instanceVbo);
        for (int i = 0; i < kPrimitiveCount; ++i) {
            // The array index is the value of the Primitive, which is how draw finds the mesh for
            // a MeshDraw.
            const MeshData data = buildPrimitiveMesh(Primitive(i));
            GpuMesh& m = meshes[size_t(i)];
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &m.vbo);
            glGenBuffers(1, &m.ibo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            // The second attribute starts right behind the first Vec3 of MeshVertex, so the order
            // of its members matters.
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(sizeof(Vec3)));
            // The element buffer binding is part of the vertex array, so it has to be made while
            // m.vao is bound; drawing then needs the vertex array alone.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         GLsizeiptr(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                         GL_STATIC_DRAW);
            m.count = GLsizei(data.indices.size());
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // Six vec4 of instance data. Enabling them and the divisor of 1, one step per
            // instance, are settled here; the pointers depend on where a group starts in the
            // buffer and come from bindInstances.
            for (GLuint a = 2; a <= 7; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
        glGenVertexArrays(1, &emptyVao);

        // Water grid, denser near the shore centre.
        std::vector<float> grid;
        std::vector<uint16_t> idx;
        const int n = kWaterGrid;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                // Maps -1 to 1 onto itself with the ends fixed and inner points pulled towards 0:
                // 0.5 becomes about 0.31. With 128 cells the first step out of the centre is about
                // 0.00085 and the last one about 0.026.
                auto warp = [](float t) {
                    const float s = t < 0 ? -1.0f : 1.0f;
                    return s * std::pow(std::abs(t), 1.7f);
                };
                grid.push_back(warp(float(x) / float(n) * 2.0f - 1.0f));
                grid.push_back(warp(float(z) / float(n) * 2.0f - 1.0f));
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // i0 and i1 are neighbours in one row, i2 and i3 the vertices beside them in the
                // next. A row holds 129 vertices, so the first cell has 0, 1, 129 and 130 and
                // gives the triangles 0, 1, 130 and 0, 130, 129.
                const auto i0 = uint16_t(z * (n + 1) + x), i1 = uint16_t(i0 + 1),
                           i2 = uint16_t(i0 + n + 1), i3 = uint16_t(i2 + 1);
                idx.insert(idx.end(), {i0, i1, i3, i0, i3, i2});
            }
        glGenVertexArrays(1, &waterVao);
        glGenBuffers(1, &waterVbo);
        glGenBuffers(1, &waterIbo);
        glBindVertexArray(waterVao);
        glBindBuffer(GL_ARRAY_BUFFER, waterVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.size() * sizeof(float)), grid.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
                     GL_STATIC_DRAW);
        waterCount = GLsizei(idx.size());

        glGenVertexArrays(1, &bbVao);
        glGenBuffers(1, &bbVbo);
        glBindVertexArray(bbVao);
        glBindBuffer(GL_ARRAY_BUFFER, bbVbo);
        const auto stride = GLsizei(sizeof(BillboardVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BillboardVertex, r)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BillboardVertex, u)));

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glGenBuffers(1, &uiIbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        // Recorded in uiVao while the buffer is still empty. The vertex array refers to the buffer
        // by name, so drawInterface can give it storage later, or larger storage, without setting
        // up the array again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        const auto us = GLsizei(sizeof(UiVertex));
        // offsets and sizes run in parallel, one entry for each of attributes 0 to 7. The u, v
        // pair, for instance, is attribute 1 with two floats.
        const size_t offsets[] = {offsetof(UiVertex, x),     offsetof(UiVertex, u),
                                  offsetof(UiVertex, lx),    offsetof(UiVertex, fx),
                                  offsetof(UiVertex, color), offsetof(UiVertex, outline),
                                  offsetof(UiVertex, shape), offsetof(UiVertex, mode)};
        const GLint sizes[] = {2, 2, 2, 2, 4, 4, 4, 4};
        for (GLuint a = 0; a < 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, us,
                                  reinterpret_cast<void*>(offsets[a]));
        }
        // Unbound, so that a later element buffer binding does not land in uiVao.
        glBindVertexArray(0);
    }

    void createTextures() {
        // Shadow map.
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup returns the outcome of the depth test instead of the depth,
        // and linear filtering can blend the outcomes of neighbouring texels into a softer edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // This framebuffer has depth only. Desktop GL can call it incomplete while a draw or read
        // buffer names a missing colour attachment. glDrawBuffers is used with a list of one
        // because GLES has no glDrawBuffer.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // Stands in for the sprite atlas until the first sprite creates that, so the interface
        // shader has a complete texture to sample.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // The default minifying filter wants mipmaps; without a plain filter a texture of one
        // level would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenTextures(1, &atlasTex);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        // The gaps between glyphs get no upload of their own, so they need a defined start. In the
        // field 0 means 160 / 20 = 8 pixels outside an outline.
        std::vector<uint8_t> zero(size_t(kAtlasSize) * kAtlasSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Glyph atlas ---------------------------------------------------------------------------

    void resetAtlas() {
        // The texture is left as it is and later uploads write over it. Coordinates handed out
        // before are void once that happens, so the quads built with them have to be built again
        // first, as drawInterface does.
        glyphs.clear();
        atlasX = atlasY = 1;
        atlasRow = 0;
        atlasOverflow = false;
    }

    // Returns the cached glyph, or makes its distance field and uploads it on first use. Null
    // means the atlas is full; glyphs already cached are still served then. The pointer holds
    // until resetAtlas, because an unordered_map does not move its elements when it grows.
    const GlyphInfo* glyph(const Font& font, uint32_t cp) {
        if (auto it = glyphs.find(cp); it != glyphs.end()) return &it->second;
        if (atlasOverflow) return nullptr;
        const SdfGlyph g = font.makeSdf(cp);
        GlyphInfo info;
        if (g.width > 0 && g.height > 0) {
            // A glyph needs its width and one gap texel: at atlasX 2000 a glyph 50 wide would
            // reach 2051, beyond 2048, so it starts a new row below the tallest glyph of this one.
            if (atlasX + g.width + 1 > kAtlasSize) {
                atlasX = 1;
                atlasY += atlasRow + 1;
                atlasRow = 0;
            }
            // Checked after the row change, since that is what moves atlasY. No entry is stored
            // for the glyph, so it is tried again after a reset.
            if (atlasY + g.height + 1 > kAtlasSize) {
                atlasOverflow = true;
                return nullptr;
            }
            // This changes a texture binding in the middle of building the interface.
            // drawInterface binds its textures only after the building is done, and that order has
            // to stay.
            glBindTexture(GL_TEXTURE_2D, atlasTex);
            // Rows of one-byte texels are packed tightly; GL's default alignment of 4 would skew a
            // glyph whose width is not a multiple of 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, atlasX, atlasY, g.width, g.height, GL_RED,
                            GL_UNSIGNED_BYTE, g.pixels.data());
            const float inv = 1.0f / float(kAtlasSize);
            info.u0 = float(atlasX) * inv;
            info.v0 = float(atlasY) * inv;
            info.u1 = float(atlasX + g.width) * inv;
            info.v1 = float(atlasY + g.height) * inv;
            info.w = float(g.width);
            info.h = float(g.height);
            info.xOffset = g.xOffset;
            info.yOffset = g.yOffset;
            info.blank = false;
            atlasX += g.width + 1;
            atlasRow = std::max(atlasRow, g.height);
        }
        return &glyphs.emplace(cp, info).first->second;
    }

    // Sprites -------------------------------------------------------------------------------

    /// The sprite atlas follows the registry: a sprite is placed (and painted, for one whose
    /// image is painted on demand) the first time it is drawn, and again after the registry
    /// replaced its image. A new registry starts the atlas afresh.
    void syncSprites(const SpriteRegistry& reg) {
        // Registries are told apart by address. The texture itself is kept, and sprites of the new
        // registry are written over the old ones.
        if (spriteSource != &reg) {
            spriteSource = &reg;
            spriteSlots.clear();
            spriteVersions.clear();
            shelfX = shelfY = shelfRow = 0;
        }
        // Sprite ids index these vectors, so they grow with the registry. A new entry has version
        // 0, which sprite() takes as not tried yet.
        if (spriteSlots.size() < reg.size()) {
            spriteSlots.resize(reg.size(), SpriteSlot{});
            spriteVersions.resize(reg.size(), 0);
        }
        // A replaced image is not written over the old one: without its mark the sprite takes a
        // new cell when it is next drawn, and the old cell stays occupied until the atlas starts
        // afresh.
        for (size_t i = 0; i < reg.size(); ++i)
            if (spriteSlots[i].packed && spriteVersions[i] != reg.version(SpriteId(i)))
                spriteSlots[i].packed = false;
    }

    /// The sprite's place in the atlas, placing it first if it has none; null for an unknown
    /// id, an empty image or one that does not fit.
    const SpriteSlot* sprite(SpriteId id) {
        // syncSprites has to run first in a frame, as it sizes the slots and sets the registry.
        if (id >= spriteSlots.size() || !spriteSource) return nullptr;
        if (spriteSlots[id].packed) return &spriteSlots[id];
        // The version is noted before the attempt, so a sprite that failed is neither tried nor
        // warned about again until its version changes. Version 0 is excluded because it is also
        // the mark of a slot not tried yet.
        if (spriteVersions[id] == spriteSource->version(id) && spriteVersions[id] != 0)
            return nullptr;  // already found empty or too big
        spriteVersions[id] = spriteSource->version(id);
        const SpriteImage& img = *spriteSource->image(id);
        if (img.empty()) return nullptr;
        // Made by the first sprite that has an image, so a game without sprites spends no memory
        // on the atlas.
        if (!spriteAtlas) {
            GLint maxSize = 2048;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
            spriteSide = std::min(2048, int(maxSize));
            glGenTextures(1, &spriteAtlas);
            glBindTexture(GL_TEXTURE_2D, spriteAtlas);
            // Storage for levels 0 to 5, which for a side of 2048 means 2048 down to 64 texels.
            // GL_TEXTURE_MAX_LEVEL has to agree with the last level, or the mipmap filter would
            // find the texture incomplete.
            for (int level = 0; level <= kSpriteLevels; ++level)
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, spriteSide >> level,
                             spriteSide >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kSpriteLevels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Shelf packing in the order sprites are first drawn, in cells on a grid of 2^levels
        // pixels, so that each of the smaller levels of a cell holds that sprite alone.
        constexpr int kPad = 4, kCell = 1 << kSpriteLevels;
        // Rounds up to a multiple of 32: 33 becomes 64 and 64 stays. The mask works because kCell
        // is a power of two.
        const auto step = [](int v) { return (v + kCell - 1) & ~(kCell - 1); };
        // The padding lies on both sides: an image of 50 x 20 becomes 58 x 28 and takes a cell of
        // 64 x 32.
        const int bw = img.width + 2 * kPad, bh = img.height + 2 * kPad;
        const int cw = step(bw), ch = step(bh);
        // The shelf is full, so a new one begins below its tallest cell. Only the last shelf is
        // filled; room left on earlier ones is not used again.
        if (shelfX + cw > spriteSide) {
            shelfX = 0;
            shelfY += shelfRow;
            shelfRow = 0;
        }
        // The width is tested as well, because a cell wider than the atlas does not fit even on an
        // empty shelf. Nothing is claimed on this path, so smaller sprites can still be placed
        // later.
        if (cw > spriteSide || shelfY + ch > spriteSide) {
            engine::log::warning("renderer: sprite '" + spriteSource->name(id) +
                                 "' does not fit in the sprite atlas");
            return nullptr;
        }
        // px, py is where the image itself begins. The slot's coordinates leave the padding out.
        const int cx = shelfX, cy = shelfY, px = cx + kPad, py = cy + kPad;
        shelfX += cw;
        shelfRow = std::max(shelfRow, ch);
        // The cell: premultiplied alpha, the edges extruded into the padding, clear around.
        scratch.assign(size_t(cw) * size_t(ch) * 4, 0);
        // Coordinates beyond the image are clamped to its edge, which fills the padding with
        // copies of the border pixels. Otherwise filtering, above all on the smaller levels, would
        // mix clear texels into the sprite's rim.
        for (int y = -kPad; y < img.height + kPad; ++y)
            for (int x = -kPad; x < img.width + kPad; ++x) {
                const uint8_t* src =
                    img.at(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
                uint8_t* dst = &scratch[(size_t(y + kPad) * size_t(cw) + size_t(x + kPad)) * 4];
                const unsigned a = src[3];
                // Adding 127 rounds the division: 200 at alpha 128 gives (25600 + 127) / 255 =
                // 100. The interface's blending counts on colours already multiplied by alpha.
                for (int k = 0; k < 3; ++k) dst[k] = uint8_t((unsigned(src[k]) * a + 127) / 255);
                dst[3] = uint8_t(a);
            }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, spriteAtlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Each smaller level of the cell is the average of four texels of the one above (what
        // the driver's mipmaps would hold), made here so only this cell is uploaded.
        int w = cw, h = ch;
        // The cell's corner is a multiple of 32 and so are its sides, so both halve without
        // remainder down to level 5, where a cell of 32 x 32 is a single texel.
        for (int level = 0;; ++level) {
            glTexSubImage2D(GL_TEXTURE_2D, level, cx >> level, cy >> level, w, h, GL_RGBA,
                            GL_UNSIGNED_BYTE, scratch.data());
            if (level == kSpriteLevels) break;
            const int hw = w / 2, hh = h / 2;
            for (int y = 0; y < hh; ++y)
                for (int x = 0; x < hw; ++x)
                    for (int k = 0; k < 4; ++k) {
                        const auto at = [&](int sx, int sy) {
                            return unsigned(
                                scratch[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(k)]);
                        };
                        const unsigned sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                             at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                        // The smaller level is written over the larger one in the same buffer.
                        // That works because the target index, counted in rows of half the width,
                        // does not run ahead of the source texels still to be read. Adding 2
                        // rounds the average.
                        scratch[(size_t(y) * size_t(hw) + size_t(x)) * 4 + size_t(k)] =
                            uint8_t((sum + 2) / 4);
                    }
            w = hw;
            h = hh;
        }
        const float inv = 1.0f / float(spriteSide);
        spriteSlots[id] = {true, float(px) * inv, float(py) * inv, float(px + img.width) * inv,
                           float(py + img.height) * inv};
        return &spriteSlots[id];
    }
};

// -----------------------------------------------------------------------------------------------

GlRenderer::GlRenderer(RendererOptions options) : options_(std::move(options)) {}

// Defined in this file because destroying impl_ needs the complete Impl type.
GlRenderer::~GlRenderer() = default;

// Layout gets the font's real advances once the font is loaded and the approximate measurer before
// that or without a font. The answer can therefore change with init, and a reference taken earlier
// may be the approximate one.
const TextMeasurer& GlRenderer::textMeasurer() const {
    return font_.loaded() ? static_cast<const TextMeasurer&>(fontMeasurer_) : approxMeasurer_;
}

// Builds all GL state. A failure in programs, targets or GL itself drops impl_ and returns false
// with the reason in error_; a font that does not load costs only the text and is not a failure.
bool GlRenderer::init(int width, int height) {
    error_.clear();
    impl_ = std::make_unique<Impl>();
    // The options go into impl_ before anything is created: gles picks the shader header,
    // shadowSize the shadow texture and samples the targets.
    impl_->gles = options_.gles;
    impl_->shadowSize = std::max(256, options_.shadowMapSize);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    impl_->samples = std::clamp(options_.msaaSamples, 0, int(maxSamples));
    if (!impl_->createPrograms(error_)) {
        impl_.reset();
        return false;
    }
    impl_->createMeshes();
    impl_->createTextures();
    if (!font_.load(options_.fontPath))
        engine::log::warning("renderer: cannot load font " + options_.fontPath +
                             "; interface text is not drawn");
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (!impl_->createTargets(width_, height_, error_)) {
        impl_.reset();
        return false;
    }
    // The creation calls above mostly go unchecked, so their errors surface here. An error still
    // pending from before init is counted as well.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error_ = "GL error " + std::to_string(e) + " during renderer setup";
        impl_.reset();
        return false;
    }
    return true;
}

// A side of 0, as from a minimised window, is raised to 1 so the targets remain valid. Before init
// only the size is recorded.
void GlRenderer::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (impl_ && !impl_->createTargets(width_, height_, error_))
        engine::log::error("renderer: " + error_);
}

// Gives the last drawn frame, interface included, as RGBA rows with the top row first. It reads
// the resolve target and not the window, whose contents are undefined after a buffer swap. Without
// an Impl the pixels are all zero.
void GlRenderer::readPixels(std::vector<uint8_t>& rgba) const {
    rgba.assign(size_t(width_) * size_t(height_) * 4, 0);
    if (!impl_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows go bottom to top.
    const size_t row = size_t(width_) * 4;
    std::vector<uint8_t>& tmp = impl_->scratch;
    tmp.resize(row);
    // Swaps rows from both ends towards the middle: with 5 rows, 0 goes with 4 and 1 with 3, and
    // row 2 is already in place.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(height_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

namespace {

// Packs a mesh into the layout of kInstanceFloats. The last float adds 1 for unlit and 2 for
// receiving shadows, so a lit mesh that receives them has 2 and an unlit one that does 3.
void writeInstance(float* out, const MeshDraw& d) {
    std::memcpy(out, d.model.data(), 16 * sizeof(float));
    const Color& c = d.material.color;
    const Color& e = d.material.emissive;
    out[16] = c.r, out[17] = c.g, out[18] = c.b, out[19] = c.a;
    out[20] = e.r, out[21] = e.g, out[22] = e.b;
    out[23] = float((d.material.unlit ? 1 : 0) + (d.receivesShadow ? 2 : 0));
}

// The margin below 1 keeps a tiny rounding error in alpha from sending a solid mesh to the blended
// pass. Counting and filling in draw both go by this test, so they sort meshes alike.
bool isOpaque(const MeshDraw& d) {
    return d.material.color.a >= 0.999f;
}

// Makes the bound vertex array read its instances from number first on, so groups can share one
// buffer: first = 10 starts at byte 960. GL 3.3 and GLES 3.0 draw calls take no base instance,
// hence the new pointers before each draw. The vertex array must be bound beforehand.
void bindInstances(GLuint vbo, size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t stride = kInstanceFloats * sizeof(float);
    const size_t base = first * stride;
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<void*>(base + i * 16));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          reinterpret_cast<void*>(base + 64));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          reinterpret_cast<void*>(base + 80));
}

/// Quad corners in element-local space with matching texture coordinates.
struct QuadSpec {
    float x0, y0, x1, y1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Vec2 offset;  // local-space shift (drop shadows)
};

}  // namespace

// vertices is the vertex or index count of one instance, three to a triangle. last_.instances is
// left to the callers: the shadow and silhouette passes do not add to it, so a visible mesh counts
// once.
void GlRenderer::countDraw(int64_t vertices, int64_t instances) {
    ++last_.drawCalls;
    last_.triangles += vertices / 3 * instances;
}

// Renders a frame and presents it. The passes share GL state and each sets only part of it, so
// whoever moves or adds one has to check depth test, depth mask, culling and blending for those
// that follow.
void GlRenderer::draw(const RenderFrame& frame, const SpriteRegistry& sprites) {
    if (!impl_) return;
    Impl& g = *impl_;
    last_ = {};
    if (g.targetW != width_ || g.targetH != height_) g.createTargets(width_, height_, error_);

    const Mat4 viewProj = frame.camera.projection * frame.camera.view;
    const Vec3 camPos = frame.camera.position;
    const LightSettings& light = frame.light;
    const Vec3 toLight = towardLight(light);

    // ---- the light's box for the shadow map
    const ShadowSettings& sh = frame.shadow;
    // A radius of 0 would give a box without extent, so it counts as shadows off. No mesh casts
    // then, and lightViewProj keeps its default value.
    const bool shadows = sh.enabled && sh.radius > 0.0f;
    Mat4 lightViewProj;
    float texelWorld = 0.0f;
    if (shadows) {
        const float r = sh.radius;
        const Mat4 lv = shadowView(sh, toLight);
        Mat4 lp = shadowProjection(sh);
        // Snap to whole texels so shadows do not shimmer as the focus moves.
        const Mat4 m = lp * lv;
        // m.m[3] is where the world's origin lands in the map, from -1 to 1; half the map size
        // turns that into texels. With 2048 texels 0.25012 becomes 256.123, and the projection is
        // shifted by -0.123 / 1024 so that the origin lands on 256.
        const float half = float(g.shadowSize) * 0.5f;
        const float ox = m.m[3][0] * half, oy = m.m[3][1] * half;
        lp.m[3][0] += (std::round(ox) - ox) / half;
        lp.m[3][1] += (std::round(oy) - oy) / half;
        lightViewProj = lp * lv;
        // World size of a shadow texel: a radius of 20 on a map of 2048 gives 40 / 2048, about
        // 0.02. setLit turns it into the normal offset, so that follows the map's resolution.
        texelWorld = 2.0f * r / float(g.shadowSize);
    }

    // ---- culling: what the camera cannot see is not drawn, and a caster outside the light's
    // box casts no shadow that lands in the shadow map.
    const engine::render::Frustum view = engine::render::Frustum::fromMatrix(viewProj);
    const engine::render::Frustum lightBox = engine::render::Frustum::fromMatrix(lightViewProj);
    g.seen.resize(frame.meshes.size());
    g.casts.resize(frame.meshes.size());
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        const engine::render::BoundingSphere b = engine::render::boundsOf(d);
        g.seen[i] = view.intersects(b);
        // Independent of seen: a mesh outside the camera's view can still throw its shadow into
        // it, so it gets a caster instance without being drawn itself.
        g.casts[i] = shadows && d.castsShadow && lightBox.intersects(b);
        if (!g.seen[i]) ++last_.culled;
    }

    // ---- instance data: opaque by primitive, opaque silhouette meshes by primitive, transparent
    // back to front, shadow casters, then the silhouette meshes again in their tint.
    std::array<uint32_t, kPrimitiveCount> opaqueCount{}, casterCount{}, markedCount{};
    // Instances are counted per group and primitive, the counts are summed into starting places,
    // and a second walk writes each instance to its place. With 3 opaque meshes of primitive 0 and
    // 2 of primitive 1, opaqueFirst begins 0, 3, 5. One upload then serves all mesh passes, and
    // both walks must classify alike or a group would run into the next.
    std::array<size_t, kPrimitiveCount> opaqueFirst{}, casterFirst{}, markedFirst{}, tintFirst{};
    // A transparent mesh with the silhouette flag is handled as a plain transparent one, since
    // that pass writes no depth and could not mark the nearest surface.
    auto marked = [](const MeshDraw& d) { return d.silhouette && isOpaque(d); };
    g.transparent.clear();
    // The camera looks down its negative z axis, so the third row of the view matrix points
    // backwards in world space and is negated.
    const Vec3 viewForward{-frame.camera.view.at(2, 0), -frame.camera.view.at(2, 1),
                           -frame.camera.view.at(2, 2)};
    for (uint32_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        const auto p = size_t(d.primitive);
        // A value out of range has no mesh and no counter. The filling loop leaves out the same
        // ones.
        if (p >= size_t(kPrimitiveCount)) continue;
        // An unseen mesh joins no visible group but still reaches the caster count below.
        if (!g.seen[i]) {
        } else if (marked(d)) {
            ++markedCount[p];
        } else if (isOpaque(d)) {
            ++opaqueCount[p];
        } else {
            const Vec3 pos{d.model.m[3][0], d.model.m[3][1], d.model.m[3][2]};
            // The sort key is the depth of the mesh's origin along the view direction, so large or
            // interpenetrating meshes are ordered by that one point.
            g.transparent.emplace_back(engine::dot(pos - camPos, viewForward), i);
        }
        if (g.casts[i]) ++casterCount[p];
    }
    std::sort(g.transparent.begin(), g.transparent.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t total = 0;
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        opaqueFirst[p] = total;
        total += opaqueCount[p];
    }
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        markedFirst[p] = total;
        total += markedCount[p];
    }
    // Transparent instances form one block in sorted order, not grouped by primitive.
    const size_t transparentFirst = total;
    total += g.transparent.size();
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        casterFirst[p] = total;
        total += casterCount[p];
    }
    // Silhouette meshes get a second set of instances, because their tint takes the place of the
    // material colour.
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        tintFirst[p] = total;
        total += markedCount[p];
    }
    g.instances.resize(total * kInstanceFloats);
    {
        // Write positions, one per group and primitive. They are copies because the draw calls
        // below still need the starts.
        std::array<size_t, kPrimitiveCount> o = opaqueFirst, c = casterFirst, m = markedFirst,
                                            t = tintFirst;
        for (size_t i = 0; i < frame.meshes.size(); ++i) {
            const MeshDraw& d = frame.meshes[i];
            const auto p = size_t(d.primitive);
            if (p >= size_t(kPrimitiveCount)) continue;
            if (!g.seen[i]) {
            } else if (marked(d)) {
                writeInstance(&g.instances[m[p]++ * kInstanceFloats], d);
                float* tint = &g.instances[t[p]++ * kInstanceFloats];
                writeInstance(tint, d);
                const Color& k = d.silhouetteColor;
                // Replaces the colour that writeInstance has just stored, so it has to come after
                // it; matrix, emissive and flags stay the mesh's own.
                tint[16] = k.r, tint[17] = k.g, tint[18] = k.b, tint[19] = engine::clamp01(k.a);
            } else if (isOpaque(d)) {
                writeInstance(&g.instances[o[p]++ * kInstanceFloats], d);
            }
            if (g.casts[i]) writeInstance(&g.instances[c[p]++ * kInstanceFloats], d);
        }
        for (size_t k = 0; k < g.transparent.size(); ++k)
            writeInstance(&g.instances[(transparentFirst + k) * kInstanceFloats],
                          frame.meshes[g.transparent[k].second]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    const size_t bytes = g.instances.size() * sizeof(float);
    // Storage at least doubles when it grows, so a slowly rising number of meshes does not
    // reallocate each frame: 101 instances after room for 100 take 19200 bytes, not 9696. It does
    // not shrink.
    if (bytes > g.instanceCapacity) {
        g.instanceCapacity = std::max(bytes, g.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instanceCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), g.instances.data());

    // ---- shadow map
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, g.shadowSize, g.shadowSize);
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the depth mask and the scissor test, so both are set before it; otherwise
        // old depths could remain.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        // Without culling both sides of a mesh cast, whichever of them faces the light.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Moves casters away from the light by 1.5 times their depth slope plus 3 of the smallest
        // depth steps, so that surfaces do not shadow themselves through the map's limited
        // precision.
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(g.shadowProg);
        setMat(g.shadowLightViewProj, lightViewProj);
        for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
            if (!casterCount[p]) continue;
            glBindVertexArray(g.meshes[p].vao);
            bindInstances(g.instanceVbo, casterFirst[p]);
            glDrawElementsInstanced(GL_TRIANGLES, g.meshes[p].count, GL_UNSIGNED_SHORT, nullptr,
                                    GLsizei(casterCount[p]));
            countDraw(g.meshes[p].count, int64_t(casterCount[p]));
        }
        // Left on, the offset would push the scene's own triangles back as well.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // ---- scene
    glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    // The colour, depth and stencil masks also limit glClear, so all three are opened before the
    // clear below.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Sky gradient behind everything.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.skyProg);
    setMat(g.skyInvViewProj, viewProj.inverse());
    setColor(g.skyZenith, frame.sky.zenith);
    setColor(g.skyHorizon, frame.sky.horizon);
    setColor(g.skyBelow, frame.sky.fogColor);
    glBindVertexArray(g.emptyVao);
    // With the depth test off GL writes no depth either, so whatever is drawn later covers the
    // sky. The vertex array is empty, so the vertex shader has to make the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    countDraw(3);

    // Sets the camera, light, shadow and fog uniforms of the program in use, so glUseProgram must
    // come first and u must belong to that program.
    auto setLit = [&](const Impl::Lit& u) {
        setMat(u.viewProj, viewProj);
        setMat(u.lightViewProj, lightViewProj);
        glUniform1f(u.normalOffset, texelWorld * 1.5f);
        setVec3(u.lightDir, toLight);
        setColor(u.lightColor, light.color, light.intensity * kSunScale);
        setColor(u.ambientSky, light.ambient);
        setColor(u.ambientGround, light.groundAmbient);
        // Unit 0, where the shadow map is bound just below.
        glUniform1i(u.shadowMap, 0);
        glUniform1f(u.shadowEnabled, shadows ? 1.0f : 0.0f);
        glUniform1f(u.shadowStrength, engine::clamp01(sh.strength));
        glUniform2f(u.shadowTexel, 1.0f / float(g.shadowSize), 1.0f / float(g.shadowSize));
        setVec3(u.cameraPos, camPos);
        setColor(u.fogColor, frame.sky.fogColor);
        glUniform1f(u.fogDensity, frame.sky.fogDensity);
        glUniform1f(u.fogStart, frame.sky.fogStart);
    };
    glActiveTexture(GL_TEXTURE0);
    // Bound with shadows off too, when uShadowEnabled is 0, and needed up to the transparent
    // meshes, the last pass that is lit.
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(g.meshProg);
    setLit(g.meshU);
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        if (!opaqueCount[p]) continue;
        glBindVertexArray(g.meshes[p].vao);
        bindInstances(g.instanceVbo, opaqueFirst[p]);
        glDrawElementsInstanced(GL_TRIANGLES, g.meshes[p].count, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(opaqueCount[p]));
        countDraw(g.meshes[p].count, int64_t(opaqueCount[p]));
        last_.instances += opaqueCount[p];
    }
    // Silhouette meshes after every other opaque one: the stencil keeps 1 wherever one of them
    // ends up the nearest surface.
    bool anyMarked = false;
    for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
        if (!markedCount[p]) continue;
        if (!anyMarked) {
            anyMarked = true;
            glEnable(GL_STENCIL_TEST);
            // A fragment that passes the depth test writes 1 and one that fails keeps the old
            // value. The other opaque meshes are already in the depth buffer, so a part hidden
            // behind them keeps its 0.
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        }
        glBindVertexArray(g.meshes[p].vao);
        bindInstances(g.instanceVbo, markedFirst[p]);
        glDrawElementsInstanced(GL_TRIANGLES, g.meshes[p].count, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(markedCount[p]));
        countDraw(g.meshes[p].count, int64_t(markedCount[p]));
        last_.instances += markedCount[p];
    }
    // Off before the water, which therefore leaves the marks alone: a silhouette mesh that water
    // covers still has its 1 and gets no tint there.
    if (anyMarked) glDisable(GL_STENCIL_TEST);

    const WaterSettings& w = frame.water;
    // Water is drawn without blending and writes depth. It comes before the transparent meshes so
    // that they can blend over it.
    if (w.enabled) {
        // The surface is a single layer, so it is drawn whichever side faces the camera.
        glDisable(GL_CULL_FACE);
        glUseProgram(g.waterProg);
        setLit(g.waterU);
        glUniform3f(g.waterOrigin, w.shoreCentre.x, w.height, w.shoreCentre.z);
        glUniform1f(g.waterTime, w.time);
        glUniform1f(g.waterWave, w.waveHeight);
        glUniform1f(g.waterExtent, w.extent);
        setColor(g.waterDeep, w.deep);
        setColor(g.waterShallow, w.shallow);
        glUniform1f(g.waterShore, w.shoreRadius);
        // The floor keeps a width of 0 from reaching the shader.
        glUniform1f(g.waterShallowWidth, std::max(w.shallowWidth, 0.01f));
        setColor(g.waterSky, frame.sky.horizon);
        glBindVertexArray(g.waterVao);
        glDrawElements(GL_TRIANGLES, g.waterCount, GL_UNSIGNED_SHORT, nullptr);
        countDraw(g.waterCount);
        glEnable(GL_CULL_FACE);
    }

    if (!g.transparent.empty()) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that the target's alpha stays covered: 0.5 over 1 gives
        // 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent meshes are hidden by solid ones but write no depth, so they do not cut out
        // one another.
        glDepthMask(GL_FALSE);
        // Uniforms belong to their program, so the values setLit gave it for the opaque pass still
        // hold.
        glUseProgram(g.meshProg);
        size_t k = 0;
        while (k < g.transparent.size()) {
            const Primitive p = frame.meshes[g.transparent[k].second].primitive;
            // Neighbours in depth order with the same primitive share a draw. The primitives 0, 0,
            // 1, 0 take three draws; pulling the last 0 forward would break the order from back to
            // front.
            size_t end = k + 1;
            while (end < g.transparent.size() &&
                   frame.meshes[g.transparent[end].second].primitive == p)
                ++end;
            glBindVertexArray(g.meshes[size_t(p)].vao);
            bindInstances(g.instanceVbo, transparentFirst + k);
            glDrawElementsInstanced(GL_TRIANGLES, g.meshes[size_t(p)].count, GL_UNSIGNED_SHORT,
                                    nullptr, GLsizei(end - k));
            countDraw(g.meshes[size_t(p)].count, int64_t(end - k));
            last_.instances += int64_t(end - k);
            k = end;
        }
        glDepthMask(GL_TRUE);
    }

    // ---- silhouettes: the hidden parts of silhouette meshes, where the stencil is still 0 (no
    // silhouette mesh is the nearest there) and the depth test finds an occluder in front. Each
    // pixel is tinted once (the stencil steps to 1).
    if (anyMarked) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        // The test is reversed: a fragment passes where something nearer has written depth.
        // Transparent meshes write none, so they do not bring out a silhouette.
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        glUseProgram(g.silhouetteProg);
        setMat(g.silViewProj, viewProj);
        setVec3(g.silCameraPos, camPos);
        glUniform1f(g.silMargin, kSilhouetteMargin);
        for (size_t p = 0; p < size_t(kPrimitiveCount); ++p) {
            if (!markedCount[p]) continue;
            glBindVertexArray(g.meshes[p].vao);
            bindInstances(g.instanceVbo, tintFirst[p]);
            glDrawElementsInstanced(GL_TRIANGLES, g.meshes[p].count, GL_UNSIGNED_SHORT, nullptr,
                                    GLsizei(markedCount[p]));
            countDraw(g.meshes[p].count, int64_t(markedCount[p]));
        }
        // The lines and particles below do not set the depth function and count on GL_LESS.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_STENCIL_TEST);
    }

    // ---- lines and particles
    g.billboards.clear();
    // Lines and particles are drawn without indices, so a quad takes six vertices, with two of its
    // corners repeated.
    auto vert = [&](Vec3 p, const Color& c, float u, float v, float shape) {
        g.billboards.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v, shape});
    };
    for (const LineDraw& l : frame.lines) {
        const Vec3 dir = l.b - l.a;
        const float len = dir.length();
        // A line of almost no length has no direction to derive its width from.
        if (len <= 1e-6f) continue;
        // Perpendicular to both the line and the direction to the camera, so the ribbon turns its
        // flat side to the viewer. Seen end on, the two directions coincide and the product
        // vanishes, and the up vector takes over.
        Vec3 side = engine::cross(dir, camPos - (l.a + l.b) * 0.5f);
        if (side.lengthSquared() < 1e-12f) side = engine::cross(dir, Vec3::up());
        side = side.normalized() * (l.width * 0.5f);
        // u counts world units, so dashes keep their length on any line: one of length 3 with an
        // offset of 0.5 runs from 0.5 to 3.5.
        const float u0 = l.dashOffset, u1 = l.dashOffset + len;
        vert(l.a - side, l.color, u0, l.dashLength, 2);
        vert(l.a + side, l.color, u0, l.dashLength, 2);
        vert(l.b + side, l.color, u1, l.dashLength, 2);
        vert(l.a - side, l.color, u0, l.dashLength, 2);
        vert(l.b + side, l.color, u1, l.dashLength, 2);
        vert(l.b - side, l.color, u1, l.dashLength, 2);
    }
    if (!frame.particles.empty()) {
        // The first two rows of the view matrix are the camera's right and up axes in world space,
        // so quads spanned by them are parallel to the screen.
        const Vec3 right{frame.camera.view.at(0, 0), frame.camera.view.at(0, 1),
                         frame.camera.view.at(0, 2)};
        const Vec3 up{frame.camera.view.at(1, 0), frame.camera.view.at(1, 1),
                      frame.camera.view.at(1, 2)};
        for (const Particle& pt : frame.particles) {
            const float a = pt.rotation * engine::kDegToRad, cs = std::cos(a), sn = std::sin(a);
            const float h = pt.size * 0.5f;
            // The half-size axes turned by the particle's rotation: at 0 degrees r is right * h,
            // at 90 degrees r is up * h and u is -right * h.
            const Vec3 r = (right * cs + up * sn) * h, u = (up * cs - right * sn) * h;
            const float shape = pt.shape == ParticleShape::Disc ? 0.0f : 1.0f;
            const Vec3 p = pt.position;
            // u and v run from -1 to 1 with 0 at the particle's centre.
            vert(p - r - u, pt.color, -1, -1, shape);
            vert(p + r - u, pt.color, 1, -1, shape);
            vert(p + r + u, pt.color, 1, 1, shape);
            vert(p - r - u, pt.color, -1, -1, shape);
            vert(p + r + u, pt.color, 1, 1, shape);
            vert(p - r + u, pt.color, -1, 1, shape);
        }
    }
    if (!g.billboards.empty()) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Lines come first and then particles, in the order of the frame's lists and unsorted.
        // Depth is tested but not written, so they do not hide one another.
        glDepthMask(GL_FALSE);
        glUseProgram(g.billboardProg);
        setMat(g.bbViewProj, viewProj);
        setVec3(g.bbCameraPos, camPos);
        setColor(g.bbFogColor, frame.sky.fogColor);
        glUniform1f(g.bbFogDensity, frame.sky.fogDensity);
        glUniform1f(g.bbFogStart, frame.sky.fogStart);
        glBindVertexArray(g.bbVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.bbVbo);
        const size_t bb = g.billboards.size() * sizeof(BillboardVertex);
        if (bb > g.bbCapacity) {
            g.bbCapacity = std::max(bb, g.bbCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.bbCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bb), g.billboards.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(g.billboards.size()));
        countDraw(int64_t(g.billboards.size()));
        glDepthMask(GL_TRUE);
    }

    // ---- resolve the multisampled scene
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    // The blit averages the samples of each pixel. GLES demands equal rectangles and formats for a
    // multisampled source, so both targets must keep the same size and GL_RGBA8.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);

    // ---- interface
    glBindFramebuffer(GL_FRAMEBUFFER, g.resolveFbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The source colour is not scaled by its alpha here, so the interface shader must put out
    // premultiplied colours, which is how the sprite atlas stores them. This target is
    // single-sampled, so the interface gets no multisampling.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawInterface(frame.ui, sprites);

    // ---- present
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit obeys the scissor test, so a clip left over from the interface would cut the picture;
    // hence the test is off by now.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    totals_ += last_;
    ++framesDrawn_;
}

// Builds the quads on the CPU, uploads them and draws them batch by batch. It relies on draw
// having bound the resolve target and set the blending.
void GlRenderer::drawInterface(const UiDrawList& list, const SpriteRegistry& sprites) {
    Impl& g = *impl_;
    const auto& commands = list.commands();
    if (commands.empty()) return;
    g.syncSprites(sprites);
    // Canvas units to target pixels: a canvas 1280 wide on a target 1920 wide gives 1.5. A canvas
    // side of 0 gives 1 and avoids the division.
    const float sx = list.canvasSize.x > 0 ? float(width_) / list.canvasSize.x : 1.0f;
    const float sy = list.canvasSize.y > 0 ? float(height_) / list.canvasSize.y : 1.0f;

    // The second attempt runs only after an overflow and starts with an empty atlas. If this
    // frame's glyphs alone overfill it, the text that found room is still drawn, because a reset
    // leaves the texels in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        g.ui.clear();
        g.batches.clear();
        buildInterface(list, sprites, sx, sy);
        if (!g.atlasOverflow) break;
        // The glyph atlas filled up: start it afresh with only this frame's glyphs.
        g.resetAtlas();
    }
    if (g.ui.empty()) return;

    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    const size_t vb = g.ui.size() * sizeof(UiVertex);
    if (vb > g.uiCapacity) {
        g.uiCapacity = std::max(vb, g.uiCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.uiCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), g.ui.data());
    const size_t quads = g.ui.size() / 4;
    last_.uiQuads = int64_t(quads);
    // The index pattern does not depend on the contents, so the buffer is rebuilt only to grow.
    // Quad 2 takes 8, 9, 10 and 8, 10, 11. The indices have 32 bits, since 16 would end at 16384
    // quads.
    if (quads > g.uiIndexCapacity) {
        g.uiIndexCapacity = std::max(quads, g.uiIndexCapacity * 2);
        std::vector<uint32_t> idx;
        idx.reserve(g.uiIndexCapacity * 6);
        for (uint32_t q = 0; q < g.uiIndexCapacity; ++q) {
            const uint32_t b = q * 4;
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    glUseProgram(g.uiProg);
    glUniform2f(g.uiViewport, float(width_), float(height_));
    glUniform1i(g.uiSprites, 0);
    glUniform1i(g.uiGlyphs, 1);
    glUniform2f(g.uiGlyphAtlasSize, float(kAtlasSize), float(kAtlasSize));
    glUniform1f(g.uiSdfOnEdge, float(Font::kSdfOnEdge));
    glUniform1f(g.uiSdfPerPixel, Font::kSdfPerPixel);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.atlasTex);
    glActiveTexture(GL_TEXTURE0);
    // This takes unit 0 from the shadow map, which the next frame binds again. spriteAtlas is 0
    // until a sprite has been placed.
    glBindTexture(GL_TEXTURE_2D, g.spriteAtlas ? g.spriteAtlas : g.whiteTex);
    for (const UiBatch& b : g.batches) {
        // Text made up of blank glyphs opens a batch without adding quads.
        if (!b.indexCount) continue;
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.scissor[0], b.scissor[1], b.scissor[2], b.scissor[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // The last argument is a byte offset into the index buffer: firstIndex 12 starts at byte
        // 48.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
        countDraw(int64_t(b.indexCount));
    }
    glDisable(GL_SCISSOR_TEST);
}

// Turns the commands into quads in list order, so later ones are painted over earlier ones. It can
// run twice in a frame, so it may change only the quads, the batches and the atlases. batchFor has
// to come before quad, which adds to the last batch.
void GlRenderer::buildInterface(const UiDrawList& list, const SpriteRegistry& sprites, float sx,
                                float sy) {
    Impl& g = *impl_;

    // Starts a new batch when the clip changes (both atlases are bound for the whole pass).
    auto batchFor = [&](const UiCommand& c) {
        GLint sc[4] = {0, 0, 0, 0};
        if (c.clipped) {
            // Rounded outwards, so a pixel the clip covers only in part is still drawn.
            const int x0 = int(std::floor(c.clip.x * sx));
            const int y0 = int(std::floor(c.clip.y * sy));
            const int x1 = int(std::ceil(c.clip.right() * sx));
            const int y1 = int(std::ceil(c.clip.bottom() * sy));
            sc[0] = x0;
            // The scissor counts from the bottom: on a target 1080 high a clip from 100 to 300
            // becomes a start of 780 and a height of 200. The sizes are held at 0 or more because
            // glScissor rejects negative ones.
            sc[1] = height_ - y1;
            sc[2] = std::max(0, x1 - x0);
            sc[3] = std::max(0, y1 - y0);
        }
        if (!g.batches.empty()) {
            UiBatch& b = g.batches.back();
            // Clips are compared in whole pixels, so commands whose clips round to the same pixels
            // share a batch.
            const bool sameClip =
                b.clipped == c.clipped && (!c.clipped || std::equal(sc, sc + 4, b.scissor));
            if (sameClip) return;
        }
        UiBatch b;
        b.clipped = c.clipped;
        std::copy(sc, sc + 4, b.scissor);
        // Four vertices become six indices: with 8 vertices present, which are 2 quads, the batch
        // starts at index 12.
        b.firstIndex = uint32_t(g.ui.size() / 4 * 6);
        g.batches.push_back(b);
    };

    auto fillCode = [](const UiFill& f) {
        // Packs method, two bits of origin and direction into one number: method 2, origin 3 and
        // clockwise give 16 + 6 + 1 = 23. The shader has to take it apart with the same weights.
        return float(int(f.method) * 8 + int(f.origin & 3) * 2 + (f.clockwise ? 1 : 0));
    };

    // Emits one quad; `shape` and `mode` go to every vertex.
    auto quad = [&](const UiCommand& c, const QuadSpec& q, Color color, const float shape[4],
                    const float mode[4]) {
        const Vec2 centre{c.rect.x + c.rect.w * 0.5f, c.rect.y + c.rect.h * 0.5f};
        // Rects and sprites without a size are dropped earlier, but a text command may have one,
        // and this keeps it from dividing by zero.
        const float iw = c.rect.w != 0 ? 1.0f / c.rect.w : 0.0f;
        const float ih = c.rect.h != 0 ? 1.0f / c.rect.h : 0.0f;
        // Top left, top right, bottom right, bottom left, the order that the index pattern in
        // drawInterface expects.
        const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
        const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
        for (int k = 0; k < 4; ++k) {
            const Vec2 local{xs[k], ys[k]};
            // The offset and the transform apply only to where the corner is drawn. The local and
            // fill coordinates below use the untransformed point, so rounding and fill follow the
            // rect when it is turned or scaled, and a shadow keeps the shape of its rect.
            const Vec2 canvas = c.transform.apply(local + q.offset);
            UiVertex v;
            v.x = canvas.x * sx;
            v.y = canvas.y * sy;
            v.u = us[k];
            v.v = vs[k];
            v.lx = local.x - centre.x;
            v.ly = local.y - centre.y;
            v.fx = (local.x - c.rect.x) * iw;
            v.fy = (local.y - c.rect.y) * ih;
            v.color[0] = color.r, v.color[1] = color.g, v.color[2] = color.b, v.color[3] = color.a;
            v.outline[0] = c.outlineColor.r, v.outline[1] = c.outlineColor.g,
            v.outline[2] = c.outlineColor.b, v.outline[3] = c.outlineColor.a;
            std::copy(shape, shape + 4, v.shape);
            std::copy(mode, mode + 4, v.mode);
            g.ui.push_back(v);
        }
        g.batches.back().indexCount += 6;
    };

    // Canvas units added around a rect so that pixels just outside its edge are shaded too; the
    // half sizes in shape stay those of the rect.
    const float margin = 1.5f;
    for (const UiCommand& c : list.commands()) {
        // The scissor would hide these anyway, but leaving them out here saves a batch and keeps
        // their glyphs and sprites from taking atlas space.
        if (c.clipped && (c.clip.w <= 0 || c.clip.h <= 0)) continue;
        const UiRect& r = c.rect;
        // At most half the shorter side: a rect of 100 x 20 with a radius of 30 gets 10.
        const float radius = std::clamp(c.cornerRadius, 0.0f, std::min(r.w, r.h) * 0.5f);
        const float code = fillCode(c.fill);
        switch (c.kind) {
            case UiCommandKind::Rect: {
                if (r.w <= 0 || r.h <= 0) break;
                batchFor(c);
                const float shape[4] = {r.w * 0.5f, r.h * 0.5f, radius, c.outlineWidth};
                if (c.shadowBlur > 0 && c.shadowColor.a > 0) {
                    // The shadow's quad reaches two blur widths beyond the rect on each side. It
                    // is emitted first, so the rect covers it.
                    const float e = c.shadowBlur * 2.0f;
                    const float mode[4] = {3, c.shadowBlur, 1, 0};
                    quad(c,
                         {r.x - e, r.y - e, r.right() + e, r.bottom() + e, 0, 0, 1, 1,
                          c.shadowOffset},
                         c.shadowColor, shape, mode);
                }
                const float mode[4] = {0, 0, c.fill.amount, code};
                quad(c, {r.x - margin, r.y - margin, r.right() + margin, r.bottom() + margin},
                     c.color, shape, mode);
                break;
            }
            case UiCommandKind::Sprite: {
                if (r.w <= 0 || r.h <= 0) break;
                // May paint and upload the sprite at this point. One without a place is skipped
                // before it can open a batch.
                const SpriteSlot* slot = g.sprite(c.sprite);
                if (!slot) break;
                batchFor(c);
                const SpriteImage& img = *sprites.image(c.sprite);
                const float du = slot->u1 - slot->u0, dv = slot->v1 - slot->v0;
                const float shape[4] = {r.w * 0.5f, r.h * 0.5f, 0, 0};
                if (c.shadowBlur > 0 && c.shadowColor.a > 0) {
                    // The sprite's shadow takes its blur from the atlas's smaller levels, where
                    // each step doubles the size of a texel: a blur of 8 gives level 3, and one of
                    // 1 or less gives level 0.
                    const float lod = std::log2(std::max(1.0f, c.shadowBlur));
                    const float mode[4] = {4, lod, 1, 0};
                    quad(c,
                         {r.x, r.y, r.right(), r.bottom(), slot->u0, slot->v0, slot->u1, slot->v1,
                          c.shadowOffset},
                         c.shadowColor, shape, mode);
                }
                const float mode[4] = {1, 0, c.fill.amount, code};
                // Border widths in image pixels: left, top, right, bottom.
                const float* bd = img.border;
                const bool slice = c.sliced && (bd[0] + bd[1] + bd[2] + bd[3]) > 0;
                if (!slice) {
                    quad(c,
                         {r.x, r.y, r.right(), r.bottom(), slot->u0, slot->v0, slot->u1, slot->v1},
                         c.color, shape, mode);
                    break;
                }
                // Nine-slice: borders keep their pixel size (shrunk if the rect is small).
                const float kx = std::min(1.0f, r.w / std::max(bd[0] + bd[2], 1e-3f));
                const float ky = std::min(1.0f, r.h / std::max(bd[1] + bd[3], 1e-3f));
                const float xs[4] = {r.x, r.x + bd[0] * kx, r.right() - bd[2] * kx, r.right()};
                const float ys[4] = {r.y, r.y + bd[1] * ky, r.bottom() - bd[3] * ky, r.bottom()};
                const float iw = 1.0f / float(img.width), ih = 1.0f / float(img.height);
                // The cuts in the texture use the full border even when kx or ky shrinks it on
                // screen, so a small rect squeezes the border's picture and does not crop it. A
                // border of 10 in an image 40 wide takes a quarter of du.
                const float us[4] = {slot->u0, slot->u0 + bd[0] * iw * du,
                                     slot->u1 - bd[2] * iw * du, slot->u1};
                const float vs[4] = {slot->v0, slot->v0 + bd[1] * ih * dv,
                                     slot->v1 - bd[3] * ih * dv, slot->v1};
                for (int yi = 0; yi < 3; ++yi)
                    for (int xi = 0; xi < 3; ++xi) {
                        // Drops pieces without extent, such as a missing border or a middle that
                        // has been squeezed out.
                        if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
                        // quad measures the fill against the whole command rect, so a partial fill
                        // runs across the nine pieces as one.
                        quad(c,
                             {xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1],
                              vs[yi + 1]},
                             c.color, shape, mode);
                    }
                break;
            }
            case UiCommandKind::Text: {
                if (!font_.loaded() || c.textLength == 0 || c.fontSize <= 0) break;
                batchFor(c);
                const std::string_view text = list.textOf(c);
                const float size = c.fontSize;
                // Scale from distance field pixels to the text size: 20 gives 0.5.
                const float s = size / Font::kSdfSize;
                const float lineH = font_.lineHeight(size);
                const float asc = font_.ascent(size), desc = font_.descent(size);
                int lines = 1;
                for (char ch : text) lines += ch == '\n';
                // Lines lie lineH apart and the last one adds its own height. The descent is
                // negative, so subtracting it adds: two lines with lineH 24, ascent 18 and descent
                // -4 make 24 + 22 = 46.
                const float blockH = float(lines - 1) * lineH + (asc - desc);
                float top = r.y;
                if (c.vAlign == VAlign::Middle) top = r.y + (r.h - blockH) * 0.5f;
                if (c.vAlign == VAlign::Bottom) top = r.bottom() - blockH;
                // Outline width in distance field pixels: 2 at a text size of 20 gives 4. It is
                // held to 6, one less than the padding, because the bitmap has no distances
                // further out.
                const float outline = std::min(c.outlineWidth / s, float(Font::kSdfPadding) - 1.0f);
                const float shape[4] = {0, 0, 0, std::max(0.0f, outline)};
                // Bold uses the same glyphs and advances with 1.3 passed to the shader, so it
                // takes the same line width as regular text.
                const float mode[4] = {2, c.bold ? 1.3f : 0.0f, 1, 0};
                size_t start = 0;
                for (int line = 0; line < lines; ++line) {
                    size_t end = text.find('\n', start);
                    if (end == std::string_view::npos) end = text.size();
                    const std::string_view ln = text.substr(start, end - start);
                    float x = r.x;
                    if (c.hAlign != HAlign::Left) {
                        const float lw = font_.lineWidth(ln, size);
                        // A line wider than the rect is not wrapped: centred it sticks out on both
                        // sides, aligned right only on the left.
                        x = c.hAlign == HAlign::Center ? r.x + (r.w - lw) * 0.5f : r.right() - lw;
                    }
                    // y grows downwards, so the baseline lies one ascent below the top of its
                    // line.
                    const float baseline = top + asc + float(line) * lineH;
                    for (size_t i = 0; i < ln.size();) {
                        // Moves i past the code point, which is why the loop has no step of its
                        // own.
                        const uint32_t cp = decodeUtf8(ln, i);
                        const GlyphInfo* gi = g.glyph(font_, cp);
                        if (!gi) break;  // atlas full; the frame is rebuilt
                        if (!gi->blank) {
                            const float x0 = x + gi->xOffset * s, y0 = baseline + gi->yOffset * s;
                            quad(c,
                                 {x0, y0, x0 + gi->w * s, y0 + gi->h * s, gi->u0, gi->v0, gi->u1,
                                  gi->v1},
                                 c.color, shape, mode);
                        }
                        // The advance is taken at the final size and not scaled from the atlas
                        // glyph; blank glyphs move the pen as well.
                        x += font_.advance(cp, size);
                    }
                    // Skips the newline. After the last line start lies beyond the text, but the
                    // loop has ended by then and it is not used.
                    start = end + 1;
                }
                break;
            }
        }
    }
}

}  // namespace app::gl
