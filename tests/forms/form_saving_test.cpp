/*
 * Drives the coder form with queued keys, then inspects the disk and the recorded screens to pin
 * down where a save may write and what happens when it can't. One group feeds handles that carry
 * path characters, another test plants a symbolic link under the file's name. The failing saves
 * share a fixture that sets up an obstacle and registers a function to remove it; half the cases
 * hook that function to a key, so the obstacle goes while the form is still running.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "forms/form_catalogue.h"
#include "forms_fixture.h"
#include "platform/files.h"
#include "screen/string_utils.h"

namespace forms_test {
namespace {

using forms_test::PrintTo;

namespace fs = std::filesystem;

constexpr uint8_t Prompt_Attr = 0x0F;

struct Escape_Case {
    const char* name;
    const char* handle;
};

// Each handle has its separator within the first four characters, the part that goes into the file
// name, so a/bc asks for a/bc-cod.zor.
const Escape_Case Escape_Cases[] = {
    {"Parent_Directory", "../x"}, {"Slash_Alone", "/"},   {"Leading_Slash", "/ab"},
    {"Inner_Slash", "a/bc"},      {"Backslash", "..\\x"},
};

class Handle_Paths : public Form_Test, public ::testing::WithParamInterface<Escape_Case> {};

TEST_P(Handle_Paths, Handle_With_Path_Characters_Saves_Inside_The_Directory) {
    const std::string handle = GetParam().handle;
    const std::string dos_name = screen::First_Chars(4, handle) + "-cod.zor";
    // Noted before the run, so that a file already at the root is neither blamed on the save nor
    // deleted. The handle ../x counts here too, since the parent of the root is the root itself.
    const bool root_file_before = fs::exists("/" + dos_name);
    Type(handle);
    Press(Key::F10);
    ASSERT_EQ(Run(forms::Coder_Form), -1);

    EXPECT_EQ(Entries(dir), std::set<std::string>{platform::Host_File_Name(dos_name)});
    EXPECT_EQ(Entries(outside), std::set<std::string>{"work"}) << "a file was written above the directory";
    if (!root_file_before) {
        EXPECT_FALSE(fs::exists("/" + dos_name)) << "a file was written at the root";
        std::error_code ignored;
        fs::remove("/" + dos_name, ignored);
    }
    EXPECT_EQ(File_Bytes(dir / platform::Host_File_Name(dos_name)), Lines({handle}, 13));
}

INSTANTIATE_TEST_SUITE_P(Handles, Handle_Paths, ::testing::ValuesIn(Escape_Cases), Case_Name());

TEST_F(Form_Test, Planted_Link_Is_Replaced_Not_Followed) {
    Write_File(outside / "precious.txt", "precious\r\n");
    // Opening this name for writing would follow the link and truncate precious.txt, so the save
    // has to replace the directory entry itself.
    fs::create_symlink(outside / "precious.txt", dir / "Blue-cod.zor");
    Type("Blue Fox");
    Press(Key::F10);
    ASSERT_EQ(Run(forms::Coder_Form), -1);
    EXPECT_FALSE(fs::is_symlink(dir / "Blue-cod.zor")) << "the link is still there";
    EXPECT_EQ(File_Bytes(dir / "Blue-cod.zor"), Lines({"Blue Fox"}, 13));
    EXPECT_EQ(File_Bytes(outside / "precious.txt"), "precious\r\n") << "the save wrote through the link";
}

// A save that fails: what stands in the way, and how it is mended.
enum class Trouble { Read_Only, Full_Disk, Directory_Name };

struct Failure_Case {
    const char* name;
    Trouble trouble;
    bool mend_and_save;  // otherwise Esc after the report
    uint16_t dos_error;
};

const Failure_Case Failure_Cases[] = {
    {"Read_Only_Then_Esc", Trouble::Read_Only, false, 5},
    {"Read_Only_Mended_Then_F10", Trouble::Read_Only, true, 5},
    {"Full_Disk_Then_Esc", Trouble::Full_Disk, false, 101},
    {"Full_Disk_Mended_Then_F10", Trouble::Full_Disk, true, 101},
    {"Directory_Name_Then_Esc", Trouble::Directory_Name, false, 5},
    {"Directory_Name_Mended_Then_F10", Trouble::Directory_Name, true, 5},
};

const std::string Earlier_File = "Old Fox\r\nearlier answers\r\n";

class Failed_Save : public Form_Test, public ::testing::WithParamInterface<Failure_Case> {
protected:
    // The order matters: a mount stays busy while the current directory is inside it, later mounts
    // go before earlier ones, and the fixture's own teardown runs last, on a directory made
    // writable again. That chmod is for the Esc cases, where mend_ never ran.
    void TearDown() override {
        fs::current_path(outside);
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            if (umount(it->c_str()) != 0) umount2(it->c_str(), MNT_DETACH);
        }
        chmod(dir.c_str(), 0755);
        Form_Test::TearDown();
    }

    // A small file system of its own as the current directory.
    bool Mount_Here(const char* name, const char* options) {
        const fs::path at = outside / name;
        fs::create_directory(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) return false;
        // Recorded only after mount succeeded, so teardown never unmounts a plain directory.
        // Entering the directory also has to wait for the mount, or the form would save into the
        // one hidden beneath it.
        mounts_.push_back(at);
        work = at;
        fs::current_path(work);
        return true;
    }

    bool Remount(unsigned long flags, const char* options) {
        return mount("tmpfs", work.c_str(), "tmpfs", MS_REMOUNT | flags, options) == 0;
    }

    // Puts the trouble in place; an empty text when it can, else why not.
    std::string Make_Trouble(Trouble trouble) {
        switch (trouble) {
            case Trouble::Read_Only:
                return Make_Read_Only();
            case Trouble::Full_Disk:
                return Make_Full_Disk();
            case Trouble::Directory_Name:
                fs::create_directory(work / "Blue-cod.zor");
                // A directory with a file inside can't be replaced by a plain rename or rmdir, and
                // inside.txt shows later whether its contents survived.
                Write_File(work / "Blue-cod.zor" / "inside.txt", "inside\r\n");
                mend_ = [this] { fs::remove_all(work / "Blue-cod.zor"); };
                return {};
        }
        return "unknown trouble";
    }

    std::string Make_Read_Only() {
        Write_File(work / "Blue-cod.zor", Earlier_File);
        chmod(work.c_str(), 0555);
        // Mode bits don't bind root, so access tells whether 0555 really shuts this process out.
        // If not, the mode is put back and a read-only mount does the job.
        if (access(work.c_str(), W_OK) != 0) {
            mend_ = [this] { chmod(work.c_str(), 0755); };
            return {};
        }
        chmod(work.c_str(), 0755);
        if (geteuid() != 0 || !Mount_Here("read-only", "size=64k")) {
            return "running as root: a read-only directory stays writable and no file system can be mounted";
        }
        // By now work names the mount, which is empty; the earlier file must go in before the
        // remount forbids writing.
        Write_File(work / "Blue-cod.zor", Earlier_File);
        if (!Remount(MS_RDONLY, "size=64k")) return "cannot make the mounted file system read-only";
        mend_ = [this] { Remount(0, "size=64k"); };
        return {};
    }

    // Two pages: the earlier file takes one, the filler the other, so taking
    // the filler away makes room for the new file beside the old one.
    std::string Make_Full_Disk() {
        if (geteuid() != 0) return "filling a file system needs root to mount a small one";
        if (!Mount_Here("full", "size=8k")) {
            return std::string("cannot mount a small tmpfs: ") + strerror(errno);
        }
        Write_File(work / "Blue-cod.zor", Earlier_File);
        FILE* filler = std::fopen((work / "filler").c_str(), "wb");
        if (filler == nullptr) return "cannot make the filler file";
        const std::string block(512, 'f');
        // The flush after each block pushes it past the stdio buffer, so the loop sees a full disk
        // at once. With 4096-byte pages eight blocks fit and the ninth fails.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        if (fs::file_size(work / "filler") == 0) return "the small file system did not fill";
        mend_ = [this] { fs::remove(work / "filler"); };
        return {};
    }

    fs::path work;
    std::function<void()> mend_;

private:
    std::vector<fs::path> mounts_;
};

// Keys: handle, Tab, answer 2, F10 (the save fails), a key for the report,
// then Esc or F10.
constexpr std::size_t F10_Moment = 16;
// Counting from 0: Blue Fox is keys 0 to 7, Tab 8, keep me 9 to 15, F10 16, the report's key 17
// and the last key 18.
constexpr std::size_t Report_Moment = 17;
constexpr std::size_t Back_Moment = 18;

TEST_P(Failed_Save, Failed_Save_Reports_And_Keeps_The_Form_And_Earlier_File) {
    const Failure_Case& c = GetParam();
    work = dir;
    if (const std::string why = Make_Trouble(c.trouble); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::set<std::string> entries_before = Entries(work);

    Type("Blue Fox");
    Press(Key::Tab);
    Type("keep me");
    Press(Key::F10);
    Press(Key::Space);
    Press(c.mend_and_save ? Key::F10 : Key::Esc);
    // The mending runs as the program reads Space, when the save has already failed, so the
    // following F10 finds the way clear.
    if (c.mend_and_save) On_Key(Report_Moment, mend_);

    ASSERT_EQ(Run(forms::Coder_Form), -1) << "the form did not come back after the failed save";
    // Nineteen keys read, no more and no fewer; it also guards the indexing below.
    ASSERT_EQ(Moments().size(), Back_Moment + 1);
    const Key_Moment& at_f10 = Moments()[F10_Moment];
    const Key_Moment& report = Moments()[Report_Moment];
    const Key_Moment& back = Moments()[Back_Moment];

    const std::string text =
        "Can't save Blue-cod.zor: " + std::string(platform::Dos_Error_Text(c.dos_error)) + " (DOS error " +
        std::to_string(c.dos_error) + ") - press a key";
    EXPECT_EQ(report.Row(24), screen::Centre_Align(text, 80, ' '));
    for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(report.Attr(col, 24), Prompt_Attr) << "report colour at column " << col;
    }
    for (int row = 1; row <= 25; ++row) {
        if (row != 24) {
            EXPECT_EQ(report.Row(row), at_f10.Row(row)) << "the report changed row " << row;
        }
    }
    EXPECT_EQ(back.page, at_f10.page) << "the form did not come back as it was";
    EXPECT_EQ(back.cursor_col, at_f10.cursor_col) << "not back on the same field";
    EXPECT_EQ(back.cursor_row, at_f10.cursor_row) << "not back on the same field";

    if (c.mend_and_save) {
        EXPECT_EQ(File_Bytes(work / "Blue-cod.zor"), Lines({"Blue Fox", "keep me"}, 13));
        std::set<std::string> entries_after = entries_before;
        // Erasing filler does nothing for the other troubles, and inserting a name already present
        // changes nothing, so one expected set fits all three and shows up any leftover temporary
        // file.
        entries_after.erase("filler");
        entries_after.insert("Blue-cod.zor");
        EXPECT_EQ(Entries(work), entries_after);
    } else {
        EXPECT_EQ(Entries(work), entries_before) << "a file was left behind";
        if (c.trouble == Trouble::Directory_Name) {
            EXPECT_EQ(File_Bytes(work / "Blue-cod.zor" / "inside.txt"), "inside\r\n");
        } else {
            EXPECT_EQ(File_Bytes(work / "Blue-cod.zor"), Earlier_File) << "the earlier file was damaged";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Troubles, Failed_Save, ::testing::ValuesIn(Failure_Cases), Case_Name());

TEST_F(Form_Test, Alt_X_At_Save_Report_Ends_Program_Without_Saving) {
    // The directory makes the save fail without needing root, which brings up the report; Alt-X
    // there must halt with 77, where a form that returned would give -1.
    fs::create_directory(dir / "Blue-cod.zor");
    Type("Blue Fox");
    Press(Key::F10);
    Press(Key::Alt_X);
    EXPECT_EQ(Run(forms::Coder_Form), Alt_X_Exit_Code);
    EXPECT_TRUE(fs::is_directory(dir / "Blue-cod.zor"));
    EXPECT_EQ(Entries(dir), std::set<std::string>{"Blue-cod.zor"});
}

}  // namespace
}  // namespace forms_test
