// The built program's pictures (--png), from headless runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e/appgen_run.h"
#include "frontends/shared/png_read.h"
#include "frontends/shared/vga_renderer.h"
#include "shell/program.h"
#include "support/test_host.h"

namespace {

using frontends::Capture_Vga;
using frontends::Render_Vga;

// The display the in-process machine shows once the queued keys are used up
// (or the program has ended).
frontends::Vga_Pixels Display_After(const std::function<void()>& queue_keys) {
    // Each call boots first, since the two displays compared below come from separate runs in one
    // process.
    test_support::Boot();
    queue_keys();
    test_support::Run_Until_Halt(shell::Program_Entry);
    return Render_Vga(Capture_Vga());
}

// A failed read is recorded without ending the test, as gtest's ASSERT macros need a void
// function. The picture then keeps its size of 0 by 0.
png_read::Picture Picture_Of(const e2e::Run& run, const std::string& name) {
    png_read::Picture picture;
    EXPECT_TRUE(png_read::Read((run.snap_dir / name).string(), picture)) << "no picture " << name;
    return picture;
}

TEST(Png_Pictures, Snapshot_And_Final_Show_The_Display_As_Rendered) {
    const e2e::Run run = e2e::Run_Script("Snap Alt-X", {"--png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const png_read::Picture menu = Picture_Of(run, "snap-1.png");
    const png_read::Picture exit = Picture_Of(run, "final.png");
    ASSERT_EQ(menu.width, frontends::Vga_Width);
    ASSERT_EQ(menu.height, frontends::Vga_Height);
    // The snapshot comes before Alt-X in the script, so its counterpart queues no keys; the final
    // picture's queues Alt-X, scan code 0x2D.
    EXPECT_TRUE(menu.pixels == Display_After([] {})) << "snap-1.png is not the main menu as rendered";
    EXPECT_TRUE(exit.pixels == Display_After([] { test_support::Queue_Extended(0x2D); }))
        << "final.png is not the exit screen as rendered";
}

TEST(Png_Pictures, Written_Only_When_Asked) {
    const e2e::Run run = e2e::Run_Script("Snap");
    // Without Alt-X the program does not reach its exit, so the run gives 124 where the one above
    // gives 0.
    EXPECT_EQ(run.status, 124) << run.err;
    EXPECT_TRUE(run.Has_File("snap-1.json"));
    EXPECT_FALSE(run.Has_File("snap-1.png"));
    EXPECT_FALSE(run.Has_File("final.png"));
}

}  // namespace
