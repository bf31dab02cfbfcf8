// `cmake --install` into a fresh prefix, and the installed program run from
// there: it finds its window module, runs a script and has its manual page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/appgen_run.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;

#ifdef APPGEN_SDL_MODULE_BUILT
// As a constant and not a macro it can be tested with a plain if, so the code for both kinds of
// build is compiled in either.
constexpr bool Module_Built = true;
#else
constexpr bool Module_Built = false;
#endif

using test_support::Command_Result;
using test_support::Run_Command;

class Installed : public testing::Test {
protected:
    // gtest calls TearDown even after a failed ASSERT here, and skips the test body. The prefix is
    // stored before the install runs, so a half-finished install is removed too.
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so they must end the string
        // and the string must be one that can be changed.
        std::string pattern = (fs::temp_directory_path() / "appgen-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        prefix = pattern;
        const Command_Result install = Run_Command(
            "'" CMAKE_COMMAND "' --install '" APPGEN_BUILD_DIR "' --prefix '" + prefix.string() + "'");
        ASSERT_EQ(install.status, 0) << install.out;
    }
    void TearDown() override {
        // With an error code remove_all reports a failed removal instead of throwing, so cleaning
        // up does not decide the test's result.
        std::error_code error;
        fs::remove_all(prefix, error);
    }

    e2e::Run Run(const std::vector<std::string>& args) const {
        e2e::Run_Options options;
        options.binary = (prefix / "bin/appgen").string();
        return e2e::Run_Appgen(args, options);
    }

    fs::path prefix;
};

TEST_F(Installed, Puts_The_Program_Its_Module_The_Converters_And_The_Manual_In_Place) {
    std::vector<std::string> files = {"bin/appgen",
                                      "bin/appgen_art_convert",
                                      "bin/appgen_psf_fonts",
                                      "share/man/man1/appgen.1.gz",
                                      "share/man/man1/appgen_art_convert.1.gz",
                                      "share/man/man1/appgen_psf_fonts.1.gz",
                                      "share/bash-completion/completions/appgen",
                                      "share/doc/appgen/copyright",
                                      "share/doc/appgen/changelog.gz"};
    // A build without SDL2 has no module to install, and the desktop entry is expected only along
    // with it.
    if (Module_Built) {
        files.push_back(APPGEN_MODULE_INSTALL_DIR "/appgen_sdl.so");
        files.push_back("share/applications/appgen.desktop");
    }
    // EXPECT lets the loop go on after a failure, so one run names all the files that are absent.
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << "no " << file << " under " << prefix;
    EXPECT_FALSE(fs::exists(prefix / "bin/appgen_sdl.so")) << "the module belongs in the library directory";
}

TEST_F(Installed, Program_Says_It_Finds_Its_Window_Module) {
    const e2e::Run run = Run({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The path lies under the fresh prefix, so a module found in the build tree would not match.
    // The install directory must be relative, since joining an absolute path would drop the
    // prefix.
    const std::string module = (prefix / APPGEN_MODULE_INSTALL_DIR / "appgen_sdl.so").string();
    const std::string window =
        Module_Built ? "window yes (SDL2, " + module + ")" : "window no (built without SDL2)";
    EXPECT_NE(run.out.find(window), std::string::npos) << "no '" << window << "' in\n" << run.out;
}

TEST_F(Installed, Program_Runs_A_Script_And_Saves_The_Form) {
    // Down moves the bar to the courier entry and Enter opens its form; "SHADOW" is cut to four
    // characters for the file's name.
    const e2e::Run run = Run({"--headless", "--keys", "Down Enter \"SHADOW\" F10 Wait:500 Alt-X"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.Has_File("SHAD-cou.zor"));
    // The default of -1 makes an absent exit code fail the check.
    EXPECT_EQ(run.Final().value("exit_code", -1), 0);
}

// An X display number nobody serves here.
std::string Unserved_Display() {
    // An X server has a socket and a lock file named by its display number; a number is taken when
    // neither is there.
    for (int n = 55;; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
}

TEST_F(Installed, Window_Loads_Its_Module_And_Says_Which_Display_Failed) {
    if (!Module_Built) GTEST_SKIP() << "this build has no window";
    // The window fails in SDL, which only the module reaches; nothing but the
    // program's own line reaches the terminal.
    const std::string x = Unserved_Display();
    struct Display_Case {
        std::string env;
        std::string says;
    };
    // Each env goes unquoted into the shell command as assignments for env, so its values must
    // hold no blanks.
    const Display_Case cases[] = {
        {"", "no display (DISPLAY or WAYLAND_DISPLAY is not set)"},
        {"DISPLAY=" + x, "the X display '" + x + "' (DISPLAY) could not be opened"},
        {"WAYLAND_DISPLAY=appgen-none",
         "the Wayland display 'appgen-none' (WAYLAND_DISPLAY) could not be opened"},
        {"DISPLAY=" + x + " WAYLAND_DISPLAY=appgen-none",
         "neither the X display '" + x +
             "' (DISPLAY) nor the Wayland display 'appgen-none' (WAYLAND_DISPLAY) could be "
             "opened"},
    };
    // The desktop's own display variables are taken away first, so it cannot open the window; the
    // case's assignments are applied after that.
    for (const Display_Case& c : cases) {
        SCOPED_TRACE(c.env);
        // The display and bus libraries under SDL keep memory to the end of the process.
        const Command_Result run = Run_Command(
            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "
            "ASAN_OPTIONS=detect_leaks=0 " +
            c.env + " '" + (prefix / "bin/appgen").string() + "' --window </dev/null");
        EXPECT_EQ(run.status, 2);
        // The whole output is compared, so a further line from SDL or a library would fail the
        // case.
        EXPECT_EQ(run.out, "appgen: cannot open a window: " + c.says + "\n");
    }
}

TEST_F(Installed, Manual_Page_Reads_Without_Warnings_And_Has_Its_Sections) {
    // The options after -P make the terminal output plain, without escape codes or overstruck
    // letters that would split the words searched for, and -ww turns on all of groff's warnings.
    const Command_Result page = Run_Command("zcat '" + (prefix / "share/man/man1/appgen.1.gz").string() +
                                            "' | groff -man -Tutf8 -ww -P-cbou");
    ASSERT_EQ(page.status, 0) << page.out;
    // The last three are not headings but an option, a script word and an exit status that the
    // text must mention.
    for (const char* section : {"NAME", "SYNOPSIS", "FRONT ENDS", "OPTIONS", "KEY SCRIPTS", "FILES",
                                "EXIT STATUS", "EXAMPLES", "--keys-file", "Wait:MS", "124"}) {
        EXPECT_NE(page.out.find(section), std::string::npos) << "no " << section << " in the page";
    }
    // This also means that the page's own text must not use the word.
    EXPECT_EQ(page.out.find("warning"), std::string::npos) << page.out;
}

}  // namespace
