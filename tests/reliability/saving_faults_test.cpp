// Saving when the host gets in the way: limits that make the write or the
// create fail, a current directory that is gone, and names planted before
// the save (links, a hard link, a named pipe). A failed save tells the
// person why, keeps the answers in the form and any earlier file whole; a
// planted name is replaced and what it pointed at is left alone. Nothing is
// ever written outside the current directory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "case_names.h"
#include "fieldio/field_table.h"
#include "forms/form_catalogue.h"
#include "platform/files.h"
#include "platform/video_memory.h"
#include "screen/keyboard.h"
#include "screen/screen_writes.h"
#include "screen/string_utils.h"
#include "screen/window_stack.h"
#include "support/files.h"
#include "support/test_host.h"

namespace {

using reliability::PrintTo;

namespace fs = std::filesystem;

const std::string Earlier_File = "Old Fox\r\nearlier answers\r\n";
const std::string File_Name = "Blue-cod.zor";

std::string File_Bytes(const fs::path& path) {
    if (!std::filesystem::exists(path)) return "<no file " + path.string() + ">";
    return test_support::Read_File(path);
}

void Write_File(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The coder form's 13 lines for the two answers the cases type.
std::string Saved_Answers() {
    std::string lines = "Blue Fox\r\nkeep me\r\n";
    for (int i = 3; i <= 13; ++i)
        lines += "\r\n";
    return lines;
}

// The rows the person saw each time the program read a key.
std::vector<std::vector<std::string>> Moments;
// What to do as the program reads the F10 and the report's key.
std::function<void()> At_F10, At_Report;
constexpr std::size_t F10_Moment = 16;  // handle, Tab, answer, F10
constexpr std::size_t Report_Moment = 17;

void Watch(uint8_t&) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row)
        rows.push_back(test_support::Row_Text(row));
    Moments.push_back(rows);
    if (Moments.size() == F10_Moment + 1 && At_F10) At_F10();
    if (Moments.size() == Report_Moment + 1 && At_Report) At_Report();
}

// A machine with the forms' modules, in a fresh directory `dir` inside a
// fresh directory `outside` where nothing may be written.
class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "appgen-saving-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        outside = pattern;
        dir = outside / "work";
        fs::create_directory(dir);
        fs::current_path(dir);
        test_support::Boot();
        screen::Screen_Init();
        screen::Keyboard_Init();
        screen::Window_Init();
        fieldio::Field_Engine_Init();
        Moments.clear();
        At_F10 = nullptr;
        At_Report = nullptr;
        screen::Set_Key_Hook(Watch);
    }
    void TearDown() override {
        Restore_Limits();
        screen::Key_Defaults();
        At_F10 = nullptr;
        At_Report = nullptr;
        fs::current_path(home_);
        std::error_code ignored;
        fs::remove_all(outside, ignored);
    }

    // The handle and one more answer, then F10.
    static void Type_Answers_And_Save() {
        test_support::Queue_Text("Blue Fox");
        test_support::Queue_Key(9, 15);
        test_support::Queue_Text("keep me");
        test_support::Queue_Extended(68);
    }

    void Limit(int resource, rlim_t value) {
        rlimit old{};
        getrlimit(resource, &old);
        saved_limits_.push_back({resource, old});
        rlimit lowered = old;
        lowered.rlim_cur = value;
        setrlimit(resource, &lowered);
    }

    void Restore_Limits() {
        for (auto it = saved_limits_.rbegin(); it != saved_limits_.rend(); ++it)
            setrlimit(it->first, &it->second);
        saved_limits_.clear();
    }

    fs::path outside, dir;

private:
    fs::path home_;
    std::vector<std::pair<int, rlimit>> saved_limits_;
};

// What stands in the way of the save, and whether it is taken away while
// the report is shown (then F10 saves) or not (then Esc leaves).
enum class Fault { File_Size_Limit, No_File_Handles, Directory_Removed };

struct Fault_Case {
    const char* name;
    Fault fault;
    uint16_t dos_error;
    bool mend_and_save;
};

const Fault_Case Fault_Cases[] = {
    {"File_Size_Limit_Then_Esc", Fault::File_Size_Limit, platform::Dos_Disk_Write_Error, false},
    {"File_Size_Limit_Lifted_Then_F10", Fault::File_Size_Limit, platform::Dos_Disk_Write_Error, true},
    {"No_File_Handles_Then_Esc", Fault::No_File_Handles, platform::Dos_Too_Many_Open_Files, false},
    {"No_File_Handles_Freed_Then_F10", Fault::No_File_Handles, platform::Dos_Too_Many_Open_Files, true},
    {"Current_Directory_Removed_Then_Esc", Fault::Directory_Removed, platform::Dos_File_Not_Found, false},
};

class Failing_Save : public Saving, public ::testing::WithParamInterface<Fault_Case> {
protected:
    void TearDown() override {
        Saving::TearDown();
        std::signal(SIGXFSZ, SIG_DFL);
    }

    // The lowest free descriptor: with the limit there, the next open fails.
    static rlim_t Lowest_Free_Descriptor() {
        const int fd = dup(0);
        close(fd);
        return static_cast<rlim_t>(fd);
    }

    void Make_Fault(Fault fault) {
        switch (fault) {
            case Fault::File_Size_Limit:
                std::signal(SIGXFSZ, SIG_IGN);
                Limit(RLIMIT_FSIZE, 16);
                break;
            case Fault::No_File_Handles:
                Limit(RLIMIT_NOFILE, Lowest_Free_Descriptor());
                break;
            case Fault::Directory_Removed:
                fs::remove_all(dir);
                break;
        }
    }
};

TEST_P(Failing_Save, Person_Is_Told_And_Answers_And_Earlier_File_Stay) {
    const Fault_Case& c = GetParam();
    const bool earlier = c.fault != Fault::Directory_Removed;
    if (earlier) Write_File(dir / File_Name, Earlier_File);
    // In place just before the save, so that nothing else meets it.
    At_F10 = [this, &c] { Make_Fault(c.fault); };
    Type_Answers_And_Save();
    test_support::Queue_Char(' ');
    if (c.mend_and_save) {
        At_Report = [this] { Restore_Limits(); };
        test_support::Queue_Extended(68);
    } else {
        test_support::Queue_Key(27, 1);
    }

    ASSERT_EQ(test_support::Run_Until_Halt(forms::Coder_Form), -1) << "the form did not come back";
    Restore_Limits();
    ASSERT_EQ(Moments.size(), Report_Moment + 2);

    const std::string told = "Can't save " + File_Name + ": " +
                             std::string(platform::Dos_Error_Text(c.dos_error)) + " (DOS error " +
                             std::to_string(c.dos_error) + ") - press a key";
    EXPECT_EQ(Moments[Report_Moment][23], screen::Centre_Align(told, 80, ' '));
    const std::vector<std::string>& back = Moments[Report_Moment + 1];
    EXPECT_EQ(back[7].substr(14, 21), "Blue Fox" + std::string(13, '\xFA')) << "the handle left the form";
    EXPECT_EQ(back[8].substr(14, 21), "keep me" + std::string(14, '\xFA')) << "the answer left the form";

    const std::set<std::string> outside_now =
        earlier ? std::set<std::string>{"work"} : std::set<std::string>{};
    EXPECT_EQ(Entries(outside), outside_now) << "a file was written outside the current directory";
    if (!earlier) return;
    EXPECT_EQ(File_Bytes(dir / File_Name), c.mend_and_save ? Saved_Answers() : Earlier_File);
    EXPECT_EQ(Entries(dir), std::set<std::string>{File_Name}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Faults, Failing_Save, ::testing::ValuesIn(Fault_Cases), reliability::Case_Name());

// Something planted under the file's name before the save.
struct Plant_Case {
    const char* name;
    void (*plant)(const fs::path& at, const fs::path& outside);
    void (*check_untouched)(const fs::path& outside);
};

const Plant_Case Plant_Cases[] = {
    {"Link_To_A_Directory",
     [](const fs::path& at, const fs::path& outside) {
         fs::create_directory(outside / "victim");
         fs::create_directory_symlink(outside / "victim", at);
     },
     [](const fs::path& outside) {
         EXPECT_TRUE(Entries(outside / "victim").empty()) << "written into the linked directory";
     }},
    {"Dangling_Link",
     [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside / "nothing", at); },
     [](const fs::path& outside) {
         EXPECT_FALSE(fs::exists(outside / "nothing")) << "the link was followed";
     }},
    {"Hard_Link_To_A_File_Outside",
     [](const fs::path& at, const fs::path& outside) {
         Write_File(outside / "precious.txt", "precious\r\n");
         fs::create_hard_link(outside / "precious.txt", at);
     },
     [](const fs::path& outside) {
         EXPECT_EQ(File_Bytes(outside / "precious.txt"), "precious\r\n") << "written through the hard link";
     }},
    {"Named_Pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
     [](const fs::path&) {}},
};

class Planted_Name : public Saving, public ::testing::WithParamInterface<Plant_Case> {};

TEST_P(Planted_Name, Is_Replaced_By_The_Answers_And_Its_Target_Left_Alone) {
    const Plant_Case& c = GetParam();
    c.plant(dir / File_Name, outside);
    const std::set<std::string> outside_before = Entries(outside);
    Type_Answers_And_Save();
    ASSERT_EQ(test_support::Run_Until_Halt(forms::Coder_Form), -1);

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / File_Name)))
        << "the planted name is still there";
    EXPECT_EQ(File_Bytes(dir / File_Name), Saved_Answers());
    EXPECT_EQ(Entries(dir), std::set<std::string>{File_Name});
    EXPECT_EQ(Entries(outside), outside_before) << "something appeared outside the current directory";
    c.check_untouched(outside);
}

INSTANTIATE_TEST_SUITE_P(Plants, Planted_Name, ::testing::ValuesIn(Plant_Cases), reliability::Case_Name());

}  // namespace
