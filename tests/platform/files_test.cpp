/*
 * Checks how saved text files reach the disk: lines go through a Text_File into a temporary file,
 * and the close gives it its real name. The fixture gives each save case a directory of its own,
 * so contents, leftovers and DOS error numbers can be compared exactly. Trace_Capture records what
 * the platform reports during a save and must exist before the save it watches.
 * Keep_Existing_Files switches a mode that outlasts the Text_File, so the cases that turn it on
 * turn it off again. Table-driven cases cover the mapping of names and errors.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_host.h"
#include "trace_capture.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Each case runs in a fresh directory of its own, the current directory
// while it runs.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::Boot();
        previous = fs::current_path();
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
        // holds the finished path afterwards.
        std::string pattern = (fs::temp_directory_path() / "appgen-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
    }
    void TearDown() override {
        // Step out before removing the directory: a process left standing in a removed one could
        // not read its current path in the next SetUp.
        fs::current_path(previous);
        // The read-only case takes away the owner's write permission, and entries of a directory
        // without it could not be unlinked by remove_all.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // Everything in the directory, hidden temporary files included.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order. Sorting by byte value lets the cases compare whole
        // lists: a leading dot comes before letters, and capitals before small letters.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Create, one line, close: the close's DOS error (or the create's).
    static uint16_t Save(const std::string& name, const std::string& line) {
        Text_File file;
        if (const uint16_t error = File_Rewrite(file, name); error != Dos_Ok) return error;
        // The write's result can be dropped here because a failed write is reported again by the
        // close, as the file size limit case shows.
        File_Write_Line(file, line);
        return File_Close(file);
    }
    // Where the process stood before SetUp; TearDown goes back there.
    fs::path previous;
    fs::path dir;
};

TEST_F(Files, Lines_Land_Byte_For_Byte_With_Cr_Lf) {
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "Bob-cod.zor"), Dos_Ok);
    EXPECT_EQ(File_Write_Line(file, "Bob"), Dos_Ok);
    EXPECT_EQ(File_Write_Line(file, ""), Dos_Ok);
    EXPECT_EQ(File_Write_Line(file, "caf\x82 \xB3\xFF"), Dos_Ok);  // code page 437 bytes stay as they are
    EXPECT_EQ(File_Close(file), Dos_Ok);
    // The three lines hold 3, 0 and 7 bytes and each gains CR LF, so the file is 5 + 2 + 9 = 16
    // bytes long, with no end-of-file mark after them.
    EXPECT_EQ(test_support::Read_File(dir / "Bob-cod.zor"), std::string("Bob\r\n\r\ncaf\x82 \xB3\xFF\r\n"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Bob-cod.zor"}) << "no temporary file may be left";
}

TEST_F(Files, Nothing_Appears_Under_The_Name_Before_Close) {
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "new.zor"), Dos_Ok);
    File_Write_Line(file, "x");
    // The line is still in the temporary file here; the rename in File_Close is what makes the
    // name appear, so a save cut short leaves nothing half written under it.
    EXPECT_FALSE(fs::exists(dir / "new.zor"));
    File_Close(file);
    EXPECT_TRUE(fs::exists(dir / "new.zor"));
}

TEST_F(Files, Rewrite_Replaces_An_Earlier_File) {
    // The stream is a temporary, closed at the end of this statement, so its 32 bytes are on file
    // before the save starts. The new content has 5 bytes; writing over the old file without
    // cutting it would leave 27 old ones behind.
    std::ofstream(dir / "old.zor") << "earlier content that is longer\r\n";
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "old.zor"), Dos_Ok);
    File_Write_Line(file, "new");
    ASSERT_EQ(File_Close(file), Dos_Ok);
    EXPECT_EQ(test_support::Read_File(dir / "old.zor"), "new\r\n");
}

TEST_F(Files, New_File_Gets_The_Usual_Permissions) {
    // A new file's usual mode 0666 less a mask of 022 gives 0644. mkostemp creates files as 0600,
    // so a save that kept the temporary file's mode would fail here. The mask belongs to the whole
    // process and is put back afterwards.
    const mode_t old_mask = umask(022);
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "perm.zor"), Dos_Ok);
    ASSERT_EQ(File_Close(file), Dos_Ok);
    umask(old_mask);
    struct stat st {};
    ASSERT_EQ(stat("perm.zor", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Files, Planted_Link_Is_Replaced_Not_Followed) {
    std::ofstream(dir / "victim") << "precious";
    // Opening this name for writing would go through the link and overwrite the victim. A rename
    // onto it replaces the link itself, which leaves a regular file under the name.
    fs::create_symlink(dir / "victim", dir / "Evil-cod.zor");
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "Evil-cod.zor"), Dos_Ok);
    File_Write_Line(file, "answer");
    ASSERT_EQ(File_Close(file), Dos_Ok);
    EXPECT_EQ(test_support::Read_File(dir / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "Evil-cod.zor"));
    EXPECT_EQ(test_support::Read_File(dir / "Evil-cod.zor"), "answer\r\n");
}

TEST_F(Files, Name_Of_An_Existing_Directory_Is_Access_Denied) {
    fs::create_directory(dir / "taken.zor");
    Text_File file;
    // The directory is noticed at the create, before a line is accepted. The file then counts as
    // not open, so the write and the close both say so and no temporary file remains.
    EXPECT_EQ(File_Rewrite(file, "taken.zor"), Dos_Access_Denied);
    EXPECT_EQ(File_Write_Line(file, "x"), Dos_File_Not_Open);
    EXPECT_EQ(File_Close(file), Dos_File_Not_Open);
    EXPECT_TRUE(fs::is_directory(dir / "taken.zor"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.zor"});
}

TEST_F(Files, Failed_Rename_Removes_The_Temporary_File_And_Keeps_The_Target) {
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "late.zor"), Dos_Ok);
    File_Write_Line(file, "x");
    // The name is taken by a directory between create and close.
    fs::create_directory(dir / "late.zor");
    std::ofstream(dir / "late.zor" / "inside") << "kept";
    // Renaming a file onto a directory fails, and the close must then clean up by itself: it
    // removes the temporary file and leaves the directory with its content.
    EXPECT_EQ(File_Close(file), Dos_Access_Denied);
    EXPECT_EQ(Entries(), std::vector<std::string>{"late.zor"});
    EXPECT_EQ(test_support::Read_File(dir / "late.zor" / "inside"), "kept");
}

TEST_F(Files, Read_Only_Directory_Is_Access_Denied) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    // Root is not held back by permission bits, so the create would succeed and the case would
    // prove nothing.
    if (access(".", W_OK) == 0) GTEST_SKIP() << "this user can write to a read-only directory";
    Text_File file;
    EXPECT_EQ(File_Rewrite(file, "ro.zor"), Dos_Access_Denied);
    EXPECT_EQ(File_Close(file), Dos_File_Not_Open);
}

TEST_F(Files, Write_Failure_Is_A_Disk_Write_Error_And_Leaves_The_Old_File_Whole) {
    std::ofstream(dir / "full.zor") << "old answers\r\n";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, and that maps to DOS error 101.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering just the soft limit lets an ordinary user raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    Text_File file;
    const uint16_t opened = File_Rewrite(file, "full.zor");
    // Each line is 35 characters and CR LF, so 100 of them make 3700 bytes against the 64 allowed,
    // however the writes are buffered.
    for (int i = 0; i < 100; ++i)
        File_Write_Line(file, "a line of answers that will not fit");
    const uint16_t closed = File_Close(file);

    // Lift the limit before the first check after the save: it holds for the whole process, so a
    // failure message written to a log file could be cut off too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(opened, Dos_Ok);
    EXPECT_EQ(closed, Dos_Disk_Write_Error);
    EXPECT_EQ(test_support::Read_File(dir / "full.zor"), "old answers\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"full.zor"});
}

TEST_F(Files, Abandon_Removes_The_Temporary_File) {
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "dropped.zor"), Dos_Ok);
    // Abandoning ends the save without the rename. The Text_File then counts as not open, which is
    // why a later close reports an error instead of creating the file.
    File_Abandon(file);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(File_Close(file), Dos_File_Not_Open);
}

TEST_F(Files, Create_And_Close_Are_Traced_With_The_Host_Name) {
    platform_test::Trace_Capture trace;
    Text_File file;
    ASSERT_EQ(File_Rewrite(file, "\x84sa-mem.zor"), Dos_Ok);
    File_Close(file);
    const auto creates = trace.Of("file_create");
    ASSERT_EQ(creates.size(), 1u);
    // Byte 84 hex is a umlaut in code page 437 and becomes the two bytes C3 A4 in UTF-8. The trace
    // carries the converted name, the same one found in the directory.
    EXPECT_EQ(creates[0].text, "\xC3\xA4sa-mem.zor");
    EXPECT_EQ(trace.Of("file_close").size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "\xC3\xA4sa-mem.zor"));
}

// On a board no save replaces a file that is there: it takes the first
// free numbered name, the form's suffix kept at the end; a planted link is
// a taken name, never followed; the trace names the file written. A second
// save of one name replaces the file this run made for it.
TEST_F(Files, Keeping_Existing_Files_A_Save_Takes_The_First_Free_Name) {
    Keep_Existing_Files(true);
    std::ofstream(dir / "victim") << "precious";
    std::ofstream(dir / "SHAD-cod.zor") << "SHADOW's\r\n";
    fs::create_symlink(dir / "victim", dir / "SHAD~2-cod.zor");
    platform_test::Trace_Capture trace;
    // The plain name is taken by a file and ~2 by the link, so this save lands on ~3. The next
    // save of the same name goes back to ~3 instead of moving on to ~4.
    EXPECT_EQ(Save("SHAD-cod.zor", "SHADE"), Dos_Ok);
    EXPECT_EQ(Save("SHAD-cod.zor", "SHADY"), Dos_Ok);
    EXPECT_EQ(Save("notes.txt", "a"), Dos_Ok);
    EXPECT_EQ(Save("README", "c"), Dos_Ok);
    // Turning the mode on again forgets which files were made so far. notes.txt and README now
    // count as someone else's, so the next saves of them take ~2.
    Keep_Existing_Files(true);  // another caller
    EXPECT_EQ(Save("notes.txt", "b"), Dos_Ok);
    EXPECT_EQ(Save("README", "d"), Dos_Ok);
    Keep_Existing_Files(false);
    EXPECT_EQ(test_support::Read_File(dir / "SHAD-cod.zor"), "SHADOW's\r\n");
    EXPECT_EQ(test_support::Read_File(dir / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir / "SHAD~2-cod.zor"));
    EXPECT_EQ(test_support::Read_File(dir / "SHAD~3-cod.zor"), "SHADY\r\n");
    EXPECT_EQ(test_support::Read_File(dir / "notes.txt"), "a\r\n");
    // The number goes before the suffix, as in notes~2.txt and SHAD~3-cod.zor; README has no
    // suffix, so there it ends the name.
    EXPECT_EQ(test_support::Read_File(dir / "notes~2.txt"), "b\r\n");
    EXPECT_EQ(test_support::Read_File(dir / "README~2"), "d\r\n");
    std::vector<std::string> saved;
    for (const auto& record : trace.Of("file_close"))
        saved.push_back(record.text);
    EXPECT_EQ(saved, (std::vector<std::string>{"SHAD~3-cod.zor", "SHAD~3-cod.zor", "notes.txt", "README",
                                               "notes~2.txt", "README~2"}));
    // The eight are the victim, three SHAD names, two notes and two READMEs.
    EXPECT_EQ(Entries().size(), 8u) << "no temporary file may be left";
}

// The caller's own file moved away (the desk took it) or replaced by
// another's meanwhile: the next save of that name is a new file, and the
// other's stays.
TEST_F(Files, Keeping_Existing_Files_Another_Callers_File_Is_Never_Replaced) {
    Keep_Existing_Files(true);
    ASSERT_EQ(Save("SHAD-cod.zor", "mine"), Dos_Ok);
    fs::rename(dir / "SHAD-cod.zor", dir / "taken-away");
    // The name is the same but the file behind it is not, so remembering names alone would not do:
    // the save has to tell that this is no longer the file it made.
    std::ofstream(dir / "SHAD-cod.zor") << "theirs";
    EXPECT_EQ(Save("SHAD-cod.zor", "mine again"), Dos_Ok);
    Keep_Existing_Files(false);
    EXPECT_EQ(test_support::Read_File(dir / "SHAD-cod.zor"), "theirs");
    EXPECT_EQ(test_support::Read_File(dir / "SHAD~2-cod.zor"), "mine again\r\n");
}

// A run on a board makes at most Board_File_Limit new files; saving one of
// them again still works, a new one is refused and traced.
TEST_F(Files, Keeping_Existing_Files_A_Run_Makes_Only_A_Few_New_Files) {
    Keep_Existing_Files(true);
    platform_test::Trace_Capture trace;
    // Each name is new, so each save uses up one of the allowed files. Saving N0 again below
    // replaces a file already counted and therefore still works at the limit.
    for (int i = 0; i < Board_File_Limit; ++i)
        ASSERT_EQ(Save("N" + std::to_string(i) + "-cod.zor", "x"), Dos_Ok) << "file " << i;
    EXPECT_EQ(Save("MORE-cod.zor", "x"), Dos_Access_Denied);
    EXPECT_EQ(Save("N0-cod.zor", "again"), Dos_Ok);
    Keep_Existing_Files(false);
    EXPECT_FALSE(fs::exists(dir / "MORE-cod.zor"));
    EXPECT_EQ(test_support::Read_File(dir / "N0-cod.zor"), "again\r\n");
    EXPECT_EQ(Entries().size(), static_cast<std::size_t>(Board_File_Limit));
    const auto refused = trace.Of("file_refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "MORE-cod.zor");
    // Over_File_Limit travels in the same field as the system's errno values, and Refusal_Reason
    // has words of its own for it.
    EXPECT_EQ(platform_test::Trace_Capture::Value(refused[0], "errno"), Over_File_Limit);
}

// A refused save is traced with the name it was for and the errno, whose
// words the log gives.
TEST_F(Files, Refused_Save_Is_Traced_With_Name_And_Reason) {
    platform_test::Trace_Capture trace;
    fs::create_directory(dir / "gone");
    fs::current_path(dir / "gone");
    // The process still stands in the directory just removed, so creating a file by a relative
    // name fails with ENOENT.
    fs::remove(dir / "gone");
    Text_File file;
    EXPECT_EQ(File_Rewrite(file, "SHAD-cod.zor"), Dos_File_Not_Found);
    fs::current_path(dir);
    const auto refused = trace.Of("file_refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "SHAD-cod.zor");
    EXPECT_EQ(Refusal_Reason(static_cast<int>(platform_test::Trace_Capture::Value(refused[0], "errno")),
                             refused[0].text),
              "directory missing");
}

// EEXIST names the part before the form's suffix or the extension: SHADO-hq.zor gives SHADO and
// notes.txt gives notes. An errno without a phrase here, such as EIO, falls back to the system's
// own text.
TEST(Refusal_Reasons, Name_The_Cause_In_Words) {
    EXPECT_EQ(Refusal_Reason(ENOSPC, "SHAD-cod.zor"), "disk full");
    EXPECT_EQ(Refusal_Reason(EDQUOT, "SHAD-cod.zor"), "disk full");
    EXPECT_EQ(Refusal_Reason(EROFS, "SHAD-cod.zor"), "read-only");
    EXPECT_EQ(Refusal_Reason(EACCES, "SHAD-cod.zor"), "read-only");
    EXPECT_EQ(Refusal_Reason(ENOENT, "SHAD-cod.zor"), "directory missing");
    EXPECT_EQ(Refusal_Reason(EEXIST, "SHAD-cod.zor"), "all names of SHAD taken");
    EXPECT_EQ(Refusal_Reason(EEXIST, "SHADO-hq.zor"), "all names of SHADO taken");
    EXPECT_EQ(Refusal_Reason(EEXIST, "notes.txt"), "all names of notes taken");
    EXPECT_EQ(Refusal_Reason(Over_File_Limit, "SHAD-cod.zor"),
              "this caller has made " + std::to_string(Board_File_Limit) + " files, the most one may");
    EXPECT_EQ(Refusal_Reason(EIO, "SHAD-cod.zor"), std::strerror(EIO));
}

// Every numbered name taken: refused, the temporary file gone.
TEST_F(Files, Keeping_Existing_Files_With_Every_Name_Taken_Is_Refused) {
    std::ofstream(dir / "SHAD-cod.zor") << "";
    // The plain name and the numbers 2 to 9999 make 9999 files, which is also the count expected
    // at the end: the refused save adds nothing.
    for (int number = 2; number <= 9'999; ++number)
        std::ofstream(dir / ("SHAD~" + std::to_string(number) + "-cod.zor")) << "";
    Keep_Existing_Files(true);
    platform_test::Trace_Capture trace;
    EXPECT_EQ(Save("SHAD-cod.zor", "x"), Dos_Access_Denied);
    Keep_Existing_Files(false);
    const auto refused = trace.Of("file_refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(platform_test::Trace_Capture::Value(refused[0], "errno"), EEXIST);
    EXPECT_EQ(Entries().size(), 9'999u) << "no temporary file may be left";
}

// Temporary files a killed save left are removed once old; fresh ones, and
// files that only look alike, stay.
TEST_F(Files, Stale_Temporary_Files_Are_Removed_And_Fresh_Ones_Left) {
    // Makes a file and sets its modification time back. The stream is closed before the time is
    // set, as a later write would make the file look fresh again.
    const auto make = [&](const std::string& name, int hours_old) {
        std::ofstream(dir / name) << "half";
        const auto when = fs::file_time_type::clock::now() - std::chrono::hours(hours_old);
        fs::last_write_time(dir / name, when);
    };
    make(".D000-cod.zor.tmp-ZNC3Fm", 48);
    make(".appgen.tmp-a1B2c3", 48);
    make(".SHAD-cod.zor.tmp-Q9w8E7", 0);
    make("D000-cod.zor.tmp-ZNC3Fm", 48);  // not hidden: not ours
    make(".notes.tmp-short", 48);         // not mkostemp's six
    make(".profile", 48);
    fs::create_directory(dir / ".dir.tmp-AbCdEf");
    // The limit is in seconds, here one day. Of the hidden names ending in .tmp- and six
    // characters, the two files of 48 hours are past it and the one just made is not, so 2 is
    // returned.
    EXPECT_EQ(Remove_Stale_Temporaries(24 * 60 * 60), 2);
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{".SHAD-cod.zor.tmp-Q9w8E7", ".dir.tmp-AbCdEf", ".notes.tmp-short",
                                        ".profile", "D000-cod.zor.tmp-ZNC3Fm"}));
}

// A name in code page 437 and the UTF-8 name expected for it. Both are std::string because one
// case has a zero byte inside, where a C string would end.
struct Name_Case {
    std::string dos;
    std::string host;
};

class Host_Names : public ::testing::TestWithParam<Name_Case> {};

TEST_P(Host_Names, Never_Leave_The_Current_Directory) {
    const Name_Case c = GetParam();
    const std::string host = Host_File_Name(c.dos);
    EXPECT_EQ(host, c.host);
    // A name without a slash that is neither . nor .. can only mean an entry of the current
    // directory. These checks hold for each row whatever host name it lists, so a wrong
    // expectation in the table is caught too.
    EXPECT_EQ(host.find('/'), std::string::npos);
    EXPECT_NE(host, ".");
    EXPECT_NE(host, "..");
    EXPECT_FALSE(host.empty());
    // A leading dot would also bring a saved file closer to the hidden names that
    // Remove_Stale_Temporaries looks for.
    EXPECT_NE(host.front(), '.');
    EXPECT_NE(host.front(), '-');
}

// Unusable bytes become underscores one for one, and a result starting with a dot or dash gets one
// more in front: ../x turns into .._x and then _.._x. /etc needs no extra one, since its slash
// already became the first underscore. An empty name becomes a single underscore.
INSTANTIATE_TEST_SUITE_P(
    Names, Host_Names,
    ::testing::Values(Name_Case{"Bob-cod.zor", "Bob-cod.zor"}, Name_Case{"../x", "_.._x"},
                      Name_Case{"/etc", "_etc"}, Name_Case{"..", "_.."}, Name_Case{".", "_."},
                      Name_Case{"", "_"}, Name_Case{"a\\b", "a_b"}, Name_Case{std::string("a\0b", 3), "a_b"},
                      Name_Case{"\x01\x1F\x7F-hq.zor", "___-hq.zor"},
                      Name_Case{"\x84sa-cou.zor", "\xC3\xA4sa-cou.zor"},          // a umlaut
                      Name_Case{"\x9A\xE1-dis.zor", "\xC3\x9C\xC3\x9F-dis.zor"},  // U umlaut, sharp s
                      Name_Case{"\xB3\xDB", "\xE2\x94\x82\xE2\x96\x88"},          // line and block
                      // Never hidden, never an option.
                      Name_Case{"...", "_..."}, Name_Case{"-cod.zor", "_-cod.zor"},
                      Name_Case{"..-cou.zor", "_..-cou.zor"}, Name_Case{"-rf-mem.zor", "_-rf-mem.zor"},
                      Name_Case{".profile", "_.profile"}));

TEST(Dos_Errors, Host_Errors_Map_To_Dos_Numbers) {
    struct Errno_Case {
        int err;
        uint16_t dos;
    };
    // The numbers are written out because the person sees them in the report. Several causes share
    // one: a full disk, a used-up quota, an I/O error and a file grown too big all give 101.
    for (const Errno_Case c :
         {Errno_Case{ENOENT, 2}, Errno_Case{ENOTDIR, 3}, Errno_Case{EMFILE, 4}, Errno_Case{ENFILE, 4},
          Errno_Case{EACCES, 5}, Errno_Case{EPERM, 5}, Errno_Case{EROFS, 5}, Errno_Case{EISDIR, 5},
          Errno_Case{EEXIST, 5}, Errno_Case{EBADF, 6}, Errno_Case{ENOSPC, 101}, Errno_Case{EDQUOT, 101},
          Errno_Case{EIO, 101}, Errno_Case{EFBIG, 101}, Errno_Case{ENAMETOOLONG, 5}, Errno_Case{ELOOP, 5}}) {
        EXPECT_EQ(Dos_Error_From_Errno(c.err), c.dos) << "errno " << c.err;
    }
}

// These words go into the message a person sees when a save fails, and the full disk run looks for
// "disk write error" literally, so a change of wording has to be made there as well.
TEST(Dos_Errors, Each_Number_Has_Its_Reason) {
    EXPECT_EQ(Dos_Error_Text(Dos_File_Not_Found), "file not found");
    EXPECT_EQ(Dos_Error_Text(Dos_Path_Not_Found), "path not found");
    EXPECT_EQ(Dos_Error_Text(Dos_Too_Many_Open_Files), "too many open files");
    EXPECT_EQ(Dos_Error_Text(Dos_Access_Denied), "access denied");
    EXPECT_EQ(Dos_Error_Text(Dos_Invalid_Handle), "invalid handle");
    EXPECT_EQ(Dos_Error_Text(Dos_Disk_Write_Error), "disk write error");
    EXPECT_EQ(Dos_Error_Text(Dos_File_Not_Open), "file not open");
}

}  // namespace
