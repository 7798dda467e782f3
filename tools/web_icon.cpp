// The page's home-screen icons: the game's logo (the start screen's badge) drawn at the sizes
// the web app manifest names, on the page's theme colour, as PNG files.
//   web_icon OUT_DIR SIZE...   writes OUT_DIR/icon-SIZE.png for each size
#include <cstdio>
#include <cstdlib>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "app/art/shell_sprites.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const unsigned char theme[3] = {0x0d, 0x3b, 0x4f};
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 2048) {
            std::fprintf(stderr, "web_icon: size %s is not from 16 to 2048\n", argv[i]);
            return 2;
        }
        // The logo within the middle 80%, the safe zone of a masked (rounded) icon.
        const int inner = size * 4 / 5, offset = (size - inner) / 2;
        const engine::render::SpriteImage logo = app::art::makeShellSprite("game_logo", inner);
        if (logo.empty()) {
            std::fprintf(stderr, "web_icon: the game has no logo to draw\n");
            return 1;
        }
        std::string rgb(size_t(size) * size * 3, '\0');
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                unsigned char* out =
                    reinterpret_cast<unsigned char*>(&rgb[(size_t(y) * size + x) * 3]);
                float src[3] = {0, 0, 0}, a = 0;
                const int lx = x - offset, ly = y - offset;
                if (lx >= 0 && ly >= 0 && lx < logo.width && ly < logo.height) {
                    const uint8_t* p = &logo.pixels[(size_t(ly) * logo.width + lx) * 4];
                    a = p[3] / 255.0f;
                    for (int c = 0; c < 3; ++c) src[c] = p[c];
                }
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<unsigned char>(src[c] * a + theme[c] * (1 - a) + 0.5f);
            }
        }
        const std::string file = std::string(argv[1]) + "/icon-" + argv[i] + ".png";
        if (!stbi_write_png(file.c_str(), size, size, 3, rgb.data(), size * 3)) {
            std::fprintf(stderr, "web_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
