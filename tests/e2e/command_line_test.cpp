// The command line seen from outside the program: what --help and --version
// say, and every command line that cannot be used refused with one line
// that starts with "appgen:", status 2, before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/appgen_run.h"
#include "support/case_names.h"
#include "support/main_options.h"

namespace {

using test_support::Case_Name;
using test_support::PrintTo;

// Each word is looked for anywhere in the text, which catches an option, a token or a status
// dropped from the help. Whether an option has an entry of its own is the next test's question.
TEST(Command_Line, Help_Lists_The_Front_Ends_Options_Tokens_And_Exit_Statuses) {
    const e2e::Run run = e2e::Run_Appgen({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Help that was asked for goes to stdout, so it can be piped; stderr stays empty.
    EXPECT_EQ(run.err, "");
    for (const char* word : {"--headless",
                             "--window",
                             "--keys",
                             "--keys-file",
                             "--snap-dir",
                             "--trace",
                             "--png",
                             "--adapter",
                             "--no-mouse",
                             "--heap",
                             "--audio-out",
                             "--palette",
                             "--door",
                             "--stdio",
                             "--telnet",
                             "--charset",
                             "--save-dir",
                             "--log",
                             "--stall-timeout",
                             "--view",
                             "--json",
                             "--csv",
                             "--help",
                             "--version",
                             "terminal",
                             "Shift-Tab",
                             "Ctrl-Break",
                             "Alt-Minus",
                             "Char:N",
                             "Scan:N",
                             "Mouse:DX,DY",
                             "Click:Both",
                             "Wait:MS",
                             "Snap",
                             "'#'",
                             "Exit status:",
                             "124",
                             "255",
                             "appgen(1)"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << "no " << word << " in\n" << run.out;
    }
    // Written for a person: the parser's own notes and hidden options stay out.
    for (const char* note : {"Excludes:", "Needs:", "REQUIRED", "=600000", "=vga", "--minute-seconds"})
        EXPECT_EQ(run.out.find(note), std::string::npos) << note << " in\n" << run.out;
}

// The options are gathered apart from the help text, so one that is added to the program without a
// description fails here, and no list in this test has to be kept up to date.
TEST(Command_Line, Help_Describes_Every_Option_The_Parser_Has) {
    const e2e::Run run = e2e::Run_Appgen({"--help"});
    const std::set<std::string> options = test_support::Main_Options();
    // If the gathering found nothing, the loop below would pass without checking anything; this
    // makes an empty or much too short set a failure.
    EXPECT_GT(options.size(), 20u) << "the options were not found in src/main.cpp";
    // Two layouts count as an entry: the name at the start of a line after two blanks, or the name
    // behind a comma, as in "-h, --help". The blank required after the name keeps --keys from
    // being satisfied by the entry of --keys-file.
    for (const std::string& option : options) {
        // An entry of its own: two blanks in, the name, then its value or words.
        const bool described = run.out.find("\n  " + option + " ") != std::string::npos ||
                               run.out.find(", " + option + " ") != std::string::npos;
        EXPECT_TRUE(described) << option << " has no entry in\n" << run.out;
    }
}

// Asks with -h, which has to give the help as --help does. Two things are checked: each line by
// itself, for width and trailing blanks, and then the order of the sections.
TEST(Command_Line, Help_Fits_An_80_Column_Terminal_In_Sections) {
    const e2e::Run run = e2e::Run_Appgen({"-h"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    int number = 0;
    // getline drops the line break, so the size is that of the visible line, and a line of exactly
    // 80 still passes.
    for (std::string line; std::getline(lines, line);) {
        ++number;
        EXPECT_LE(line.size(), 80u) << "line " << number << " is " << line.size() << " columns: " << line;
        EXPECT_FALSE(line.ends_with(" ")) << "line " << number << " ends in a blank: '" << line << "'";
    }
    // The front ends first, then the options of each, the tokens, the statuses.
    std::size_t at = 0;
    for (const char* heading : {"Front ends", "For every front end:", "The terminal:", "Headless:",
                                "A BBS caller", "Saved applications:", "Key script", "Exit status:"}) {
        // The search starts where the previous heading was found, so a heading that stands too
        // early is not found at all and is reported like a missing one. The line break in front of
        // it ties the match to the start of a line; the same words inside a sentence do not count.
        const std::size_t found = run.out.find(std::string("\n") + heading, at);
        EXPECT_NE(found, std::string::npos) << heading << " missing or out of order in\n" << run.out;
        // After a miss the old position is kept. Otherwise the next search would start at npos and
        // one missing heading would make all the later ones fail too.
        if (found != std::string::npos) at = found;
    }
}

TEST(Command_Line, Version_Says_The_Version_Build_Type_Front_Ends_And_Sound) {
    const e2e::Run run = e2e::Run_Appgen({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    // APPGEN_VERSION has to be a string literal: the compiler joins it with its two neighbours
    // into one text.
    EXPECT_TRUE(run.out.starts_with("appgen " APPGEN_VERSION " (")) << run.out;
    EXPECT_NE(run.out.find(" build)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("a caller's session (--stdio, --door) yes"), std::string::npos) << run.out;
#ifdef APPGEN_SDL_MODULE_BUILT
    // The window and the audio device come together with the SDL module, so the two answers change
    // together: both yes in this build, both no in the other branch.
    EXPECT_NE(run.out.find("window yes (SDL2, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("audio device yes"), std::string::npos) << run.out;
#else
    EXPECT_NE(run.out.find("window no (built without SDL2)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("audio device no"), std::string::npos) << run.out;
#endif
    // These do not depend on the SDL module and are expected in both builds. For PNG just the word
    // is checked, without a yes or a no after it.
    for (const char* word : {"terminal yes", "headless yes", "PNG ", "WAV file (--audio-out) yes"})
        EXPECT_NE(run.out.find(word), std::string::npos) << "no " << word << " in\n" << run.out;
}

// One command line that has to be refused, with the exact text it is refused with.
struct Refused_Case {
    std::string name;
    std::vector<std::string> args;
    std::string says;  // the whole of stderr, without its line break
    // The default lets most rows leave this out; a row names files when its refusal depends on
    // something being there, such as a key script to read.
    std::vector<std::pair<std::string, std::string>> files = {};
};

class Refused_Line : public testing::TestWithParam<Refused_Case> {};

// Each row must be turned away completely. The status is 2, stderr is one line and nothing more,
// stdout is empty, and there is no sign that the program itself started.
TEST_P(Refused_Line, Exits_With_2_And_One_Plain_Line_Before_The_Run) {
    const Refused_Case& c = GetParam();
    e2e::Run_Options options;
    options.files = c.files;
    const e2e::Run run = e2e::Run_Appgen(c.args, options);
    EXPECT_EQ(run.status, 2) << run.err;
    // Compares the whole of stderr, so a second line, a usage text or a different wording fails as
    // well as a missing message.
    EXPECT_EQ(run.err, c.says + "\n");
    EXPECT_EQ(run.out, "");
    // A headless run leaves its screen in final.json, so a file of that name would show that the
    // refusal came too late.
    EXPECT_FALSE(run.Has_File("final.json")) << "the program ran";
}

// Some rows turn on how words are split. "-hx" is read as -h and -x, and x is what gets refused.
// "--keys=" with nothing after it takes the next word as its value, so "--bogus" is reported as an
// unknown key token and not as an unknown option. After "--" even "--headless" is a plain word.
// "--heap -1" and "--heap=-1" must give the same message. Text left open in a key file is reported
// with the line its quote stands on, here 2, and is quoted up to the end of that line.
const Refused_Case Refused_Cases[] = {
    // Values an option does not take.
    {"Heap_Not_A_Number",
     {"--headless", "--heap", "abc"},
     "appgen: --heap wants a number of bytes from 0 to 1048576, not 'abc'"},
    {"Heap_Too_Large",
     {"--headless", "--heap", "2000000"},
     "appgen: --heap wants a number of bytes from 0 to 1048576, not '2000000'"},
    {"Heap_Negative",
     {"--headless", "--heap=-1"},
     "appgen: --heap wants a number of bytes from 0 to 1048576, not '-1'"},
    {"Heap_Without_Its_Value",
     {"--headless", "--heap"},
     "appgen: --heap needs a number of bytes from 0 to 1048576"},
    {"Unknown_Adapter",
     {"--adapter", "hercules"},
     "appgen: --adapter wants vga, ega, cga or mda, not 'hercules'"},
    {"Adapter_Without_Its_Value", {"--adapter"}, "appgen: --adapter needs vga, ega, cga or mda"},
    {"Unknown_Palette_Mode", {"--palette", "16"}, "appgen: --palette wants auto, set or cells, not '16'"},
    {"Palette_Without_A_Terminal",
     {"--headless", "--palette", "set"},
     "appgen: --headless excludes --palette"},
    // Options given twice, or together where they cannot be.
    {"Keys_Twice", {"--headless", "--keys", "Enter", "--keys", "Esc"}, "appgen: --keys may be given once"},
    {"Heap_Twice", {"--heap", "1000", "--heap", "2000"}, "appgen: --heap may be given once"},
    {"Keys_And_Keys_File",
     {"--headless", "--keys", "Enter", "--keys-file", "k"},
     "appgen: --keys excludes --keys-file",
     {{"k", "Enter"}}},
    {"Keys_Without_Headless", {"--keys", "Enter"}, "appgen: --keys requires --headless"},
    {"Headless_And_Window", {"--headless", "--window"}, "appgen: --headless excludes --window"},
    {"Unknown_Option", {"--bogus"}, "appgen: unknown option '--bogus' (appgen --help lists them)"},
    {"Version_With_An_Unknown_Option",
     {"--version", "--bogus"},
     "appgen: unknown option '--bogus' (appgen --help lists them)"},
    {"Help_With_An_Unknown_Option",
     {"--help", "--bogus"},
     "appgen: unknown option '--bogus' (appgen --help lists them)"},
    {"A_Word", {"keys.txt"}, "appgen: appgen takes options only, not 'keys.txt' (appgen --help lists them)"},
    {"Unknown_Option_With_A_Value",
     {"--bogus=3"},
     "appgen: unknown option '--bogus=3' (appgen --help lists them)"},
    {"Unknown_Letter_After_A_Short_Flag", {"-hx"}, "appgen: unknown option '-x' (appgen --help lists them)"},
    {"Heap_Negative_As_The_Next_Word",
     {"--headless", "--heap", "-1"},
     "appgen: --heap wants a number of bytes from 0 to 1048576, not '-1'"},
    {"Words_After_The_End_Of_Options",
     {"--", "--headless"},
     "appgen: appgen takes options only, not '--headless' (appgen --help lists them)"},
    {"Empty_Value_After_Equals_Takes_The_Next_Word",
     {"--headless", "--keys=", "--bogus"},
     "appgen: key script: unknown token '--bogus'"},
    {"Flag_Given_A_Value", {"--headless", "--png=maybe"}, "appgen: --png takes no value, not 'maybe'"},
    {"Hidden_Option_Named_In_Its_Refusal",
     {"--minute-seconds", "61"},
     "appgen: --minute-seconds wants a number of seconds from 1 to 60, not '61'"},
    // Files and directories that cannot be used.
    {"Keys_File_Missing",
     {"--headless", "--keys-file", "no-such-file"},
     "appgen: --keys-file cannot read 'no-such-file': No such file or directory"},
    {"Keys_File_A_Directory",
     {"--headless", "--keys-file", "."},
     "appgen: --keys-file wants a key script file, not the directory '.'"},
    {"Snap_Dir_A_File",
     {"--headless", "--keys", "Alt-X", "--snap-dir", "plain"},
     "appgen: --snap-dir 'plain' cannot be written: Not a directory",
     {{"plain", "x"}}},
    {"Snap_Dir_Where_No_File_Can_Be_Made",
     {"--headless", "--keys", "Alt-X", "--snap-dir", "/proc/1"},
     "appgen: --snap-dir '/proc/1' cannot be written: the file system there takes no new files"},
    {"Audio_Out_Where_It_Cannot_Be_Written",
     {"--headless", "--keys", "Alt-X", "--audio-out", "missing/start.wav"},
     "appgen: --audio-out cannot write 'missing/start.wav': No such file or directory"},
    {"Audio_Out_Named_With_Escape_Sequences",
     {"--headless", "--keys", "Alt-X", "--audio-out", "missing/\x1B]2;PWNED\x07\x1B[2J.wav"},
     "appgen: --audio-out cannot write 'missing/\\x1B]2;PWNED\\x07\\x1B[2J.wav': No such file or directory"},
    {"Trace_A_Directory",
     {"--headless", "--keys", "Alt-X", "--trace", "."},
     "appgen: --trace cannot write '.': Is a directory"},
    // Key scripts, from the command line and from a file (with its line).
    {"Unknown_Token", {"--headless", "--keys", "Enter Bogus"}, "appgen: key script: unknown token 'Bogus'"},
    {"Token_In_The_Wrong_Case",
     {"--headless", "--keys", "Down enter"},
     "appgen: key script: unknown token 'enter' (did you mean Enter?)"},
    {"Unclosed_Text",
     {"--headless", "--keys", "\"unclosed"},
     "appgen: key script: text without its closing quote: '\"unclosed'"},
    {"Unclosed_Text_In_A_File_Named_By_The_Line_It_Opened_On",
     {"--headless", "--keys-file", "k"},
     "appgen: k line 2: text without its closing quote: '\"SHADOW F10'",
     {{"k", "Down Enter\n\"SHADOW F10\r\nAlt-X\n"}}},
    {"Token_In_A_File_Named_With_Escape_Sequences",
     {"--headless", "--keys-file", "k\x1B[2J"},
     "appgen: k\\x1B[2J line 1: unknown token 'Boo'",
     {{"k\x1B[2J", "Boo\n"}}},
    {"Token_In_A_File",
     {"--headless", "--keys-file", "k"},
     "appgen: k line 3: unknown token 'pgdn' (did you mean PgDn?)",
     {{"k", "# the menu\nDown Down\n  pgdn # here\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Command_Line, Refused_Line, testing::ValuesIn(Refused_Cases), Case_Name());

// A headless run with no keys runs to the first wait and says where its screen went.
struct Unscripted_Case {
    std::string name;
    std::vector<std::string> args;
    // Also the way the message writes it, so the row serves both for comparing stderr and for
    // finding the file.
    std::string final_json;  // where it lands, relative to the run's directory
};

class Unscripted_Run : public testing::TestWithParam<Unscripted_Case> {};

// Without a script there is nothing to type, so the run stops at the first wait for a key. That is
// not a refusal: the screen is saved and the message says where.
TEST_P(Unscripted_Run, Says_What_It_Did_And_Where_The_Screen_Is) {
    const Unscripted_Case& c = GetParam();
    const e2e::Run run = e2e::Run_Appgen(c.args);
    // The same status as a run whose script is used up before the program has ended, as in the key
    // file test below.
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.err,
              "appgen: no key script (--keys, --keys-file): the program ran until it first waited for a key; "
              "its screen is in " +
                  c.final_json + "\n");
    // In the second row the test does not create "out"; a file found there shows that the
    // directory was made during the run.
    EXPECT_TRUE(std::filesystem::is_regular_file(run.dir / c.final_json));
}

// With --snap-dir the last screen moves into that directory, and the path in the message follows:
// "final.json" becomes "out/final.json".
const Unscripted_Case Unscripted_Cases[] = {
    {"Here", {"--headless"}, "final.json"},
    {"In_The_Snap_Dir", {"--headless", "--snap-dir", "out"}, "out/final.json"},
};

INSTANTIATE_TEST_SUITE_P(Command_Line, Unscripted_Run, testing::ValuesIn(Unscripted_Cases), Case_Name());

// The key file opens with the bytes EF BB BF, which have to be skipped for the comment after them
// to be seen as one. A # inside quotes is text, so A#1 is typed whole. Outside quotes it starts a
// comment even directly behind a token: "Snap#now" is Snap.
TEST(Command_Line, A_Key_File_May_Start_With_A_Byte_Order_Mark_And_Hold_Comments) {
    e2e::Run_Options options;
    options.files = {
        {"k", "\xEF\xBB\xBF# open the courier's form\nDown Enter \"A#1\" # the handle\nSnap#now\n"}};
    const e2e::Run run = e2e::Run_Appgen({"--headless", "--keys-file", "k"}, options);
    // The script ends while the program still waits for keys, hence 124 and not 0.
    EXPECT_EQ(run.status, 124) << run.err;
    // The dot after A#1 is the field's filler. It shows that the handle ends there and that
    // nothing of the comment behind it was typed into the field. That snapshot 1 exists at all
    // shows that Snap was understood.
    EXPECT_NE(e2e::Row(run.Snap(1), 8).find("Handle       [A#1·"), std::string::npos)
        << e2e::Row(run.Snap(1), 8);
}

}  // namespace
