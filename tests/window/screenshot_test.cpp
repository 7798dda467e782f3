// Runs the real game in a window (under Xvfb in CI), takes a screenshot and checks that the
// island is on it, and that the run's report holds the window's figures. One run serves both:
// a window under software OpenGL is slow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

bool near(Rgb c, Rgb target, int tolerance) {
    return std::abs(c.r - target.r) <= tolerance && std::abs(c.g - target.g) <= tolerance &&
           std::abs(c.b - target.b) <= tolerance;
}

/// The report of a window run of `frames` frames: what was drawn per frame, the memory and the
/// start-up time.
void expectWindowFigures(const nlohmann::json& report, int frames) {
    ASSERT_TRUE(report.contains("render")) << report.dump(2);
    const nlohmann::json& render = report["render"];
    EXPECT_EQ(render["frames"], frames) << "every frame is drawn once";
    // At least the sky, the meshes and the interface; instancing keeps it to a few dozen.
    EXPECT_GE(render["draw_calls"].get<double>(), 3.0);
    EXPECT_LT(render["draw_calls"].get<double>(), 100.0);
    EXPECT_GT(render["instances"].get<double>(), 20.0) << "the island's objects";
    EXPECT_GT(render["triangles"].get<double>(), 2.0 * render["instances"].get<double>());
    EXPECT_GT(render["ui_quads"].get<double>(), 10.0) << "the start screen and the HUD";
    // A window with its driver holds more than the game alone, still far from gigabytes.
    EXPECT_GT(report["peak_rss_kb"].get<int64_t>(), 16 * 1024);
    EXPECT_LT(report["peak_rss_kb"].get<int64_t>(), 4 * 1024 * 1024);
    // Screenshot runs step at 60 Hz: the 5 s start screen and Main's loader end well before.
    ASSERT_TRUE(report.contains("startup_ms")) << report.dump(2);
    EXPECT_GT(report["startup_ms"].get<double>(), report["first_frame_ms"].get<double>());
    EXPECT_GT(report["startup_frames"].get<int>(), 300);
    EXPECT_LE(report["startup_frames"].get<int>(), frames);
}

TEST(GameWindow, ScreenshotShowsTheIslandAndTheReportHoldsTheFigures) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP()
            << "no display: run the tests under Xvfb (xvfb-run -a -s \"-screen 0 720x1280x24\")"
               " to take a screenshot of the game window";
    fs::path dir = fs::temp_directory_path() / ("driftwood-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path png = dir / "island.png";
    fs::path report = dir / "report.json";
    // 5 s of the start screen and 2.5 s of the splash at 60 frames a second, then the island.
    std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) +
                      "/app/driftwood --frames 540 --screenshot " + png.string() + " --report " +
                      report.string() + " --save-dir " + (dir / "save").string() + " > " +
                      (dir / "log.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0 && !fs::exists(png)) {
        GTEST_SKIP() << "the game could not open a window here (exit " << rc << "); see "
                     << (dir / "log.txt").string();
    }
    ASSERT_EQ(rc, 0) << "see " << (dir / "log.txt").string();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << "the screenshot is not a readable PNG";
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);

    std::set<int> distinct;
    int sea = 0, grass = 0, sand = 0;
    for (int i = 0; i < w * h; ++i) {
        Rgb c{pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2]};
        distinct.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        // Teal to turquoise sea: blue and green well above red.
        if (c.b > c.r + 40 && c.g > c.r + 30) ++sea;
        // Fresh green grass: green dominant.
        if (c.g > c.r + 20 && c.g > c.b + 20) ++grass;
        // Warm beige sand.
        if (near(c, {222, 200, 150}, 40) && c.r > c.b + 30) ++sand;
    }
    stbi_image_free(pixels);
    const int total = w * h;
    EXPECT_GT(distinct.size(), 50u) << "the image is (nearly) uniform";
    EXPECT_GT(sea, total / 100) << "no sea on the screenshot";
    EXPECT_GT(grass, total / 100) << "no grass on the screenshot";
    EXPECT_GT(sand, total / 500) << "no sand on the screenshot";

    std::ifstream in(report);
    const nlohmann::json figures = nlohmann::json::parse(in, nullptr, false);
    expectWindowFigures(figures, 540);
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
