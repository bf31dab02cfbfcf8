/*
 * Writes PNG files into a directory of the test's own and reads them back through png_read to
 * compare size and pixels, once for a small made-up picture and once for the display of a booted
 * machine. The last test takes the failing paths, where the writer returns false and leaves a
 * message in the caller's string.
 */
#include "frontends/shared/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frontends/shared/png_read.h"
#include "frontends/shared/vga_renderer.h"
#include "support/test_host.h"

namespace frontends {
namespace {

class Png_Files : public testing::Test {
protected:
    void SetUp() override {
        // The object's address and the test's name go into the path, so that different tests
        // running side by side do not share a directory that one of them removes.
        dir = std::filesystem::temp_directory_path() /
              ("appgen-png-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(Png_Files, Pixels_Read_Back_As_Written) {
    constexpr int Width = 7, Height = 3;
    std::vector<uint32_t> pixels(Width * Height);
    // Pixel 1 is 0x0A1B2C, three different channels, so a swap of red and blue would show. The top
    // byte stays clear because the reader returns 0x00RRGGBB.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 0x0A1B2C) & 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(Write_Png((dir / "small.png").string(), Width, Height, pixels, error)) << error;
    png_read::Picture picture;
    ASSERT_TRUE(png_read::Read((dir / "small.png").string(), picture));
    EXPECT_EQ(picture.width, Width);
    EXPECT_EQ(picture.height, Height);
    EXPECT_EQ(picture.pixels, pixels);
}

TEST_F(Png_Files, Screen_Picture_Is_The_Rendered_Display) {
    test_support::Boot();
    std::string error;
    ASSERT_TRUE(Write_Screen_Png((dir / "screen.png").string(), error)) << error;
    png_read::Picture picture;
    ASSERT_TRUE(png_read::Read((dir / "screen.png").string(), picture));
    EXPECT_EQ(picture.width, Vga_Width);
    EXPECT_EQ(picture.height, Vga_Height);
    EXPECT_EQ(picture.pixels, Render_Vga(Capture_Vga()));
}

TEST_F(Png_Files, Failures_Are_Reported_Not_Thrown) {
    // Four pixels are enough for 2 by 2, which leaves the missing directory as the reason to fail;
    // 3 by 3 needs nine.
    const std::vector<uint32_t> pixels(4);
    std::string error;
    EXPECT_FALSE(Write_Png((dir / "no-such-dir" / "x.png").string(), 2, 2, pixels, error));
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
    // Emptied so that the last check sees the second call's message and not the first one's.
    error.clear();
    EXPECT_FALSE(Write_Png((dir / "short.png").string(), 3, 3, pixels, error))
        << "fewer pixels than the size";
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace frontends
