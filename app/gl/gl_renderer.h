// OpenGL 3.3 core / OpenGL ES 3.0 backend that draws an engine::render::RenderFrame.
//
// Needs a current GL context for every call from init() on, destruction included. The scene goes
// into an offscreen multisampled target (shadow map, sky, lit meshes, water, lines, particles), is
// resolved, the interface is drawn on top, and the result is copied to the default framebuffer; the
// caller swaps buffers. readPixels() reads the finished image (for screenshots and tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/gl/font.h"
#include "engine/render/render_frame.h"
#include "engine/render/sprite_registry.h"

namespace app::gl {

/// What draw() sent to the GPU: for one frame, or summed over frames.
struct RenderStats {
    int64_t drawCalls = 0;  ///< GL draw calls, every pass.
    int64_t instances = 0;  ///< Mesh instances drawn in the scene (shadow repeats not counted).
    int64_t triangles = 0;  ///< Triangles submitted, every pass (shadow, scene, interface).
    int64_t uiQuads = 0;    ///< Interface quads (rects, sprite slices, glyphs, shadows).
    int64_t culled = 0;     ///< Mesh instances left out because the camera cannot see them.

    RenderStats& operator+=(const RenderStats& o) {
        drawCalls += o.drawCalls;
        instances += o.instances;
        triangles += o.triangles;
        uiQuads += o.uiQuads;
        culled += o.culled;
        return *this;
    }
};

struct RendererOptions {
    int msaaSamples = 4;  ///< Clamped to what the driver offers; 0 = no multisampling.
    int shadowMapSize = 2048;
    bool gles = false;  ///< The context is OpenGL ES 3.0 (shaders get the ES version line).
    std::string fontPath = kDefaultFontPath;
};

class GlRenderer {
  public:
    explicit GlRenderer(RendererOptions options = {});
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles shaders and creates meshes and targets. False (see error()) if the context
    /// cannot do it. A missing font is only a warning: text is then not drawn.
    bool init(int width, int height);
    const std::string& error() const { return error_; }

    /// Size of the drawable in pixels.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void draw(const engine::render::RenderFrame& frame,
              const engine::render::SpriteRegistry& sprites);

    /// The last drawn image as RGBA, top row first (width * height * 4 bytes).
    void readPixels(std::vector<uint8_t>& rgba) const;

    /// Measures text with the renderer's font (approximate if the font did not load).
    const engine::render::TextMeasurer& textMeasurer() const;
    const Font& font() const { return font_; }

    /// Number of GL draw calls issued by the last draw() (for profiling and tests).
    int drawCalls() const { return int(last_.drawCalls); }
    /// What the last draw() sent.
    const RenderStats& lastFrame() const { return last_; }
    /// Sums over every draw() since init, and the number of frames drawn.
    const RenderStats& totals() const { return totals_; }
    int64_t framesDrawn() const { return framesDrawn_; }

  private:
    struct Impl;
    void drawInterface(const engine::render::UiDrawList& list,
                       const engine::render::SpriteRegistry& sprites);
    void buildInterface(const engine::render::UiDrawList& list,
                        const engine::render::SpriteRegistry& sprites, float sx, float sy);
    /// Counts one draw call of `vertices` vertices (or indices) per instance.
    void countDraw(int64_t vertices, int64_t instances = 1);

    std::unique_ptr<Impl> impl_;
    RendererOptions options_;
    Font font_;
    FontTextMeasurer fontMeasurer_{font_};
    engine::render::ApproxTextMeasurer approxMeasurer_;
    std::string error_;
    int width_ = 0, height_ = 0;
    RenderStats last_;
    RenderStats totals_;
    int64_t framesDrawn_ = 0;
};

}  // namespace app::gl
