// The converter as an artist runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "art_formats.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// Names without an ending: Source() adds .img for the repo's file, and the tests build their
// working files from the same name.
const char* const Images[] = {"fatal", "menu", "exit", "form1", "form2", "form3", "form4", "form5"};

// The tests only read the files under the source tree; what they write goes under dir.
fs::path Source(const std::string& name) {
    return fs::path(APPGEN_SOURCE_DIR) / "src/data/images" / (name + ".img");
}

// Gives each test an empty directory of its own and two helpers. Convert() runs the built tool and
// leaves its messages in err, which the checks print when they fail; the next call replaces them.
class Art_Convert : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side in separate
        // processes out of each other's files. SetUp still clears the directory first, since a
        // process id can come round again.
        dir = fs::temp_directory_path() / ("appgen-art-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The exit status; what it said on stderr goes to `err`.
    int Convert(const std::string& arguments) {
        // The shell splits this line, so a caller quotes a value with a blank in it, as in --title
        // 'ZOR menu'.
        const std::string command =
            std::string(APPGEN_ART_CONVERT) + " " + arguments + " 2>" + (dir / "err.txt").string();
        const int status = std::system(command.c_str());
        err = test_support::Read_File(dir / "err.txt");
        // A shell that did not exit normally gives -1, which no test expects as a status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    tools::Art_Image Image_In(const fs::path& img) {
        tools::Img_Source source;
        std::string error;
        // A failed read is recorded but does not stop the test, as ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(tools::Read_Img(test_support::Read_File(img), source, error)) << img << ": " << error;
        return source.image;
    }

    fs::path dir;
    std::string err;
};

TEST_F(Art_Convert, Ans_Back_Over_The_Source_Gives_The_Same_File) {
    for (const char* name : Images) {
        const fs::path ans = dir / (std::string(name) + ".ans");
        const fs::path back = dir / (std::string(name) + ".img");
        ASSERT_EQ(Convert(Source(name).string() + " " + ans.string() + " --author Nexus --group ZOR"), 0)
            << err;
        // The .ans has no place for the "#" lines, so the copy must be there before the second
        // run: the converter takes them from the file it is about to overwrite. Without it the
        // default lines would be written and the texts would differ.
        fs::copy_file(Source(name), back);
        ASSERT_EQ(Convert(ans.string() + " " + back.string()), 0) << err;
        EXPECT_EQ(test_support::Read_File(back), test_support::Read_File(Source(name)))
            << name << ": the source changed on the way";
    }
}

TEST_F(Art_Convert, Bin_Is_The_Page_And_Comes_Back_To_A_Source) {
    for (const char* name : Images) {
        const fs::path bin = dir / (std::string(name) + ".bin");
        const fs::path back = dir / (std::string(name) + "-new.img");
        ASSERT_EQ(Convert(Source(name).string() + " " + bin.string()), 0) << err;
        const tools::Art_Image image = Image_In(Source(name));
        // The .bin has to be the image's bytes in their order, with no header before them and no
        // record after.
        EXPECT_EQ(test_support::Read_File(bin), std::string(image.begin(), image.end())) << name;
        ASSERT_EQ(Convert(bin.string() + " " + back.string()), 0) << err;
        EXPECT_EQ(Image_In(back), image) << name;
        // The "-new" file does not exist yet and a .bin has no comments to give, so the converter
        // falls back to its default lines, the first of which names the input.
        EXPECT_TRUE(
            test_support::Read_File(back).starts_with("# Converted from " + std::string(name) + ".bin"))
            << test_support::Read_File(back);
    }
}

TEST_F(Art_Convert, Ans_Carries_The_Sauce_Given) {
    const fs::path ans = dir / "menu.ans";
    ASSERT_EQ(Convert(Source("menu").string() + " " + ans.string() +
                      " --title 'ZOR menu' --author Nexus --group ZOR --date 19960412"),
              0)
        << err;
    const auto sauce = tools::Read_Sauce(test_support::Read_File(ans));
    ASSERT_TRUE(sauce);
    EXPECT_EQ(sauce->title, "ZOR menu");
    EXPECT_EQ(sauce->author, "Nexus");
    EXPECT_EQ(sauce->group, "ZOR");
    EXPECT_EQ(sauce->date, "19960412");
}

TEST_F(Art_Convert, Comments_Come_From_The_File_Named) {
    const fs::path bin = dir / "form1.bin";
    const fs::path back = dir / "elsewhere.img";
    ASSERT_EQ(Convert(Source("form1").string() + " " + bin.string()), 0) << err;
    // With no elsewhere.img to take comments from, only the option can supply the lines that make
    // the result equal to the source.
    ASSERT_EQ(Convert(bin.string() + " " + back.string() + " --comments-from " + Source("form1").string()), 0)
        << err;
    EXPECT_EQ(test_support::Read_File(back), test_support::Read_File(Source("form1")));
}

TEST_F(Art_Convert, Unusable_Requests_Fail_With_A_Message) {
    struct Case {
        std::string arguments;
        int status;
        std::string said;
    };
    // Status 1 comes from the conversion itself, 2 from the command line: a date of ten characters
    // with hyphens and a missing output never get as far as reading a file.
    const Case cases[] = {
        {Source("menu").string() + " " + (dir / "menu.txt").string(), 1, ".img, .bin or .ans"},
        {(dir / "missing.ans").string() + " " + (dir / "x.img").string(), 1, "missing.ans"},
        {Source("menu").string() + " " + (dir / "x.ans").string() + " --date 1996-04-12", 2, "CCYYMMDD"},
        {Source("menu").string(), 2, "output"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.arguments), c.status) << c.arguments << "\n" << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.arguments << "\n" << err;
    }
    // The missing input is found before the output is opened, so no empty x.img may be left
    // behind.
    EXPECT_FALSE(fs::exists(dir / "x.img"));
}

}  // namespace
