// The group's desk run as a reviewer runs it: hostile file names through
// every output, the command line's names, listings and selections,
// decisions in a headless viewer, arrivals while it is open, and the
// spreadsheet read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"
#include "support/files.h"
#include "support/shell_command.h"
#include "support/tmux_pane.h"

namespace e2e_runs {
namespace {

namespace fs = std::filesystem;
using e2e_runs::PrintTo;

// Each line ends in CR and LF. An empty answer still gives its line: Lines(7, "") is seven line
// breaks, which stand for seven fields left blank.
std::string Lines(int count, const std::string& answer = "x") {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += answer + "\r\n";
    return bytes;
}

// Makes the directories above the file as needed, so a test can plant straight into
// saved/accepted/. The time is set last, after the temporary stream has closed, because writing
// would reset it; the order of the listings rests on these ages.
void Put(const fs::path& path, const std::string& bytes, int minutes_ago = 0) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
}

// A control byte a terminal would act on; CR and LF where they end lines.
std::string Control_Bytes(const std::string& text) {
    // Stays empty when the text has nothing to report; otherwise it goes into the failure message,
    // where the raw bytes would act on the terminal that shows it.
    std::string found;
    for (const char ch : text) {
        // Without the cast a signed char would make each byte from 80 up negative and so less than
        // 20.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\r' || byte == '\n') continue;
        // FF is included because it cannot occur in UTF-8: finding it means that a byte of a file
        // name got through as it was. A tab counts as a control byte too.
        if (byte < 0x20 || byte == 0x7F || byte == 0xFF) found += "\\x" + std::to_string(byte);
    }
    return found;
}

// For tests that need the working directory and not the one beside it. The function is copied into
// the options, so they stay usable after the argument is gone and can serve several runs.
e2e::Run_Options Prepared(const std::function<void(const fs::path&)>& plant) {
    e2e::Run_Options options;
    options.prepare = [plant](const fs::path& dir, const fs::path&) { plant(dir); };
    return options;
}

struct Hostile {
    std::string file;   // as planted in saved/
    std::string shown;  // as every message, cell and row shows it
    bool good;          // an application, or a file refused
};

// One of the six is planted too short and is refused; the test below relies on exactly one being
// so. Names that look like an option or a parent directory are ordinary text and come out
// unchanged.
const std::vector<Hostile> Hostile_Files = {
    {"T\x1B]2;PWNED\x07-cod.zor", "T\\x1B]2;PWNED\\x07-cod.zor", true},
    {"E\x1B[2J\x1B[31mX-cod.zor", "E\\x1B[2J\\x1B[31mX-cod.zor", false},
    {"\xFF-mem.zor", "\\xFF-mem.zor", true},
    {"New\nline-cod.zor", "New\\x0Aline-cod.zor", true},
    {"_-rf-cod.zor", "_-rf-cod.zor", true},
    {"_..-cod.zor", "_..-cod.zor", true},
};

// The line count has to fit the form named by the suffix, 18 for -mem and 13 for the rest, or a
// good file would be refused as well.
void Plant_Hostile(const fs::path& dir) {
    int minutes = 0;
    for (const Hostile& file : Hostile_Files) {
        const int lines = file.file.ends_with("-mem.zor") ? 18 : 13;
        // The age grows by five minutes a file, 5 to 30, so the order of the table is also newest
        // first.
        Put(dir / "saved" / file.file, file.good ? Lines(lines, "ok") : Lines(2), minutes += 5);
    }
}

// The same files go through four ways out: JSON, CSV, the listing and the viewer's screen. The
// first loop asks the same of all four runs, and after it each output is searched for the names in
// the form it shows them.
TEST(Desk_Names, A_Hostile_Name_Reaches_No_Output_Raw_And_Shows_The_Same_In_Each) {
    const auto options = Prepared(Plant_Hostile);
    const e2e::Run json = e2e::Run_Appgen({"--view", "saved", "--json"}, options);
    const e2e::Run csv = e2e::Run_Appgen({"--view", "saved", "--csv"}, options);
    const e2e::Run list = e2e::Run_Appgen({"--view", "saved", "--list"}, options);
    // Makes six Snaps, each after the first preceded by a PgDn. There are five good files, so the
    // first five snapshots cover them, and those are the ones read below.
    std::string keys = "Snap";
    for (std::size_t i = 1; i < Hostile_Files.size(); ++i)
        keys += " PgDn Snap";
    const e2e::Run shown =
        e2e::Run_Appgen({"--view", "saved", "--headless", "--keys", keys + " Esc"}, options);

    // A refused file gives status 2 although the others are still shown, and its one line on
    // stderr is the same in each kind of output.
    for (const e2e::Run* run : {&json, &csv, &list, &shown}) {
        EXPECT_EQ(run->status, 2) << "one file refused";
        EXPECT_EQ(Control_Bytes(run->out), "") << run->out;
        EXPECT_EQ(Control_Bytes(run->err), "") << run->err;
        EXPECT_EQ(run->err,
                  "appgen: saved/E\\x1B[2J\\x1B[31mX-cod.zor: 2 lines, where the coder form has 13\n");
    }
    std::string rows;
    // Snapshots are numbered from 1, so this stops at 5, the number of good files.
    for (std::size_t n = 1; n < Hostile_Files.size(); ++n)
        rows += Row_Chars(shown.Snap(static_cast<int>(n)), 25) + "\n";
    for (const Hostile& file : Hostile_Files) {
        if (!file.good) continue;
        EXPECT_NE(csv.out.find("\"saved/" + file.shown + "\""), std::string::npos) << file.shown;
        EXPECT_NE(list.out.find("  saved/" + file.shown + "\n"), std::string::npos) << file.shown;
        // A long name is cut at the front on a full row: its end says its form.
        const std::string tail =
            file.shown.substr(file.shown.size() - std::min<std::size_t>(file.shown.size(), 16));
        // The last 16 characters are looked for, or the whole name when it is shorter; without the
        // min the subtraction would wrap around for "_-rf-cod.zor", which has 12. For the first
        // file the tail is WNED\x07-cod.zor.
        EXPECT_NE(rows.find(tail), std::string::npos) << tail << " on\n" << rows;
    }
    // JSON holds a control character exactly, as its own escape; a byte
    // that is no UTF-8 it cannot hold, and it shows what the messages show.
    std::vector<std::string> files;
    // One object a line: the line break inside a file name is escaped in JSON, so splitting at
    // line breaks does not cut an object in two.
    std::istringstream lines(json.out);
    for (std::string line; std::getline(lines, line);)
        files.push_back(Json::parse(line)["file"]);
    EXPECT_NE(std::find(files.begin(), files.end(), "saved/T\x1B]2;PWNED\x07-cod.zor"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "saved/New\nline-cod.zor"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "saved/\\xFF-mem.zor"), files.end());
    // The parsed values above hold the real control characters, so the raw text is checked as
    // well: there they have to be written as escapes.
    EXPECT_NE(json.out.find("T\\u001b]2;PWNED\\u0007"), std::string::npos);
}

// One command line and what it gives. A refused line has no files expected, since nothing may be
// printed for it.
struct Line_Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> files;  // "file" of each JSON line, in order
    std::string err;
};

// A file named "-cod.zor" is taken for an option unless it comes after "--" or is written
// "./-cod.zor". Paths come back as they were given or found, so the last row shows both ways: "."
// adds "./-cod.zor", while Blue-cod.zor is already on the list under the name given first and is
// not repeated, neither by the directory nor by its second mention.
const Line_Case Line_Cases[] = {
    {"Names_After_Double_Dash", {"--view", "--json", "--", "-cod.zor"}, 0, {"-cod.zor"}, ""},
    {"Names_After_A_List_And_Double_Dash",
     {"--json", "--view", "Blue-cod.zor", "--", "-cod.zor"},
     0,
     {"Blue-cod.zor", "-cod.zor"},
     ""},
    {"Option_After_The_Names",
     {"--view", "-cod.zor", "Blue-cod.zor", "--json"},
     2,
     {},
     "appgen: unknown option '-cod.zor' (appgen --help lists them)\n"},
    {"Json_Before_The_Names", {"--view", "--json", "Blue-cod.zor"}, 0, {"Blue-cod.zor"}, ""},
    {"Json_After_The_Names",
     {"--view", "Blue-cod.zor", "./-cod.zor", "--json"},
     0,
     {"Blue-cod.zor", "./-cod.zor"},
     ""},
    {"Names_Without_View",
     {"--", "Blue-cod.zor"},
     2,
     {},
     "appgen: appgen takes options only, not 'Blue-cod.zor' (appgen --help lists them)\n"},
    // A name a glob gave that reads as an option, or a value refused, is
    // quoted back escaped as every name is.
    {"Hostile_Name_Read_As_An_Option",
     {"--view", "-\x1B]2;PWNED\x07-cod.zor", "--json"},
     2,
     {},
     "appgen: unknown option '-\\x1B]2;PWNED\\x07-cod.zor' (appgen --help lists them)\n"},
    {"Hostile_Value_Refused",
     {"--view", "Blue-cod.zor", "--form", "\x1B[2J\xFF"},
     2,
     {},
     "appgen: --form wants coder, courier, member, distro or hq, not '\\x1B[2J\\xFF'\n"},
    {"Same_File_Twice",
     {"--view", "Blue-cod.zor", ".", "Blue-cod.zor", "--json"},
     0,
     {"Blue-cod.zor", "./-cod.zor"},
     ""},
};

class Desk_Command_Line : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Desk_Command_Line, Takes_Names_Up_To_An_Option_And_Every_Word_After_Double_Dash) {
    const Line_Case& c = GetParam();
    // Blue-cod.zor is the newer of the two, which is why it comes first in each row that lists
    // both.
    const e2e::Run run = e2e::Run_Appgen(c.args, Prepared([](const fs::path& dir) {
                                             Put(dir / "Blue-cod.zor", Lines(13, "Blue"), 10);
                                             Put(dir / "-cod.zor", Lines(13, "old"), 20);
                                         }));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> files;
    // Empty output gives no lines and so an empty vector, which is what the refused rows expect.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        files.push_back(Json::parse(line)["file"]);
    EXPECT_EQ(files, c.files);
}

INSTANTIATE_TEST_SUITE_P(Lines, Desk_Command_Line, ::testing::ValuesIn(Line_Cases), Case_Name());

// Two files are minutes old and two are older than a day, 48 hours and 30 hours. A limit of 24
// hours therefore splits them with hours to spare on one side, and a slow run does not change the
// result.
void Plant_Board(const fs::path& dir) {
    Put(dir / "saved" / "Old-cod.zor", Lines(13, "Old"), 60 * 48);
    Put(dir / "saved" / "New-cod.zor", Lines(13, "New"), 10);
    Put(dir / "saved" / "Gold-mem.zor", Lines(18, "Gold"), 20);
    Put(dir / "saved" / "Axe-hq.zor", Lines(15, "Axe"), 60 * 30);
}

// Keeps the file name from a line of the listing and leaves a line without "  saved/", such as a
// count, whole. One vector then shows the files, their order and the totals after them.
std::vector<std::string> Listed_Files(const std::string& out) {
    std::vector<std::string> files;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.rfind("  saved/");
        // Eight characters are skipped: the two blanks and "saved/". The search runs from the end,
        // because the path is the last column.
        files.push_back(at == std::string::npos ? line : line.substr(at + 8));
    }
    return files;
}

TEST(Desk_Listing, Lists_A_Line_A_File_Then_A_Count_A_Form_And_Form_And_Since_Pick) {
    const auto options = Prepared(Plant_Board);
    const e2e::Run all = e2e::Run_Appgen({"--view", "saved", "--list"}, options);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(Listed_Files(all.out),
              (std::vector<std::string>{"New-cod.zor", "Gold-mem.zor", "Axe-hq.zor", "Old-cod.zor", "2 coder",
                                        "1 member", "1 headquarters board"}));
    // Checks the columns of the first line: time, form, handle and path. It has to be New-cod.zor,
    // the newest, whose handle is its first answer, "New".
    EXPECT_TRUE(std::regex_search(
        all.out,
        std::regex("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}  coder +New +saved/New-cod.zor\n")))
        << all.out;

    const e2e::Run coder = e2e::Run_Appgen({"--view", "saved", "--list", "--form", "coder"}, options);
    EXPECT_EQ(Listed_Files(coder.out), (std::vector<std::string>{"New-cod.zor", "Old-cod.zor", "2 coder"}));

    // A day ago on this machine's clock, to the minute.
    const std::time_t day_ago = std::time(nullptr) - 24 * 3600;
    std::tm local{};
    // The option is read on the local clock, so the limit has to be written in local time as well.
    localtime_r(&day_ago, &local);
    char since[32];
    // Leaving out the seconds moves the limit back by less than a minute, far from any of the file
    // times.
    std::strftime(since, sizeof since, "%Y-%m-%dT%H:%M", &local);
    const e2e::Run recent = e2e::Run_Appgen({"--view", "saved", "--list", "--since", since}, options);
    EXPECT_EQ(Listed_Files(recent.out),
              (std::vector<std::string>{"New-cod.zor", "Gold-mem.zor", "1 coder", "1 member"}));
    const e2e::Run both =
        e2e::Run_Appgen({"--view", "saved", "--json", "--since", since, "--form", "member"}, options);
    // parse accepts one JSON value and throws on anything after it, so this also shows that a
    // single application was picked. New-cod.zor is recent but no member file, and no other member
    // file exists.
    EXPECT_EQ(Json::parse(both.out)["file"], "saved/Gold-mem.zor");

    // The word is refused although the listing above has a "headquarters board": a part of a title
    // does not name a form.
    const e2e::Run bad = e2e::Run_Appgen({"--view", "saved", "--list", "--form", "board"}, options);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "appgen: --form wants coder, courier, member, distro or hq, not 'board'\n");
    const e2e::Run bad_day = e2e::Run_Appgen({"--view", "saved", "--list", "--since", "yesterday"}, options);
    EXPECT_EQ(bad_day.status, 2);
    EXPECT_EQ(bad_day.err,
              "appgen: --since wants a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM, not 'yesterday'\n");
}

// Blue is newer and comes first. A accepts it, PgDn goes to Gold, R rejects that and U takes it
// back, then N with Enter keeps a note. PgUp returns to Blue, which is still in the open viewer
// although its file has moved. There "n", in lower case too, opens a note that Esc leaves, and the
// last Esc ends the viewer.
TEST(Desk_Deciding, A_R_U_And_N_Move_Files_Keep_Notes_And_A_Taken_Name_Gets_A_Number) {
    const std::string blue = Lines(13, "Blue"), gold = Lines(13, "Gold");
    const e2e::Run run =
        e2e::Run_Appgen({"--view", "saved", "--headless", "--keys",
                         "\"A\" Snap PgDn \"R\" Snap \"U\" Snap \"N\" \"call him\" Enter Snap PgUp \"n\" "
                         "\"ok\" Esc Snap Esc"},
                        Prepared([&](const fs::path& dir) {
                            Put(dir / "saved" / "Blue-cod.zor", blue, 5);
                            Put(dir / "saved" / "Gold-cod.zor", gold, 10);
                            Put(dir / "saved" / "accepted" / "Blue-cod.zor", Lines(13, "earlier"), 60);
                        }));
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path saved = run.dir / "saved";
    EXPECT_FALSE(fs::exists(saved / "Blue-cod.zor"));
    EXPECT_EQ(test_support::Read_File(saved / "accepted" / "Blue~2-cod.zor"), blue) << "A, the name taken";
    EXPECT_EQ(test_support::Read_File(saved / "accepted" / "Blue-cod.zor"), Lines(13, "earlier"));
    EXPECT_EQ(test_support::Read_File(saved / "Gold-cod.zor"), gold) << "R, then U put it back";
    EXPECT_FALSE(fs::exists(saved / "rejected" / "Gold-cod.zor"));
    EXPECT_EQ(test_support::Read_File(saved / "Gold-cod.zor.note"), "call him\n");
    EXPECT_FALSE(fs::exists(saved / "accepted" / "Blue~2-cod.zor.note")) << "Esc leaves the note unwritten";

    // The bottom row must give the name the file has now, with its number, and not the one it was
    // opened under.
    EXPECT_NE(Row_Chars(run.Snap(1), 25).find("ACCEPTED  Blue~2-cod.zor"), std::string::npos)
        << Row_Chars(run.Snap(1), 25);
    EXPECT_NE(Row_Chars(run.Snap(2), 25).find("REJECTED  Gold-cod.zor"), std::string::npos)
        << Row_Chars(run.Snap(2), 25);
    // After the undo the mark has to go from the screen as well, not just the file from rejected/.
    EXPECT_EQ(Row_Chars(run.Snap(3), 25).find("REJECTED"), std::string::npos) << Row_Chars(run.Snap(3), 25);
    EXPECT_NE(Row_Chars(run.Snap(4), 25).find("Gold-cod.zor  note: call him"), std::string::npos)
        << Row_Chars(run.Snap(4), 25);

    // What was decided is apart: the board shows what is left, accepted/ the accepted.
    const e2e::Run left = e2e::Run_Appgen({"--view", (saved).string(), "--list"});
    // The path is absolute because this second run works in a fresh directory of its own. Gold
    // alone is counted: reading the board does not go down into accepted/.
    EXPECT_EQ(Listed_Files(left.out).back(), "1 coder");
    const e2e::Run accepted = e2e::Run_Appgen({"--view", (saved / "accepted").string(), "--list"});
    // The earlier Blue and the one accepted under the number 2.
    EXPECT_EQ(Listed_Files(accepted.out).back(), "2 coder");
}

// Newest first the order is New, Gold, Axe, Old. End and Home reach places 4 and 1, and a number
// with Enter goes to that place. Then "/" with "go" finds Gold whatever its capitals, although it
// lies before the third place where the search starts. A number beyond the last place changes
// nothing.
TEST(Desk_Moving, Home_End_A_Number_And_A_Handle_Reach_Any_Application) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "saved", "--headless", "--keys",
                                          "End Snap Home Snap \"3\" Enter Snap \"/\" \"go\" Enter Snap \"9\" "
                                          "Enter Space Snap Esc"},
                                         Prepared(Plant_Board));
    EXPECT_EQ(run.status, 0) << run.err;
    // Row 25 holds the place, the count and the file name, so each step is checked there.
    auto at = [&](int n) { return Row_Chars(run.Snap(n), 25); };
    EXPECT_NE(at(1).find(" 4/4 "), std::string::npos) << at(1);
    EXPECT_NE(at(2).find(" 1/4 "), std::string::npos) << at(2);
    EXPECT_NE(at(3).find(" 3/4 "), std::string::npos) << at(3);
    EXPECT_NE(at(4).find("Gold-mem.zor"), std::string::npos) << at(4);
    EXPECT_NE(at(5).find("Gold-mem.zor"), std::string::npos) << "no number 9: where it was";
}

// A real terminal: a file the door saves while the viewer is open joins the list.
TEST(Desk_Arrivals, A_File_Saved_While_The_Viewer_Is_Open_Joins_The_List) {
    if (!test_support::Tmux_Installed()) GTEST_SKIP() << "tmux is not installed";
    const fs::path dir = fs::temp_directory_path() / ("appgen-arrive-" + std::to_string(getpid()));
    // Process ids are used again, so a directory left by an earlier run may have the same name.
    fs::remove_all(dir);
    Put(dir / "saved" / "Blue-cod.zor", Lines(13, "Blue"), 5);
    const fs::path script = Viewer_Script(dir, dir / "saved");
    {
        // The pane lives in a block of its own so that it is closed before the directory it works
        // in is removed.
        test_support::Tmux_Pane pane(script.string());
        ASSERT_TRUE(pane.Started()) << "tmux did not start";
        // The first screen has to be up before the new file is planted; otherwise the file could
        // be part of the first reading and prove nothing about arrivals.
        ASSERT_TRUE(pane.Wait_Shows("1/1  coder")) << pane.Screen_Text();
        // As the door saves: whole, then renamed into place.
        Put(dir / "saved" / ".Gold-mem.tmp", Lines(18, "Gold"));
        // A rename within one directory happens in one step and keeps the file's time, so the
        // viewer sees either no file or a whole one, and sees it as the newest.
        fs::rename(dir / "saved" / ".Gold-mem.tmp", dir / "saved" / "Gold-mem.zor");
        // The arrival goes to the front, so Blue moves from place 1 of 1 to place 2 of 2 while it
        // stays on the screen.
        ASSERT_TRUE(pane.Wait_Shows("2/2  coder")) << "the one on the screen stays:\n" << pane.Screen_Text();
        pane.Keys("Home");
        ASSERT_TRUE(pane.Wait_Shows("1/2  member")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Gold-mem.zor")) << pane.Screen_Text();
        pane.Keys("Escape");
        ASSERT_TRUE(pane.Wait_File("stty.after")) << "the viewer did not end:\n" << pane.Screen_Text();
    }
    fs::remove_all(dir);
}

namespace spreadsheet {

// Every cell of every sheet as {"sheet": [[type, text], ...] a row}: the
// type "s" for a text cell, "n" for a number; the workbook read with
// Python's own zip and XML readers.
const char* const Read_Cells = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
rel = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
book = zipfile.ZipFile(sys.argv[1])
strings = []
if "xl/sharedStrings.xml" in book.namelist():
    for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", ns):
        strings.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
targets = {r.get("Id"): r.get("Target") for r in rels}
styles = ET.fromstring(book.read("xl/styles.xml"))
formats = {f.get("numFmtId"): f.get("formatCode") for f in styles.iter("{%s}numFmt" % ns["m"])}
xfs = [x.get("numFmtId") for x in styles.find("m:cellXfs", ns).findall("m:xf", ns)]
out = {}
for sheet in ET.fromstring(book.read("xl/workbook.xml")).find("m:sheets", ns):
    rows = []
    xml = ET.fromstring(book.read("xl/" + targets[sheet.get(rel)].lstrip("/").replace("xl/", "")))
    for row in xml.iter("{%s}row" % ns["m"]):
        cells = []
        for c in row.findall("m:c", ns):
            v = c.find("m:v", ns)
            kind = c.get("t", "n")
            text = "" if v is None else v.text
            if kind == "s": text = strings[int(text)]
            if kind == "inlineStr": kind, text = "s", "".join(t.text or "" for t in c.iter("{%s}t" % ns["m"]))
            fmt = formats.get(xfs[int(c.get("s", "0"))], "")
            cells.append([kind, text, fmt])
        rows.append(cells)
    out[sheet.get("name")] = rows
print(json.dumps(out))
)PY";

}  // namespace spreadsheet

// The answers are chosen because a spreadsheet would change them if it read them as values: the
// leading zeros would go, 1/2 could become a date, 3e5 the number 300000, and =1+1 a formula. The
// test writes the book, reads it with a reader independent of the program and compares each cell's
// type, text and format.
TEST(Desk_Spreadsheet, Every_Answer_Is_A_Text_Cell_As_Typed_And_The_Arrival_A_Date) {
    if (test_support::Run_Command("python3 -c pass").status != 0) GTEST_SKIP() << "python3 is not installed";
    // Six answers and seven empty ones make the 13 lines of a coder file. The fifth is in code
    // page 437: two letters, a vertical line and a full block, expected below as UTF-8.
    const std::string coder =
        "0049301234\r\n1/2\r\n3e5\r\n=1+1\r\n\x84\xE1\xB3\xDB\r\n00123\r\n" + Lines(7, "");
    const e2e::Run run =
        e2e::Run_Appgen({"--view", "saved", "--xlsx", "board.xlsx"}, Prepared([&](const fs::path& dir) {
                            Put(dir / "saved" / "Num-cod.zor", coder, 5);
                            Put(dir / "saved" / "Axe-hq.zor", Lines(15, "Axe"), 10);
                        }));
    // A build that cannot write spreadsheets is skipped. This has to come before the check of the
    // status, which would make it a failure.
    if (run.err.find("no spreadsheet writer") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The reader is written beside the workbook, so it goes away together with the run's
    // directory.
    std::ofstream(run.dir / "cells.py") << spreadsheet::Read_Cells;
    const test_support::Command_Result read = test_support::Run_Command(
        "python3 '" + (run.dir / "cells.py").string() + "' '" + (run.dir / "board.xlsx").string() + "'");
    ASSERT_EQ(read.status, 0) << read.out;
    // The result maps a sheet's name to its rows, and each cell is its type, its text and its
    // number format.
    const Json book = Json::parse(read.out);
    ASSERT_EQ(book.size(), 2u) << "a sheet a form";
    const Json& sheet = book["coder"];
    // The headings and the one coder application.
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0][0][1], "file");
    EXPECT_EQ(sheet[0][2][1], "received");
    // The answers begin at column 3, with the fifth of them, the voice number, at 7; the loop
    // below counts from the same place.
    EXPECT_EQ(sheet[0][3][1], "Handle");
    EXPECT_EQ(sheet[0][7][1], "Voice number");
    const Json& row = sheet[1];
    // "@" is the format for text. With it a cell stays text even when someone edits it later,
    // where the type alone covers just what is stored now.
    EXPECT_EQ(row[0], Json::array({"s", "saved/Num-cod.zor", "@"}));
    // A workbook keeps a date as a number, and the format is what makes it show as one, so both
    // are checked.
    EXPECT_EQ(row[2][0], "n") << "a real date";
    EXPECT_EQ(row[2][2], "yyyy-mm-dd hh:mm:ss");
    const std::vector<std::string> typed = {
        "0049301234", "1/2", "3e5", "=1+1", "\xC3\xA4\xC3\x9F\xE2\x94\x82\xE2\x96\x88", "00123"};
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(row[3 + i], Json::array({"s", typed[i], "@"})) << "field " << i + 1;
    // The other form has a sheet of its own, with the first answer in the same column.
    EXPECT_EQ(book["headquarters board"][1][3][1], "Axe");

    // Where the suite has Gnumeric, its own reading of the book agrees.
    if (test_support::Run_Command("command -v ssconvert").status != 0) return;
    // With -S one file is written for each sheet, numbered from 0, so the coder sheet is
    // board.csv.0.
    const test_support::Command_Result converted = test_support::Run_Command(
        "cd '" + run.dir.string() + "' && ssconvert -S board.xlsx board.csv 2>/dev/null");
    ASSERT_EQ(converted.status, 0) << converted.out;
    const std::string csv = test_support::Read_File(run.dir / "board.csv.0");
    // The commas at both ends make the first and last values match as whole cells, so a zero lost
    // or added there would be seen.
    EXPECT_NE(csv.find(",0049301234,1/2,3e5,=1+1,\xC3\xA4\xC3\x9F\xE2\x94\x82\xE2\x96\x88,00123,"),
              std::string::npos)
        << csv;
}

}  // namespace
}  // namespace e2e_runs
