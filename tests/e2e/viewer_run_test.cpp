// The group's side: applications saved by the forms read back with --view,
// on the screen as the applicant saw them, and as JSON and CSV; damaged
// files named and refused; a directory's applications newest first.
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

#include "data/cp437.h"
#include "e2e/appgen_run.h"
#include "e2e/scripted_run.h"
#include "forms/form_catalogue.h"
#include "support/files.h"
#include "support/tmux_pane.h"

namespace e2e_runs {
namespace {

using e2e_runs::PrintTo;
using Files = std::vector<std::pair<std::string, std::string>>;

e2e::Run_Options With_Files(const Files& files) {
    e2e::Run_Options options;
    options.files = files;
    return options;
}

// Sets a time limit of its own, because some of these directories hold things that could keep the
// viewer waiting, such as a FIFO. A run that hangs then ends with timed_out set instead of holding
// up the tests.
e2e::Run_Options With_Prepare(const Prepare& prepare) {
    e2e::Run_Options options;
    options.prepare = prepare;
    options.time_limit_s = 20;
    return options;
}

// One form as both round-trip tests need it: how to reach it from the menu, its definition, the
// file it saves and the kind the exports name.
struct Form_Case {
    const char* name;
    const char* open;  // the keys that choose it on a fresh menu
    const forms::Form_Definition* form;
    const char* file;  // saved from the handle "Blue Fox"
    const char* kind;  // as --json and --csv name it
};

// In each file name the part before the dot is eight characters, the form's suffix included. The
// handle loses its space and is cut to what is left: "Blue" before "-cod", but "BlueF" before the
// shorter "-hq".
const Form_Case Form_Cases[] = {
    {"Coder", "\"c\"", &forms::Coder_Definition, "Blue-cod.zor", "coder"},
    {"Courier", "Down \"c\"", &forms::Courier_Definition, "Blue-cou.zor", "courier"},
    {"Member", "\"m\"", &forms::Member_Definition, "Blue-mem.zor", "member"},
    {"Distribution_Site", "\"d\"", &forms::Distro_Definition, "Blue-dis.zor", "distribution site"},
    {"Headquarters_Board", "\"h\"", &forms::HQ_Board_Definition, "BlueF-hq.zor", "headquarters board"},
};

// Field i's answer as typed (UTF-8) and as saved (code page 437): the
// handle, a national letter, a field filled to its width, a few left empty.
struct Answer {
    std::string typed, saved;
};

// Builds one answer for each field, so answers[i - 1] belongs to field i and the order is that of
// the saved lines. The cases are tried from the top: the last field is filled to its width even
// where its number divides by 4. With the coder form's 13 fields, 4, 8 and 12 stay empty and 13 is
// full.
std::vector<Answer> Answers_For(const forms::Form_Definition& form) {
    std::vector<Answer> answers;
    for (int i = 1; i <= form.field_count; ++i) {
        const int width = form.fields[i - 1].width;
        if (i == 1) {
            answers.push_back({"Blue Fox", "Blue Fox"});
        } else if (i == 2) {
            // Typed as 11 bytes and saved as 8, one for each character. Byte A1 stands on both
            // sides with different meanings, as the second half of the typed ¡ and as the saved í,
            // so bytes passed through without conversion would not match.
            answers.push_back({"caf\xC3\xA9 \xC2\xA1s\xC3\xAD",
                               "caf\x82 \xAD"
                               "s\xA1"});
        } else if (i == form.field_count) {
            // Running through the alphabet makes a shifted or shortened answer visible, which a
            // row of equal letters would hide. A width of 30 gives a to z and then "abcd".
            std::string full;
            for (int j = 0; j < width; ++j)
                full += static_cast<char>('a' + j % 26);
            answers.push_back({full, full});
        } else if (i % 4 == 0) {
            // An empty answer types nothing in Form_Keys, only its Tab, and is saved as a bare CR
            // LF, so the later answers keep their line numbers.
            answers.push_back({"", ""});
        } else {
            // Cut to the field's width, so that what is expected in the file is never longer than
            // the field can hold: in a field 6 wide, "answer 3" becomes "answer".
            const std::string text = "answer " + std::to_string(i);
            answers.push_back({text.substr(0, static_cast<std::size_t>(width)),
                               text.substr(0, static_cast<std::size_t>(width))});
        }
    }
    return answers;
}

std::string Saved_Bytes(const std::vector<Answer>& answers) {
    std::string bytes;
    for (const Answer& answer : answers)
        bytes += answer.saved + "\r\n";
    return bytes;
}

// Every field typed in turn, Tab to the next; after the last, Tab goes
// round to field 1: Snap there, Up to the last field, Snap, F10.
std::string Form_Keys(const Form_Case& c, const std::vector<Answer>& answers) {
    // For the coder form the script starts "c" "Blue Fox" Tab "café ¡sí" Tab "answer 3" Tab Tab,
    // the last Tab passing the empty field 4. Answers stand between double quotes in the script,
    // so none of them may contain one. Alt-X leaves the program after F10 has saved.
    std::string keys = c.open;
    for (const Answer& answer : answers) {
        if (!answer.typed.empty()) keys += " \"" + answer.typed + "\"";
        keys += " Tab";
    }
    return keys + " Snap Up Snap F10 Alt-X";
}

// Row 25 of the viewer: the way out, then which file of how many, its form,
// when it arrived (as "TIME": the test's clock is not the file's) and its name.
std::string Viewer_Status(const std::string& position, const std::string& name) {
    // A name with no known suffix gives a null entry, shown here as "?". For a coder file the
    // result reads "[ESC] QUiT │ 1/1  coder  TIME  Blue-cod.zor", without trailing blanks, to
    // match what Status_Row returns.
    const forms::Form_Entry* form = forms::Form_Of_Suffix(name);
    return "[ESC] QUiT \xB3 " + position + "  " + std::string(form ? form->name : "?") + "  TIME  " + name;
}

// The form's status colours, the bar after "[ESC] QUiT ".
const std::string Viewer_Status_Attrs = std::string(11, '\x3B') + '\x30' + std::string(68, '\x3B');

// Row 25 as shown, the time it names as "TIME", without the blanks at its end.
std::string Status_Row(const Json& snap) {
    // The pattern takes a day of one or two digits, a three-letter month, a year that may be
    // absent, and hours and minutes. Putting "TIME" in its place changes the row's length, so the
    // result is good for comparing text but not for finding columns.
    std::string row = std::regex_replace(
        Row_Chars(snap, 25), std::regex("[0-9]{1,2} [A-Z][a-z]{2}( [0-9]{4})? [0-9]{2}:[0-9]{2}"), "TIME");
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row;
}

// Row 25 is left out because the form and the viewer each have their own status text there; the
// tests check that row by itself.
bool Above_The_Status_Row(int, int row) {
    return row <= 24;
}

// Holds no state: the parameter is all that the two tests below share, and each of them runs once
// for each entry of Form_Cases.
class Viewer_Round_Trip : public ::testing::TestWithParam<Form_Case> {};

// The cursor is the one thing that differs: the viewer takes no typing, so
// it shows none. The field being edited is the one the viewer makes
// current (field 1 as it opens, the last after Up), with its prompt on row 24.
TEST_P(Viewer_Round_Trip, Shows_The_Saved_Answers_In_The_Cells_The_Applicant_Saw_Before_F10) {
    const Form_Case& c = GetParam();
    const std::vector<Answer> answers = Answers_For(*c.form);
    // The first run fills in and saves the form, leaving snapshot 1 at field 1 and snapshot 2 at
    // the last field. The viewer below stops at the same two places, which is why the snapshots
    // can be compared by number.
    const e2e::Run typed = e2e::Run_Script(Form_Keys(c, answers));
    ASSERT_EQ(typed.status, 0) << typed.err;
    const std::string saved = typed.File(c.file);
    // Stops here if the saved bytes are wrong, since the second run gets exactly these bytes and
    // its screens would then prove nothing about the viewer.
    ASSERT_EQ(saved, Saved_Bytes(answers));

    const e2e::Run viewed = e2e::Run_Appgen(
        {"--view", c.file, "--headless", "--keys", "Snap Up Snap Esc", "--trace", "trace.jsonl"},
        With_Files({{c.file, saved}}));
    ASSERT_EQ(viewed.status, 0) << viewed.err;
    EXPECT_EQ(viewed.err, "");
    for (int n = 1; n <= 2; ++n) {
        const Json form = typed.Snap(n);
        const Json view = viewed.Snap(n);
        EXPECT_EQ(Differences(Page(view), Page(form), Above_The_Status_Row), "") << "snapshot " << n;
        EXPECT_EQ(Status_Row(view), Viewer_Status("1/1", c.file));
        EXPECT_EQ(Row_Attrs(view, 25), Viewer_Status_Attrs) << "the form's status colours";
        EXPECT_EQ(view["palette"], form["palette"]);
        EXPECT_EQ(view["font"], "styled");
        EXPECT_EQ(form["font"], "styled");
        EXPECT_TRUE(view["cursor"]["hidden"].get<bool>()) << "nothing to type into";
    }
    // The loop has already compared this row as part of the page; checking it again by itself
    // names the prompt when it is the prompt that differs.
    EXPECT_EQ(Row_Chars(viewed.Snap(2), 24), Row_Chars(typed.Snap(2), 24)) << "the last field's prompt";
    // Esc: straight out, no exit sequence, a blank page in the standard font.
    EXPECT_TRUE(viewed.Events("palette_write").empty()) << "no fade in or out";
    // The trace covers the whole run, so this also shows that going Up from field 1 round to the
    // last field sounds no tone.
    EXPECT_TRUE(viewed.Events("sound").empty()) << "no start-up sweep";
    EXPECT_EQ(viewed.Final()["font"], "standard");
    EXPECT_EQ(e2e::Row(viewed.Final(), 1), std::string(80, ' '));
    EXPECT_EQ(viewed.File(c.file), saved) << "viewing leaves the file as it was";
}

TEST_P(Viewer_Round_Trip, Json_And_Csv_Give_The_Typed_Answers_Beside_Their_Prompts) {
    const Form_Case& c = GetParam();
    const std::vector<Answer> answers = Answers_For(*c.form);
    // Both runs read one arrival time: each run's file is written anew, and
    // the two writes may fall in different seconds.
    e2e::Run_Options options = With_Files({{c.file, Saved_Bytes(answers)}});
    // A whole day back, so the time set here cannot be mistaken for the moment at which either
    // run's file was written.
    const auto arrived = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    // last_write_time throws when the file is missing, so this relies on options.files being
    // planted before `prepare` is called. The lambda holds references to locals of this test,
    // which outlive both runs.
    options.prepare = [&](const std::filesystem::path& dir, const std::filesystem::path&) {
        std::filesystem::last_write_time(dir / c.file, arrived);
    };

    const e2e::Run json = e2e::Run_Appgen({"--view", c.file, "--json"}, options);
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_FALSE(json.out.empty());
    EXPECT_EQ(json.out.back(), '\n');
    // The first line feed must be the last byte, so the object may not be spread over several
    // lines.
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line for one file";
    const Json object = Json::parse(json.out);
    EXPECT_EQ(object["file"], c.file);
    EXPECT_EQ(object["form"], c.kind);
    // Must stop the test on a mismatch, because the loop below indexes fields by the number of
    // answers.
    ASSERT_EQ(object["fields"].size(), answers.size());
    const std::string received = object["received"];
    EXPECT_TRUE(std::regex_match(
        received, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[-+][0-9]{2}:[0-9]{2}")))
        << received;
    // The header and the row expected from --csv are gathered while the JSON is checked. The
    // arrival time is the one --json gave, so the two exports must agree on it to the second.
    std::vector<std::string> header = {"file", "form", "received"};
    std::vector<std::string> row = {c.file, c.kind, received};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // The form definition holds its prompts in code page 437, while the JSON gives them in
        // UTF-8.
        const std::string prompt = data::Cp437_To_Utf8(c.form->fields[i].prompt);
        const std::string label(c.form->fields[i].label);
        EXPECT_EQ(object["fields"][i]["label"], label) << "field " << i + 1;
        EXPECT_EQ(object["fields"][i]["prompt"], prompt) << "field " << i + 1;
        EXPECT_EQ(object["fields"][i]["answer"], answers[i].typed) << "field " << i + 1;
        header.push_back(label);
        row.push_back(answers[i].typed);
    }

    const e2e::Run csv = e2e::Run_Appgen({"--view", c.file, "--csv"}, options);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string want;
    // Writes the expected CSV cell by cell: each one in double quotes, a quote inside it doubled,
    // commas between cells and CR LF after each line. A cell holding a "b" would come out as "a
    // ""b""". Empty answers still appear, as "".
    for (const auto* cells : {&header, &row}) {
        for (std::size_t i = 0; i < cells->size(); ++i) {
            std::string quoted;
            for (const char ch : (*cells)[i]) {
                if (ch == '"') quoted += '"';
                quoted += ch;
            }
            want += (i > 0 ? ",\"" : "\"") + quoted + "\"";
        }
        want += "\r\n";
    }
    EXPECT_EQ(csv.out, want);
}

INSTANTIATE_TEST_SUITE_P(Five_Forms, Viewer_Round_Trip, ::testing::ValuesIn(Form_Cases), Case_Name());

// Serves the other forms as well, whatever its name says: `count` has to be the form's number of
// fields for the file to be accepted, 13 for coder, 19 for courier, 18 for member and 15 for the
// two board forms.
std::string Coder_Lines(int count, const std::string& line = "x") {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += line + "\r\n";
    return bytes;
}

struct Bad_File {
    const char* name;
    std::string file;
    std::string content;
    std::string message;  // after "appgen: "
};

// Has to stand above Bad_Files: objects in one source file are initialised in the order of their
// definitions, and the table's messages are built from this string.
const std::string Suffixes = "-cod.zor, -cou.zor, -mem.zor, -dis.zor or -hq.zor";

// Each entry aims at one fault, and some fix which fault is reported first. The overlong line is
// 22 characters in a file of the right 13 lines, 1 + 1 + 11. The file with bare line feeds also
// has too few lines, and the 70000-byte one has no line end at all, yet the messages name the line
// feed and the size. "\x07" and "b" are separate literals because "\x07b" would be read as the
// single character 7Bh.
const Bad_File Bad_Files[] = {
    {"Unknown_Suffix", "Blue-cod.txt", Coder_Lines(13),
     "Blue-cod.txt: not an application: the name ends in none of " + Suffixes},
    {"Suffix_Without_Its_Dash", "Bluecod.zor", Coder_Lines(13),
     "Bluecod.zor: not an application: the name ends in none of " + Suffixes},
    {"Empty", "Empty-cod.zor", "", "Empty-cod.zor: 0 lines, where the coder form has 13"},
    {"Fewer_Lines", "Few-cod.zor", Coder_Lines(12), "Few-cod.zor: 12 lines, where the coder form has 13"},
    {"More_Lines", "More-hq.zor", Coder_Lines(16),
     "More-hq.zor: more lines than the 15 of the headquarters board form"},
    {"Line_Longer_Than_Its_Field", "Long-cod.zor", "x\r\n" + std::string(22, 'y') + "\r\n" + Coder_Lines(11),
     "Long-cod.zor: line 2 has 22 characters, where its field holds 21"},
    {"Bytes_Past_The_End", "Tail-cod.zor", Coder_Lines(13) + "\x1A",
     "Tail-cod.zor: 1 byte past the end of its 13 lines"},
    {"Last_Line_Cut", "Cut-cod.zor", Coder_Lines(12) + "x", "Cut-cod.zor: line 13 has no CR LF at its end"},
    {"Line_Feeds_Alone", "Unix-cod.zor", "a\nb\n",
     "Unix-cod.zor: line 1 ends in a line feed alone, where the form writes CR LF"},
    {"Control_Character", "Bell-cod.zor",
     "a\x07"
     "b\r\n" +
         Coder_Lines(12),
     "Bell-cod.zor: line 1 holds the control character 07h, which no field takes"},
    {"Too_Large", "Huge-cod.zor", std::string(70000, 'x'),
     "Huge-cod.zor: is larger than any application (over 64 KiB)"},
    {"Missing", "Gone-cod.zor", "", "Gone-cod.zor: cannot be read: No such file or directory"},
};

class Viewer_Bad_File : public ::testing::TestWithParam<Bad_File> {};

// Each bad file beside a good one: one line naming it, the good one still
// exported and shown, status 2, and nothing written to either.
TEST_P(Viewer_Bad_File, Is_Named_On_One_Line_And_The_Good_File_Still_Comes_Out) {
    const Bad_File& c = GetParam();
    const std::string good = Coder_Lines(13, "Good");
    e2e::Run_Options options;
    options.files = {{"Good-cod.zor", good}};
    // The Missing case is never planted, so its name on the command line leads to no file. Its
    // empty content serves for nothing; the Empty case is the one that plants a file of 0 bytes.
    if (std::string(c.name) != "Missing") options.files.push_back({c.file, c.content});

    // The bad file comes first on the command line, so the good one is reached only if the viewer
    // carries on after refusing.
    const e2e::Run json = e2e::Run_Appgen({"--view", c.file, "Good-cod.zor", "--json"}, options);
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.err, "appgen: " + c.message + "\n");
    // Parsing the whole output at once also shows that only one object came out, since the parser
    // throws on anything but white space after the first.
    EXPECT_EQ(Json::parse(json.out)["file"], "Good-cod.zor");

    const e2e::Run shown =
        e2e::Run_Appgen({"--view", c.file, "Good-cod.zor", "--headless", "--keys", "Snap Esc"}, options);
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(shown.err, "appgen: " + c.message + "\n");
    // The position counts accepted files only, hence 1/1 with two names given. While a refusal is
    // to be reported, the notice takes the place of "[ESC] QUiT", so Viewer_Status does not fit
    // here.
    EXPECT_EQ(Status_Row(shown.Snap(1)), " 1/1 shown, 1 refused: see after \xB3 coder  TIME  Good-cod.zor");
    EXPECT_EQ(shown.File("Good-cod.zor"), good);
    if (std::string(c.name) != "Missing") {
        EXPECT_EQ(shown.File(c.file), c.content) << "the bad file as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, Viewer_Bad_File, ::testing::ValuesIn(Bad_Files), Case_Name());

TEST(Viewer_Files, Only_Bad_Files_Give_No_Screen_And_Status_2) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "Few-cod.zor", "--headless", "--keys", "Snap"},
                                         With_Files({{"Few-cod.zor", Coder_Lines(3)}}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "appgen: Few-cod.zor: 3 lines, where the coder form has 13\n");
    EXPECT_FALSE(fs::exists(run.snap_dir / "final.json")) << "no run at all";
}

TEST(Viewer_Files, View_Given_Twice_Takes_The_Files_Of_Both_In_Their_Order) {
    // B stands before A on the command line, against both the alphabet and the order in which the
    // files are planted, so neither of those could pass for the order asked for. --json between
    // the two lists shows that an option may part them.
    const e2e::Run run = e2e::Run_Appgen(
        {"--view", "B-cod.zor", "--json", "--view", "A-hq.zor"},
        With_Files({{"A-hq.zor", Coder_Lines(15, "A")}, {"B-cod.zor", Coder_Lines(13, "B")}}));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::size_t first_end = run.out.find('\n');
    ASSERT_NE(first_end, std::string::npos) << run.out;
    EXPECT_EQ(Json::parse(run.out.substr(0, first_end))["file"], "B-cod.zor");
    EXPECT_EQ(Json::parse(run.out.substr(first_end + 1))["file"], "A-hq.zor");
}

// A host name is UTF-8 as a rule: the status row shows it in code page 437,
// "?" for what the code page lacks; JSON keeps it, and a name with bytes
// that are no UTF-8 as the messages show it.
TEST(Viewer_Files, A_Name_Beyond_Ascii_Shows_On_The_Status_Row_And_In_Json) {
    // Two bytes for Ü become 9Ah, two for ï become 8Bh, and the three of the snowman become a
    // single "?", so the replacement goes by character and not by byte.
    const std::string name = "\xC3\x9Cn\xC3\xAF\xE2\x98\x83-cod.zor";  // Ünï☃
    const Files files = {{name, Coder_Lines(13)}, {"\xFF-mem.zor", Coder_Lines(18)}};
    const e2e::Run shown =
        e2e::Run_Appgen({"--view", name, "--headless", "--keys", "Snap Esc"}, With_Files(files));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(Status_Row(shown.Snap(1)), Viewer_Status("1/1", "\x9An\x8B?-cod.zor"));
    const e2e::Run json = e2e::Run_Appgen({"--view", name, "\xFF-mem.zor", "--json"}, With_Files(files));
    EXPECT_EQ(json.status, 0) << json.err;
    std::istringstream lines(json.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(Json::parse(line)["file"], name);
    std::getline(lines, line);
    // The expected text is a backslash, an x and two capital F's, four plain characters in place
    // of the one byte that is not UTF-8.
    EXPECT_EQ(Json::parse(line)["file"], "\\xFF-mem.zor") << "as every message shows it";
}

TEST(Viewer_Files, A_Suffix_In_Capitals_Is_The_Same_Form_As_Dos_Names_Are) {
    // The content has the courier form's 19 lines, so the file is accepted only if the capitals
    // lead to that very form.
    const e2e::Run run = e2e::Run_Appgen({"--view", "BLUE-COU.ZOR", "--json"},
                                         With_Files({{"BLUE-COU.ZOR", Coder_Lines(19, "X")}}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["form"], "courier");
}

TEST(Viewer_Files, Neither_A_Fifo_Nor_A_Directory_Named_Like_An_Application_Holds_The_Viewer) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "Pipe-cod.zor", "box", "--json"},
                                         With_Prepare([](const fs::path& dir, const fs::path&) {
                                             // Opening a FIFO for reading waits until something
                                             // opens it for writing, and nothing here does, so the
                                             // viewer has to look at the file's type first. A
                                             // failed ASSERT in this lambda leaves only the
                                             // lambda: the run still starts, and the checks after
                                             // it fail.
                                             ASSERT_EQ(mkfifo((dir / "Pipe-cod.zor").c_str(), 0600), 0);
                                             fs::create_directories(dir / "box" / "Sub-mem.zor");
                                         }));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 2);
    // The FIFO is named directly, while the directory Sub-mem.zor is found by looking through
    // "box", so its message carries the path. Its suffix makes it a refused application and not a
    // file to be passed over.
    EXPECT_EQ(run.err,
              "appgen: Pipe-cod.zor: is a FIFO, not a regular file\n"
              "appgen: box/Sub-mem.zor: is a directory\n");
    EXPECT_EQ(run.out, "");
}

// A board's save directory: mixed kinds, a file that is no application,
// two saved in the same second, and one saved under a clashing handle.
struct Dated_File {
    std::string name;
    std::string content;
    int age_s;  // seconds before now
};

// Listed in neither age nor name order, so the viewer cannot get the expected order by chance from
// the order of planting. door.log is the youngest of all and would come first if it were taken for
// an application.
const std::vector<Dated_File> Board_Files = {
    {"Blue-cod.zor", Coder_Lines(13, "coder"), 300},  {"Blue~2-cod.zor", Coder_Lines(13, "second"), 100},
    {"Gold-mem.zor", Coder_Lines(18, "member"), 200}, {"Axe-dis.zor", Coder_Lines(15, "distro"), 50},
    {"Bolt-dis.zor", Coder_Lines(15, "distro"), 50},  {"-cou.zor", Coder_Lines(19, "courier"), 400},
    {"door.log", "not an application\n", 10},
};

// By age in seconds: 50, 50, 100, 200, 300, 400. Axe and Bolt are equally old, so their names
// decide. The tests index this list with the viewer's position less 1.
const std::vector<std::string> Newest_First = {"Axe-dis.zor",  "Bolt-dis.zor", "Blue~2-cod.zor",
                                               "Gold-mem.zor", "Blue-cod.zor", "-cou.zor"};

void Plant_Board(const fs::path& dir, const fs::path&) {
    fs::create_directories(dir / "saved");
    // Read once for all the files: a clock read for each of them would give Axe and Bolt slightly
    // different times, and the tie would be gone.
    const auto now = fs::file_time_type::clock::now();
    for (const Dated_File& file : Board_Files) {
        std::ofstream(dir / "saved" / file.name, std::ios::binary) << file.content;
        // Comes after the content, since writing would set the time anew. The stream above is a
        // temporary and is already closed here.
        fs::last_write_time(dir / "saved" / file.name, now - std::chrono::seconds(file.age_s));
    }
}

TEST(Viewer_Directory, Takes_Every_Application_In_It_Newest_First_And_Ties_By_Name) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "saved", "--json"}, With_Prepare(Plant_Board));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> order;
    std::istringstream lines(run.out);
    // Names come back with their directory, as in "saved/Axe-dis.zor", so only the last part is
    // compared with Newest_First.
    for (std::string line; std::getline(lines, line);)
        order.push_back(fs::path(Json::parse(line)["file"].get<std::string>()).filename().string());
    EXPECT_EQ(order, Newest_First);
    EXPECT_EQ(run.err, "") << "a file that is no application is passed over";
}

TEST(Viewer_Directory, Without_An_Application_Says_So_Refuses_Nothing_And_Shows_No_Screen) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "empty", "--headless", "--keys", "Snap"},
                                         With_Prepare([](const fs::path& dir, const fs::path&) {
                                             fs::create_directories(dir / "empty");
                                             std::ofstream(dir / "empty" / "door.log") << "a log\n";
                                         }));
    // An empty directory is reported but is no refusal, so the status is 0, unlike a run in which
    // the files given were refused.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "appgen: empty: no application files in it\n");
    EXPECT_FALSE(fs::exists(run.snap_dir / "final.json")) << "no run at all";
}

TEST(Viewer_Directory, Csv_Has_A_Block_For_Each_Kind_In_The_Menu_Order) {
    const e2e::Run run = e2e::Run_Appgen({"--view", "saved", "--csv"}, With_Prepare(Plant_Board));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> firsts;  // the first cell of every line, "" for the blank ones
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // getline takes off the line feed and leaves the carriage return, so a blank line has
        // length 1 here. This also checks that each line ends in CR LF.
        ASSERT_TRUE(line.ends_with('\r')) << line;
        firsts.push_back(line.size() > 1 ? line.substr(0, line.find(',')) : "");
    }
    // Blocks are parted by one blank line, with none after the last. The headquarters board form
    // has no file on this board and gets no block, not even a header. Within a block the files are
    // newest first.
    EXPECT_EQ(firsts, (std::vector<std::string>{
                          "\"file\"", "\"saved/Blue~2-cod.zor\"", "\"saved/Blue-cod.zor\"", "", "\"file\"",
                          "\"saved/-cou.zor\"", "", "\"file\"", "\"saved/Gold-mem.zor\"", "", "\"file\"",
                          "\"saved/Axe-dis.zor\"", "\"saved/Bolt-dis.zor\""}));
}

TEST(Viewer_Directory, PgDn_And_A_Click_Go_On_PgUp_Goes_Back_And_The_Ends_Sound_A_Tone) {
    const e2e::Run run =
        e2e::Run_Appgen({"--view", "saved", "--headless", "--keys",
                         "Snap PgDn Snap Click:Left Snap PgUp Snap Click:Right Snap PgUp Snap Alt-X",
                         "--trace", "trace.jsonl"},
                        With_Prepare(Plant_Board));
    ASSERT_EQ(run.status, 0) << run.err;
    // The file shown at each Snap: the first, then 2 after PgDn, 3 after the left click, 2 after
    // PgUp, 1 after the right click, and still 1 after a PgUp that has nowhere to go. That last
    // key makes the one tone expected below.
    const std::vector<int> shown = {1, 2, 3, 2, 1, 1};
    for (std::size_t n = 0; n < shown.size(); ++n) {
        const int index = shown[n];
        EXPECT_EQ(Status_Row(run.Snap(static_cast<int>(n + 1))),
                  Viewer_Status(std::to_string(index) + "/6", Newest_First[index - 1]))
            << "snapshot " << n + 1;
    }
    EXPECT_EQ(run.Events("sound").size(), 1u) << "PgUp on the first file";
}

TEST(Viewer_Screen, Typing_Changes_No_Answer_And_Sounds_A_Tone) {
    const e2e::Run run =
        e2e::Run_Appgen({"--view", "Blue-cod.zor", "--headless", "--keys",
                         "Snap \"x\" Backspace Del Alt-E Snap Esc", "--trace", "trace.jsonl"},
                        With_Files({{"Blue-cod.zor", Coder_Lines(13, "Blue")}}));
    ASSERT_EQ(run.status, 0) << run.err;
    // Compares whole pages, the status row included, which works because both snapshots come from
    // one run and show the same arrival time.
    EXPECT_EQ(Differences(Page(run.Snap(2)), Page(run.Snap(1))), "");
    // One tone each for x, Backspace, Del and Alt-E.
    EXPECT_EQ(run.Events("sound").size(), 4u);
    EXPECT_TRUE(run.Events("file_create").empty());
    EXPECT_EQ(run.File("Blue-cod.zor"), Coder_Lines(13, "Blue"));
}

// A real terminal: tmux, the keys as a terminal sends them, and the shell's
// page as it was once the viewer has gone.
TEST(Viewer_Terminal, Shows_A_Directory_In_Tmux_Pages_With_PgDn_And_Leaves_With_Esc) {
    if (!test_support::Tmux_Installed()) GTEST_SKIP() << "tmux is not installed";
    // The process number keeps test processes running at the same time out of each other's
    // directory. Clearing it first removes what an earlier process with that number may have left,
    // as a failed ASSERT below returns before the last remove_all.
    const fs::path dir = fs::temp_directory_path() / ("appgen-view-" + std::to_string(getpid()));
    fs::remove_all(dir);
    Plant_Board(dir, dir);
    const fs::path script = Viewer_Script(dir, dir / "saved");
    {
        // The inner block ends the pane's life before the files are read back and the directory is
        // removed.
        test_support::Tmux_Pane pane(script.string());
        ASSERT_TRUE(pane.Started()) << "tmux did not start";
        // The screen fills some time after the start or a key, so each step first waits for a text
        // that only the new page has. The Shows checks that follow look just once and depend on
        // that wait.
        ASSERT_TRUE(pane.Wait_Shows("1/6  distribution site")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Axe-dis.zor")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Enter you handle here...")) << "field 1's prompt:\n" << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("[distro")) << pane.Screen_Text();
        // NPage is tmux's name for the PgDn key.
        pane.Keys("NPage");
        ASSERT_TRUE(pane.Wait_Shows("2/6  distribution site")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Bolt-dis.zor")) << pane.Screen_Text();
        pane.Keys("Down");
        ASSERT_TRUE(pane.Wait_Shows("Enter YOUR current affiliations...")) << pane.Screen_Text();
        pane.Keys("NPage");
        ASSERT_TRUE(pane.Wait_Shows("3/6  coder")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Blue~2-cod.zor")) << pane.Screen_Text();
        EXPECT_TRUE(pane.Shows("Handle       [second")) << pane.Screen_Text();
        pane.Keys("Escape");
        // stty.after turning up is the sign that the viewer has ended, so the exit status and the
        // terminal settings are read only after this wait.
        ASSERT_TRUE(pane.Wait_File("stty.after")) << "the viewer did not end:\n" << pane.Screen_Text();
        EXPECT_EQ(pane.Status(), 0);
        EXPECT_EQ(pane.Settings("stty.after"), pane.Settings("stty.before"))
            << "the terminal was not put back";
        // Waits for the shell's prompt before looking for leftovers; an earlier look could judge a
        // screen not yet redrawn.
        ASSERT_TRUE(pane.Wait_Shows("$")) << pane.Screen_Text();
        EXPECT_FALSE(pane.Shows("QUiT")) << "no page is left above the prompt:\n" << pane.Screen_Text();
    }
    for (const Dated_File& file : Board_Files) {
        EXPECT_EQ(test_support::Read_File(dir / "saved" / file.name), file.content) << file.name;
    }
    fs::remove_all(dir);
}

// Here `message` is the whole of stderr, with "appgen: " and the line feed, unlike the message of
// Bad_File.
struct Refused_Line {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

// x-cod.zor is not planted for these runs, so the message expected is about the options and not
// about a file that cannot be read. The order of the options does not settle the wording: --json
// stands before --headless, yet the message begins with --headless.
const Refused_Line Refused_Lines[] = {
    {"Json_Without_View", {"--json"}, "appgen: --json requires --view\n"},
    {"View_Without_Files", {"--view"}, "appgen: --view needs application files or a directory of them\n"},
    {"Json_And_Csv", {"--view", "x-cod.zor", "--json", "--csv"}, "appgen: --json excludes --csv\n"},
    {"View_In_A_Session", {"--view", "x-cod.zor", "--stdio"}, "appgen: --stdio excludes --view\n"},
    {"Json_With_A_Screen",
     {"--view", "x-cod.zor", "--json", "--headless"},
     "appgen: --headless excludes --json\n"},
};

class Viewer_Command_Line : public ::testing::TestWithParam<Refused_Line> {};

TEST_P(Viewer_Command_Line, Is_Refused_With_Status_2) {
    const e2e::Run run = e2e::Run_Appgen(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Refused, Viewer_Command_Line, ::testing::ValuesIn(Refused_Lines), Case_Name());

}  // namespace
}  // namespace e2e_runs
