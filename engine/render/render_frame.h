// Everything a renderer backend needs to draw one frame, as plain data.
//
// The game fills a RenderFrame each frame (clear() keeps every buffer's capacity, so a warm frame
// allocates nothing) and hands it to a backend. Space is the engine's: +X right, +Y up,
// +Z forward. The interface draw list is in canvas pixels with the origin at the top left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite_registry.h"

namespace engine::render {

/// Unit-sized meshes centred at the origin. Cylinder, Capsule and Cone stand along +Y with
/// height 1 and diameter 1 (the capsule's caps are half-ellipsoids 0.25 high, so a (d, 2d, d)
/// scale gives a true capsule). Plane is 1x1 in XZ facing +Y (one-sided); Quad is 1x1 in XY,
/// visible from both sides.
enum class Primitive : uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Plane, Quad };
constexpr int kPrimitiveCount = 7;

struct Material {
    Color color{1, 1, 1, 1};     ///< Base colour; alpha below 1 draws see-through (ghost look).
    Color emissive{0, 0, 0, 0};  ///< Added after lighting (rgb), e.g. a highlight pulse.
    bool unlit = false;          ///< Colour as-is: no light, shadow or fog darkening.
};

struct MeshDraw {
    Primitive primitive = Primitive::Box;
    Mat4 model;
    Material material;
    bool castsShadow = true;
    bool receivesShadow = true;
    /// Where something opaque hides this mesh, it shows through as a flat `silhouetteColor`
    /// (alpha is the tint's strength). Meshes with the flag never tint one another.
    bool silhouette = false;
    Color silhouetteColor{0.4f, 0.78f, 1.0f, 0.85f};
};

/// A sphere around a mesh instance in world space: it holds the whole unit primitive as the
/// model matrix places it (scaled by the longest axis).
struct BoundingSphere {
    Vec3 centre;
    float radius = 0.0f;
};
BoundingSphere boundsOf(const MeshDraw& draw);
BoundingSphere boundsOf(const Mat4& model);

/// The six planes of a view volume (a camera's frustum, or a light's box), taken from the matrix
/// that maps world space to clip space (clip x, y, z in -1..1).
struct Frustum {
    Vec4 planes[6];  ///< (normal, d): a point p is inside when dot(normal, p) + d >= 0.

    static Frustum fromMatrix(const Mat4& worldToClip);
    /// Whether any part of the sphere may be inside (conservative near the edges).
    bool intersects(const BoundingSphere& s) const;
    /// Whether any part of the sphere swept `length` along `direction` (unit) may be inside:
    /// the capsule between its start and its end (conservative near the edges).
    bool intersectsSwept(const BoundingSphere& s, Vec3 direction, float length) const;
};

/// View matrix of a camera placed at `position` with `rotation` (looking along its +Z with +Y
/// up): scale(1, 1, -1) * inverse(cameraWorld), i.e. world to OpenGL eye space.
Mat4 viewMatrix(Vec3 position, Quat rotation);

struct CameraData {
    Mat4 view;        ///< World to OpenGL eye space (looking down -Z); see viewMatrix().
    Mat4 projection;  ///< Any projection (perspective, orthographic or a blend); clip z in -1..1.
    Vec3 position;    ///< Camera position in world space.

    static CameraData fromTransform(Vec3 position, Quat rotation, const Mat4& projection) {
        return {viewMatrix(position, rotation), projection, position};
    }
};

struct SkySettings {
    Color zenith = Color::hex(0x7fc8e8);   ///< Sky straight up.
    Color horizon = Color::hex(0xd8f1f4);  ///< Sky at the horizon (and below it).
    Color fogColor = Color::hex(0xcdeef0);
    float fogDensity = 0.0f;  ///< Exponential-squared fog per world unit; 0 = none.
    float fogStart = 0.0f;    ///< Distance from the camera at which fog starts.
};

struct LightSettings {
    Vec3 direction{-0.4f, -1.0f, 0.35f};  ///< Direction the light travels (need not be unit).
    Color color{1.0f, 0.95f, 0.86f, 1.0f};
    float intensity = 1.0f;                ///< 1 = a clear midday sun next to the default ambient.
    Color ambient = Color::hex(0x8c9bb3);  ///< Cool ambient from the sky side.
    Color groundAmbient = Color::hex(0x7d705c);  ///< Warm bounce from below.
};

struct ShadowSettings {
    bool enabled = true;
    Vec3 focus;             ///< Centre of the shadowed area (usually the player or camera target).
    float radius = 20.0f;   ///< Half size of the square area around the focus that gets shadows.
    float strength = 0.7f;  ///< 0 = no darkening, 1 = shadowed areas get ambient light only.
};

struct WaterSettings {
    bool enabled = false;
    float height = 0.0f;    ///< World Y of the calm surface.
    float extent = 200.0f;  ///< Half size of the square water plane around the shore centre.
    Color deep = Color::hex(0x1f9eae);
    Color shallow = Color::hex(0x7fe3dc);
    Vec3 shoreCentre;           ///< Island centre (only x and z are used).
    float shoreRadius = 10.0f;  ///< Distance from the centre where the shore line is.
    float shallowWidth = 6.0f;  ///< Width of the shallow band outside the shore line.
    float waveHeight = 0.06f;   ///< Amplitude of the gentle waves.
    float time = 0.0f;          ///< Seconds; drives the wave animation.
};

/// The unit direction toward the light (straight up when the light has no direction).
Vec3 towardLight(const LightSettings& light);
/// World to the light's eye space for the shadow map of `shadow`: looking along the light at
/// the focus, from far enough back to hold everything that casts into the shadowed square.
Mat4 shadowView(const ShadowSettings& shadow, Vec3 toLight);
/// The light's box about the focus (the shadowed square, `margin` wider on every side).
Mat4 shadowProjection(const ShadowSettings& shadow, float margin = 0.0f);

/// A guide line: a flat camera-facing strip from a to b.
struct LineDraw {
    Vec3 a, b;
    float width = 0.1f;  ///< World units.
    Color color{1, 1, 1, 1};
    float dashLength = 0.0f;  ///< World length of dash + gap; 0 = solid.
    float dashOffset = 0.0f;  ///< Scrolls the dashes (world units).
};

enum class ParticleShape : uint8_t { Disc, Square };

/// A camera-facing billboard drawn with alpha blending.
struct Particle {
    Vec3 position;
    float size = 0.2f;  ///< World width of the quad.
    Color color{1, 1, 1, 1};
    float rotation = 0.0f;  ///< Degrees about the view direction.
    ParticleShape shape = ParticleShape::Disc;
};

// ---------------------------------------------------------------------------------------------
// Interface

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 identity() { return {}; }
    static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Clockwise on screen for positive degrees (y points down).
    static Affine2 rotation(float degrees);
    /// Rotate and scale about a pivot point.
    static Affine2 aboutPivot(Vec2 pivot, float degrees, Vec2 scale = {1, 1});
    Affine2 operator*(const Affine2& o) const;  ///< (this * o)(p) = this(o(p)).
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    /// Overlap of two rectangles (zero-sized if they do not overlap).
    UiRect intersect(const UiRect& o) const;
};

enum class UiCommandKind : uint8_t { Rect, Sprite, Text };

/// How a rect or sprite is partly shown (progress bars and rings).
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
/// Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left (where
/// the filled arc starts).
enum class FillOrigin : uint8_t { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum class RadialOrigin : uint8_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct UiFill {
    FillMethod method = FillMethod::None;
    float amount = 1.0f;    ///< 0..1 of the element shown.
    uint8_t origin = 0;     ///< FillOrigin or RadialOrigin value.
    bool clockwise = true;  ///< Radial360 only.
};

/// One interface element. `rect` is in the element's local space; `transform` maps it to
/// canvas pixels. Unused fields are ignored by the kind.
struct UiCommand {
    UiCommandKind kind = UiCommandKind::Rect;
    UiRect rect;
    Affine2 transform;
    Color color{1, 1, 1, 1};  ///< Rect fill, sprite tint or text colour.
    // Rect
    float cornerRadius = 0.0f;
    // Rect and text
    float outlineWidth = 0.0f;
    Color outlineColor{0, 0, 0, 1};
    // Rect and sprite
    float shadowBlur = 0.0f;  ///< Soft drop shadow size in pixels; 0 = no shadow.
    Vec2 shadowOffset{0, 4};
    Color shadowColor{0, 0, 0, 0.25f};
    UiFill fill;
    // Sprite
    SpriteId sprite = kNoSprite;
    bool sliced = false;  ///< Nine-slice the sprite using its image border.
    // Text
    uint32_t textOffset = 0, textLength = 0;  ///< Range in the draw list's text arena.
    float fontSize = 16.0f;                   ///< Pixel size (em height).
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool bold = false;  ///< Thickens the glyphs (drawn from the same font).
    // Clip
    bool clipped = false;
    UiRect clip;  ///< Canvas-space scissor rectangle when clipped.
};

/// Flat list of interface commands drawn in order (painter's algorithm), with a text arena and
/// a clip stack. Clearing keeps capacity.
class UiDrawList {
  public:
    void clear();

    UiCommand& rect(const UiRect& r, Color color, float cornerRadius = 0.0f);
    UiCommand& sprite(const UiRect& r, SpriteId sprite, Color tint = {1, 1, 1, 1});
    /// Text inside a box; '\n' starts a new line.
    UiCommand& text(const UiRect& box, std::string_view utf8, float fontSize, Color color,
                    HAlign h = HAlign::Left, VAlign v = VAlign::Top);

    /// Commands added until the matching popClip() are clipped to `r` (intersected with any
    /// enclosing clip). `r` is in canvas pixels.
    void pushClip(const UiRect& r);
    void popClip();
    /// Transform given to every command added from now on (default identity).
    void setTransform(const Affine2& t) { transform_ = t; }
    const Affine2& transform() const { return transform_; }

    std::string_view textOf(const UiCommand& c) const {
        return std::string_view(arena_).substr(c.textOffset, c.textLength);
    }
    const std::vector<UiCommand>& commands() const { return commands_; }
    std::vector<UiCommand>& commands() { return commands_; }

    /// Size of the canvas in canvas pixels. The backend stretches it over the window; zero
    /// means canvas pixels are window pixels.
    Vec2 canvasSize;

  private:
    UiCommand& push(UiCommandKind kind, const UiRect& r, Color color);

    std::vector<UiCommand> commands_;
    std::string arena_;
    std::vector<UiRect> clipStack_;
    Affine2 transform_;
};

struct RenderFrame {
    CameraData camera;
    Color clearColor = Color::hex(0xbfe6ee);
    SkySettings sky;
    LightSettings light;
    ShadowSettings shadow;
    WaterSettings water;
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    std::vector<Particle> particles;
    UiDrawList ui;

    /// Empties every list (capacity is kept); settings stay as they are.
    void clear();
    MeshDraw& mesh(Primitive p, const Mat4& model, Color color);
};

}  // namespace engine::render
