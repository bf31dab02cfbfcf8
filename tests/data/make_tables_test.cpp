// The generator must refuse a broken source with the file, the line and what
// was wrong, and write nothing; and turn a sound one into the right bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the command could not be started or did not exit
// normally. The output holds both standard output and error messages.
struct Run_Result {
    int status;
    std::string output;
};

// Gives each test its own scratch directory and runs the real generator program in it through the
// shell. A test writes its sources, calls Run and then looks at the status, the messages and the
// file at Out().
class Make_Tables : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process number keep tests that run at the same time apart. Removing
        // the directory first clears what a run with the same number may have left.
        dir_ = fs::temp_directory_path() /
               ("appgen_make_tables_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the generator starts. An existing file is replaced, which lets the cases in a
        // loop reuse one name.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    Run_Result Run(const std::string& args) const {
        // The pipe carries standard output only, so the error stream is joined to it. The
        // arguments reach the shell unquoted and must not contain spaces or special characters.
        const std::string command = std::string(MAKE_TABLES) + " " + args + " 2>&1";
        Run_Result result{-1, ""};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[512];
        // A line longer than the buffer arrives in pieces and is put together again by appending.
        while (std::fgets(buffer, sizeof buffer, pipe))
            result.output += buffer;
        // Returns a wait status, not the exit code, which has to be unpacked first.
        const int raw = ::pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return result;
    }

    fs::path Out() const { return dir_ / "out.cpp"; }

    fs::path dir_;
};

std::string Lines(const std::string& line, int count) {
    std::string s;
    for (int k = 0; k < count; ++k)
        s += line + "\n";
    return s;
}

// A sound image: every layer 25 rows of 80 cells.
struct Image_Text {
    // Eighty cells, not bytes: a replacement row may hold characters of several UTF-8 bytes.
    // Untouched cells are spaces with attribute 07h.
    std::vector<std::string> chars = std::vector<std::string>(25, std::string(80, ' '));
    std::vector<std::string> fg = std::vector<std::string>(25, std::string(80, '7'));
    std::vector<std::string> bg = std::vector<std::string>(25, std::string(80, '0'));

    std::string Text() const {
        std::string s = "# a test image\n\n[characters]\n";
        for (const auto& l : chars)
            s += l + "\n";
        s += "[foreground]\n";
        for (const auto& l : fg)
            s += l + "\n";
        s += "\n[background]\n";
        for (const auto& l : bg)
            s += l + "\n";
        return s;
    }
};

TEST_F(Make_Tables, Image_Cells_Become_Character_And_Attribute_Bytes) {
    Image_Text image;
    image.chars[0] =
        "\xE2\x96\x88\xC2\xB7"
        "A\xC2\xA0" +
        std::string(76, ' ');  // block, dot, A, 255
    // An attribute is the background digit followed by the foreground digit, so the first four
    // cells get 0Fh, 13h, CAh and 8Eh.
    image.fg[0] = "F3AE" + std::string(76, '7');
    image.bg[0] = "01C8" + std::string(76, '0');
    const fs::path img = Write("good.img", image.Text());
    const Run_Result run = Run("images " + Out().string() + " Test_Image=" + img.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string generated = test_support::Read_File(Out());
    // bg C is red blinking: 80h + 40h; bg 8 is black blinking
    EXPECT_NE(generated.find("// row 1\n    0xDB, 0x0F, 0xFA, 0x13, 0x41, 0xCA, 0xFF, 0x8E, 0x20, 0x07,"),
              std::string::npos)
        << generated.substr(0, 400);
    EXPECT_NE(generated.find("const Screen_Image Test_Image = "), std::string::npos);
}

struct Bad_Image {
    const char* name;
    int row;           // layer row to spoil, 0-based; -1 for whole-file faults
    int layer;         // 0 characters, 1 foreground, 2 background
    std::string line;  // replacement line
    // Only a part of the output, so what the generator prints around it does not matter.
    std::string expected;
};

TEST_F(Make_Tables, Broken_Images_Are_Refused_With_Place_And_Reason) {
    // Columns are counted in characters from 1: the euro sign after ten spaces is at column 11,
    // though it takes three bytes. Every other layer stays sound, so each case has one fault to
    // report.
    const Bad_Image cases[] = {
        {"short character row", 4, 0, std::string(79, ' '),
         "bad.img:8: error: [characters] row 5 has 79 cells, not 80"},
        {"long colour row", 0, 1, std::string(81, '7'),
         "bad.img:30: error: [foreground] row 1 has 81 cells, not 80"},
        {"not a hex digit", 2, 2, "G" + std::string(79, '0'),
         "bad.img:59: error: column 1: \"G\" is not a hex digit"},
        {"glyph outside the code page", 0, 0, std::string(10, ' ') + "\xE2\x82\xAC" + std::string(69, ' '),
         "bad.img:4: error: column 11: U+20AC is not a code page 437 glyph"},
        {"control character", 0, 0, "\t" + std::string(79, ' '),
         "bad.img:4: error: column 1: U+0009 is not a code page 437 glyph"},
        {"malformed UTF-8", 0, 0, "\xC3" + std::string(79, ' '), "bad.img:4: error: malformed UTF-8"},
    };
    for (const auto& c : cases) {
        Image_Text image;
        (c.layer == 0 ? image.chars : c.layer == 1 ? image.fg : image.bg)[c.row] = c.line;
        const fs::path img = Write("bad.img", image.Text());
        // An output left by an earlier case would make the check below fail for the wrong reason.
        fs::remove(Out());
        const Run_Result run = Run("images " + Out().string() + " Fatal_Screen=" + img.string());
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(Out())) << c.name << ": output written in spite of the fault";
    }
}

TEST_F(Make_Tables, Missing_Or_Repeated_Layers_Are_Refused) {
    const std::string chars = "[characters]\n" + Lines(std::string(80, ' '), 25);
    const std::string fg = "[foreground]\n" + Lines(std::string(80, '7'), 25);
    const std::string bg = "[background]\n" + Lines(std::string(80, '0'), 25);
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"no background", chars + fg, "error: [background] is missing"},
        {"layer twice", chars + fg + fg + bg, "bad.img:53: error: [foreground] appears twice"},
        {"too few rows", chars + fg + "[background]\n" + Lines(std::string(80, '0'), 24),
         "error: [background] has only 24 of its 25 rows"},
        {"unknown marker", chars + "[colours]\n", "bad.img:27: error: expected [characters], [foreground]"},
    };
    for (const auto& c : cases) {
        const fs::path img = Write("bad.img", c.text);
        const Run_Result run = Run("images " + Out().string() + " Menu_Screen=" + img.string());
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << ": " << run.output;
    }
}

std::string Glyph_Block(int code, const std::string& line = "#......#") {
    return "char " + std::to_string(code) + "\n" + Lines(line, 16) + "\n";
}

// All 256 characters get the same shape, which is enough because the generator is tested here, not
// the font.
std::string Full_Font() {
    std::string s = "# every character\n";
    for (int code = 0; code < 256; ++code)
        s += Glyph_Block(code);
    return s;
}

TEST_F(Make_Tables, Fonts_Become_The_Three_Glyph_Tables) {
    const fs::path standard = Write("standard.txt", Full_Font());
    // The styled source holds only the characters that change. Its full lines give FFh, which
    // cannot be confused with the 81h of the standard font.
    const fs::path styled = Write("styled.txt", Glyph_Block(65, "########"));
    const Run_Result run = Run("glyphs " + Out().string() + " " + standard.string() + " " + styled.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string generated = test_support::Read_File(Out());
    const auto styled_at = generated.find("Styled_Glyphs");
    ASSERT_NE(styled_at, std::string::npos);
    const std::string redrawn =
        "{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, "
        "0xFF, 0xFF, 0xFF}},  // 65";
    // The first and the last match must be the same one; a second copy, for instance in the
    // standard table, would make them differ.
    EXPECT_EQ(generated.find(redrawn), generated.rfind(redrawn)) << "only the styled table holds the new A";
    EXPECT_GT(generated.find(redrawn), styled_at);
    EXPECT_NE(
        generated.find("{{0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, "
                       "0x81, 0x81, 0x81}},  // 65"),
        std::string::npos);
}

TEST_F(Make_Tables, Broken_Fonts_Are_Refused_With_Place_And_Reason) {
    // Leaves out one character from the middle, for the case in which the standard font must be
    // complete.
    std::string font_missing_one;
    for (int code = 0; code < 256; ++code) {
        if (code != 200) font_missing_one += Glyph_Block(code);
    }
    const struct {
        const char* name;
        std::string standard;
        std::string styled;
        std::string expected;
    } cases[] = {
        {"short scan line", Full_Font(), "char 65\n" + Lines("#######", 16),
         "styled.txt:2: error: a scan line is 8"},
        {"wrong pixel", Full_Font(), "char 65\n" + Lines("#..x....", 16),
         "styled.txt:2: error: a scan line is 8"},
        {"too few lines", Full_Font(), "char 65\n" + Lines("########", 15), "only 15 of its 16 scan lines"},
        {"code out of range", Full_Font(), Glyph_Block(256),
         "styled.txt:1: error: character code 256 is not 0-255"},
        {"drawn twice", Full_Font(), Glyph_Block(65, "########") + Glyph_Block(65, "########"),
         "styled.txt:19: error: character 65 is drawn twice"},
        {"not a header", Full_Font(), "glyph 65\n", "styled.txt:1: error: expected \"char N\""},
        {"standard incomplete", font_missing_one, "", "standard.txt: error: character 200 is missing"},
        {"styled below 33", Full_Font(), Glyph_Block(20, "########"), "character 20 is below 33"},
        {"styled same as standard", Full_Font(), Glyph_Block(65),
         "character 65 is the same as the standard one"},
    };
    for (const auto& c : cases) {
        const fs::path standard = Write("standard.txt", c.standard);
        const fs::path styled = Write("styled.txt", c.styled);
        // Cleared for each case, so that a file found afterwards can only come from this run.
        fs::remove(Out());
        const Run_Result run =
            Run("glyphs " + Out().string() + " " + standard.string() + " " + styled.string());
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(Out())) << c.name << ": output written in spite of the fault";
    }
}

}  // namespace
