// Saving where a handle or the directory would do harm: a handle that
// reads as a path, a planted link, a name already taken by a directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"
#include "support/files.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;

// Binary mode writes the bytes as given, and the unnamed stream is closed at the end of the
// statement, so the file is complete before the program starts.
void Write_File(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// typed and handle differ where the key script has its own escape: a doubled backslash in the
// script is one backslash in the form.
struct Path_Case {
    const char* name;
    const char* typed;       // in the key script
    const char* handle;      // as it reaches the form
    const char* file;        // where it must land, in the run's directory
    // Null where no fixed path outside is watched. For "../x" the file would land beside the run's
    // directory, which the test checks for all cases.
    const char* escaped_to;  // where a path would have put it outside
};

// Slashes and backslashes become "_", and a name that would begin with a dot gets a "_" in front:
// "../x" turns into ".._x" and then "_.._x". The cut to four comes first, so "/lead" keeps "/lea"
// and gives "_lea".
const Path_Case Path_Cases[] = {
    {"Parent_Directory", "../x", "../x", "_.._x-cod.zor", nullptr},
    {"Root_Directory", "/etc", "/etc", "_etc-cod.zor", "/etc-cod.zor"},
    {"Leading_Slash_Cut_To_Four", "/lead", "/lead", "_lea-cod.zor", "/lea-cod.zor"},
    {"Inner_Slash", "a/b", "a/b", "a_b-cod.zor", nullptr},
    {"Backslash", "a\\\\b", "a\\b", "a_b-cod.zor", nullptr},
};

class Path_Handle : public ::testing::TestWithParam<Path_Case> {};

TEST_P(Path_Handle, Saves_Inside_The_Directory_Under_A_Mapped_Name) {
    const Path_Case& c = GetParam();
    // A file that was at that path before the run says nothing about this save. Remembering it
    // keeps the test from failing over it and from deleting it.
    const bool there_before = c.escaped_to != nullptr && fs::exists(c.escaped_to);
    const e2e::Run run = Run_Prepared(std::string("\"c\" \"") + c.typed + "\" F10 Alt-X",
                                      [](const fs::path&, const fs::path&) {});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(Written_Files(run), std::set<std::string>{c.file});
    // The mapping is for the file name alone; the first line still holds the handle with its
    // slashes.
    EXPECT_EQ(run.File(c.file), Lines({c.handle}, 13));
    EXPECT_EQ(Entries(run.dir.parent_path()), (std::set<std::string>{"run", "outside", "stdout", "stderr"}))
        << "written beside the run's directory";
    if (c.escaped_to != nullptr && !there_before) {
        EXPECT_FALSE(fs::exists(c.escaped_to)) << "written at " << c.escaped_to;
        std::error_code ignored;
        // After a failed check the stray file is removed, or the next run would find it there
        // beforehand and skip the check.
        fs::remove(c.escaped_to, ignored);
    }
}

INSTANTIATE_TEST_SUITE_P(Mapped_Names, Path_Handle, ::testing::ValuesIn(Path_Cases), Case_Name());

struct Link_Case {
    const char* name;
    bool target_exists;
};

const Link_Case Link_Cases[] = {{"To_A_File_Outside", true}, {"Dangling_To_Outside", false}};

class Planted_Link : public ::testing::TestWithParam<Link_Case> {};

// The link has the very name that "Blue Fox" leads to. With a target, writing through the link
// would change its text; with a dangling link, it would create the target. The two cases are told
// apart after the run by what lies in the outside directory.
TEST_P(Planted_Link, Is_Replaced_By_The_Application_Not_Followed) {
    const bool target_exists = GetParam().target_exists;
    fs::path outside_dir;
    const e2e::Run run =
        Run_Prepared("\"c\" \"Blue Fox\" F10 Alt-X", [&](const fs::path& dir, const fs::path& outside) {
            // The callback runs inside Run_Prepared, so the path is copied out for the checks that
            // follow.
            outside_dir = outside;
            if (target_exists) Write_File(outside / "precious.txt", "precious\r\n");
            fs::create_symlink(outside / "precious.txt", dir / "Blue-cod.zor");
        });
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_FALSE(fs::is_symlink(run.dir / "Blue-cod.zor")) << "the link is still there";
    EXPECT_EQ(run.File("Blue-cod.zor"), Lines({"Blue Fox"}, 13));
    EXPECT_EQ(Written_Files(run), std::set<std::string>{"Blue-cod.zor"});
    if (target_exists) {
        EXPECT_EQ(test_support::Read_File(outside_dir / "precious.txt"), "precious\r\n")
            << "written through the link";
        EXPECT_EQ(Entries(outside_dir), std::set<std::string>{"precious.txt"});
    } else {
        EXPECT_EQ(Entries(outside_dir), std::set<std::string>{}) << "the link's target was made";
    }
}

INSTANTIATE_TEST_SUITE_P(Saving, Planted_Link, ::testing::ValuesIn(Link_Cases), Case_Name());

// The directory takes the name that the handle "Blue Fox" will lead to. The file inside it shows
// afterwards whether the directory was emptied or replaced.
void Plant_Directory(const fs::path& dir, const fs::path&) {
    fs::create_directory(dir / "Blue-cod.zor");
    Write_File(dir / "Blue-cod.zor" / "inside.txt", "inside\r\n");
}

// The whole row of 80 columns: 66 characters of text with 7 blanks on either side.
const std::string Report_Row =
    "       Can't save Blue-cod.zor: access denied (DOS error 5) - press a key       ";

// The planted directory itself counts among the written names, so it is the one entry expected; a
// leftover temporary file would be a second.
void Expect_Directory_Untouched(const e2e::Run& run) {
    EXPECT_EQ(Written_Files(run), std::set<std::string>{"Blue-cod.zor"}) << "a file was left behind";
    EXPECT_TRUE(fs::is_directory(run.dir / "Blue-cod.zor"));
    EXPECT_EQ(Entries(run.dir / "Blue-cod.zor"), std::set<std::string>{"inside.txt"});
    EXPECT_EQ(test_support::Read_File(run.dir / "Blue-cod.zor" / "inside.txt"), "inside\r\n");
    EXPECT_TRUE(run.Events("file_close").empty());
}

// The snapshots are 1 the form, 2 the first report, 3 the form after Space, 4 the second report
// and 5 the menu after Esc. Trying twice shows that the first refusal leaves the form able to save
// again.
TEST(Failed_Save, Reports_On_Row_24_Then_Keeps_The_Form_For_Another_Try_Or_Esc) {
    const e2e::Run run = Run_Prepared(
        "\"c\" \"Blue Fox\" Tab \"keep me\" Snap F10 Snap Space Snap F10 Snap Space Esc Snap Alt-X",
        Plant_Directory);
    ASSERT_EQ(run.status, 0) << run.err;

    const Json form = run.Snap(1);
    for (const int report : {2, 4}) {
        const Json shown = run.Snap(report);
        EXPECT_EQ(Row_Chars(shown, 24), Report_Row) << "snapshot " << report;
        EXPECT_EQ(Row_Attrs(shown, 24), std::string(80, '\x0F')) << "snapshot " << report;
        EXPECT_EQ(Differences(Page(shown), Page(form), [](int, int row) { return row != 24; }), "")
            << "the report changed more than row 24, snapshot " << report;
    }
    const Json back = run.Snap(3);
    EXPECT_EQ(Differences(Page(back), Page(form)), "") << "the form did not come back as it was";
    EXPECT_EQ(back["cursor"], form["cursor"]) << "not back on the same field";
    EXPECT_EQ(Bar_Entry(run.Snap(5)), 1) << "Esc did not go back to the menu";
    Expect_Directory_Untouched(run);
    // Each refusal is traced with the name the file was for.
    const std::vector<Json> refused = run.Events("file_refused");
    ASSERT_EQ(refused.size(), 2u);
    for (const Json& event : refused)
        EXPECT_EQ(event["name"], "Blue-cod.zor");
}

TEST(Failed_Save, Answers_Kept_After_The_Report_Are_Saved_Once_The_Name_Is_Free) {
    // The directory in the way is inside the run's directory, so the
    // answers go through the report and on under another handle.
    const e2e::Run run = Run_Prepared(
        "\"c\" \"Blue Fox\" Tab \"keep me\" F10 Space Shift-Tab Home Del \"G\" F10 Alt-X", Plant_Directory);
    ASSERT_EQ(run.status, 0) << run.err;
    // Shift-Tab goes from field 2 back to the handle, where Home, Del and "G" turn "Blue Fox" into
    // "Glue Fox". The second answer was typed before the refusal and must still be there.
    EXPECT_EQ(run.File("Glue-cod.zor"), Lines({"Glue Fox", "keep me"}, 13));
    EXPECT_EQ(Written_Files(run), (std::set<std::string>{"Blue-cod.zor", "Glue-cod.zor"}));
}

// Alt-X is pressed while the report waits for a key, so it must end the program and not merely
// close the report.
TEST(Failed_Save, Alt_X_At_The_Report_Ends_The_Program_With_Nothing_Written) {
    const e2e::Run run = Run_Prepared("\"c\" \"Blue Fox\" F10 Alt-X", Plant_Directory);
    ASSERT_EQ(run.status, 0) << run.err;
    Expect_Exit_Screen(run);
    Expect_Directory_Untouched(run);
}

}  // namespace
}  // namespace e2e_runs
