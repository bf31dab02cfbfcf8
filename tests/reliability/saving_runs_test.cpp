// Saving in whole runs of the built program: handles that no file name can
// hold as typed land in the current directory under a host name, their
// answers byte for byte in code page 437; a disk that fills up is reported
// and leaves the earlier application whole.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "case_names.h"
#include "program_run.h"

namespace {

using reliability::PrintTo;
namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

// N lines: the answers, then empty ones, each ended by CR LF.
std::string Lines(const std::string& first, int count) {
    std::string bytes = first + "\r\n";
    for (int i = 2; i <= count; ++i)
        bytes += "\r\n";
    return bytes;
}

struct Handle_Case {
    const char* name;
    const char* keys;    // the handle as the script types it
    const char* answer;  // as it reaches the form, code page 437
    const char* file;    // the host name, UTF-8
};

const Handle_Case Handle_Cases[] = {
    {"Two_Dots", "\"..\"", "..", "_..-cod.zor"},
    {"One_Dot", "\".\"", ".", "_.-cod.zor"},
    {"Dots_And_Slashes", "\"../..\"", "../..", "_.._.-cod.zor"},
    {"Control_Characters_Are_Not_Typed_Delete_Is_Mapped", "Char:1 \"a\" Char:31 \"b\" Char:127 \"c\"",
     "ab\x7f"
     "c",
     "ab_c-cod.zor"},
    {"Code_Page_437_Letters", "\"\xC3\x84sa\"",
     "\x8E"
     "sa",
     "\xC3\x84sa-cod.zor"},
    {"Line_And_Block_Characters", "\"\xE2\x94\x82\xE2\x96\x88z\"", "\xB3\xDBz",
     "\xE2\x94\x82\xE2\x96\x88z-cod.zor"},
    {"Spaces_Then_A_Slash", "\"B / x\"", "B / x", "B_x-cod.zor"},
};

class Handle_In_A_Run : public ::testing::TestWithParam<Handle_Case> {};

TEST_P(Handle_In_A_Run, Lands_In_The_Current_Directory_With_The_Answer_As_Typed) {
    const Handle_Case& c = GetParam();
    reliability::Temp_Dir base("appgen-handles");
    const fs::path dir = base.path / "run";
    const fs::path out = base.path / "out";
    fs::create_directory(dir);
    fs::create_directory(out);
    const std::string keys = std::string("\"c\" ") + c.keys + " F10 Alt-X";
    ASSERT_EQ(reliability::Run_Appgen_In(dir, {"--headless", "--keys", keys, "--snap-dir", out.string()}), 0);

    EXPECT_EQ(Entries(dir), std::set<std::string>{c.file});
    EXPECT_EQ(reliability::Read_All(dir / c.file), Lines(c.answer, 13));
    EXPECT_EQ(Entries(base.path), (std::set<std::string>{"run", "out"})) << "written beside the directory";
}

INSTANTIATE_TEST_SUITE_P(Handles, Handle_In_A_Run, ::testing::ValuesIn(Handle_Cases),
                         reliability::Case_Name());

// The run's directory is a file system of two pages: the earlier file takes
// one and a filler the rest.
class Full_Disk_Run : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a small file system of its own needs root to mount";
        ASSERT_FALSE(base.path.empty());
        dir = base.path / "run";
        out = base.path / "out";
        fs::create_directory(dir);
        fs::create_directory(out);
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
        mounted = true;
        std::ofstream(dir / "Blue-cod.zor", std::ios::binary) << Earlier;
        FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    void TearDown() override {
        if (mounted && umount(dir.c_str()) != 0) umount2(dir.c_str(), MNT_DETACH);
    }

    const std::string Earlier = "Old Fox\r\nearlier answers\r\n";
    reliability::Temp_Dir base{"appgen-full-disk"};
    fs::path dir, out;
    bool mounted = false;
};

TEST_F(Full_Disk_Run, Is_Reported_And_Leaves_The_Earlier_File_Whole) {
    const std::string keys = "\"c\" \"Blue Fox\" Tab \"keep me\" F10 Snap Space Esc Alt-X";
    ASSERT_EQ(reliability::Run_Appgen_In(dir, {"--headless", "--keys", keys, "--snap-dir", out.string()}), 0);

    const std::string snap = reliability::Read_All(out / "snap-1.json");
    EXPECT_NE(snap.find("Can't save Blue-cod.zor: disk write error (DOS error 101) - press a key"),
              std::string::npos)
        << "the person was not told on the prompt row";
    EXPECT_EQ(reliability::Read_All(dir / "Blue-cod.zor"), Earlier) << "the earlier file was damaged";
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"Blue-cod.zor", "filler"})) << "a temporary file was left";
}

}  // namespace
