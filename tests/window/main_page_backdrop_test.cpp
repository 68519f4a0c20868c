// The main page in a landscape window: the garden goes on beside the page (a little
// darker) where the bars would be black, drawn by the window backend.
#include <gtest/gtest.h>

#ifdef TAVORIN_HAVE_SDL

#include <string>

#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"
#include "temp_dir.h"

namespace {

using tav::sdl::RgbaImage;

// How many of a column's pixels, from top to bottom, are not black.
int LitPixels(const RgbaImage& img, int x) {
    int lit = 0;
    for (int y = 0; y < img.height; y += 4) {
        const RgbaImage::Pixel p = img.at(x, y);
        lit += p.r + p.g + p.b > 60;
    }
    return lit;
}

}  // namespace

TEST(MainPageBackdrop, ALandscapeWindowShowsTheGardenBesideThePage) {
    struct Case {
        int width, height;
    } cases[] = {{1600, 900}, {1280, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TempDir dir;
        tav::HeadlessRuntime rt;
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        MainPageSettings::ForgetShownBalances();
        RegisterGameScenes(rt);
        ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
        const std::string png = dir.File("page.png");
        ASSERT_TRUE(tav::sdl::RenderScreenshot(rt, 0.2, png, c.width, c.height));
        const auto img = tav::sdl::LoadPng(png);
        ASSERT_TRUE(img);
        // The page keeps its shape in the middle; beside it, on both sides, the garden.
        const int pageWidth = c.height * 9 / 16, side = (c.width - pageWidth) / 2;
        const int rows = (img->height + 3) / 4;
        for (int x : {4, side / 2, side - 4, c.width - side + 4, c.width - side / 2, c.width - 5})
            EXPECT_GT(LitPixels(*img, x), rows * 9 / 10) << "column " << x << " is black";
    }
}

#endif  // TAVORIN_HAVE_SDL
