// The built program as a caller's session, against a scripted client on a
// socket pair: what the caller sees matches the headless snapshot of the
// same keys cell by cell, the drop file hands over its socket, files are
// saved whole by many sessions at once, and a hang-up or a stalled client
// ends the session at once without a trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bbs_client.h"
#include "e2e/appgen_run.h"
#include "frontends/ansi/screen_writer.h"
#include "frontends/shared/sound_measure.h"
#include "support/case_names.h"
#include "support/child_wait.h"
#include "support/files.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;
using test_support::Case_Name;
using test_support::PrintTo;

// One screen to compare. The name serves both as the test's name and as the session's working
// directory, so it has to be usable as each. The keys are in the notation that Run_Script and
// Wire_Keys share, which lets one string drive both programs.
struct Screen_Case {
    const char* name;
    std::string keys;
};

// The fixture holds no state: each case starts its own process and client inside the test body.
class Session_Screens : public ::testing::TestWithParam<Screen_Case> {};

TEST_P(Session_Screens, Telnet_Caller_Sees_Headless_Snapshot) {
    const Screen_Case& c = GetParam();
    // The same keys run twice, once headless and once over the socket. The Snap added at the end
    // makes Snap(1) the screen after the last key; with an empty script it is the menu as first
    // drawn.
    const e2e::Run headless = e2e::Run_Script(c.keys + " Snap");
    // None of these scripts leaves the program, so the headless run is not expected to end with 0.
    // Stopping here on another status keeps a broken reference from being reported as a difference
    // in the session.
    ASSERT_EQ(headless.status, 124) << headless.err;

    Session_Process process = Start_Session(Fresh_Dir(c.name), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, c.keys);
    // Differences answers with text, and an empty text means the screens agree. Comparing with ""
    // rather than testing a bool makes a failure print the places that differ.
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "");
    client.Hang_Up();
    // The session turns the hang-up into the status a shell would show for that signal: SIGHUP is
    // 1, so 129 is expected. The program's stderr is printed if it ends otherwise.
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP) << test_support::Read_File(process.err);
}

// The number of Downs picks the menu entry that Enter then opens: none for Coder_Form, one for
// Courier_Form, five for Hq_Form. The two scripts without Enter stay in the menu itself.
INSTANTIATE_TEST_SUITE_P(Screens, Session_Screens,
                         ::testing::Values(Screen_Case{"Menu", ""},
                                           Screen_Case{"Menu_Bar_Moved", "Down Down"},
                                           Screen_Case{"Coder_Form", "Enter"},
                                           Screen_Case{"Courier_Form", "Down Enter"},
                                           Screen_Case{"Member_Form", "Down Down Enter"},
                                           Screen_Case{"Distro_Form", "Down Down Down Down Enter"},
                                           Screen_Case{"Hq_Form", "Down Down Down Down Down Enter"},
                                           Screen_Case{"Help", "Enter F1"},
                                           Screen_Case{"Typed_Fields", "Enter \"SHADOW\" Tab \"ZOR HQ\""}),
                         Case_Name{});

// Leaving is the caller's own choice here, so the status is 0 and not the hang-up's 129. The
// program is gone by the time the screens are compared, so the reference is Final() and no Snap is
// needed in the script.
TEST(Session_Run, Exit_Screen_Stays_With_The_Caller) {
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    Session_Process process = Start_Session(Fresh_Dir("exit"), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Alt-X");
    // Type has already waited for one quiet spell after Alt-X. The second read takes in whatever
    // of the exit screen and the closing of the connection comes after a pause, before Closed() is
    // asked.
    client.Read_Until_Quiet(Key_Quiet_Ms);
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
}

// A caller on a 28.8 kbit/s line (3,600 bytes a second, a small socket
// buffer between): the fades' steps the line could not take in time are
// merged, so the exit costs fewer bytes than on a fast line, and the
// screen the caller is left with is the program's last one, exact.
TEST(Session_Run, Slow_Line_Gets_The_Steps_Merged_And_The_Last_Screen_Exact) {
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    for (const bool cterm : {false, true}) {
        std::size_t exit_bytes[2] = {};
        for (const bool slow : {false, true}) {
            const std::string name = std::string(cterm ? "cterm" : "ansi") + (slow ? "-slow" : "-fast");
            Session_Process process =
                Start_Session(Fresh_Dir("line-" + name), {"--stdio", "--telnet"}, -1, slow ? 4'096 : 0);
            Client_Options options;
            options.cterm = cterm;
            Bbs_Client client(process.fd, options);
            client.Read_Until_Quiet(First_Quiet_Ms);
            const std::size_t before = client.Wire_Bytes();
            for (const std::string& bytes : Wire_Keys("Ctrl-X"))
                client.Send(bytes);
            if (slow)
                client.Read_Paced(3'600, 2'000);
            else
                client.Read_Until_Quiet(Key_Quiet_Ms);
            exit_bytes[slow] = client.Wire_Bytes() - before;
            EXPECT_TRUE(client.Closed()) << name;
            EXPECT_EQ(client.Screen().Differences(headless.Final()), "") << name;
            EXPECT_EQ(Wait_Exit(process, 5'000), 0) << name;
        }
        EXPECT_LT(exit_bytes[1] * 4, exit_bytes[0] * 3)
            << (cterm ? "CTerm" : "ANSI") << ": " << exit_bytes[1] << " bytes on the slow line, "
            << exit_bytes[0] << " on the fast one";
    }
}

// --audio-out records a caller's speaker as it does everywhere else: the
// same tones, as long, as the headless run of the same keys.
TEST(Session_Run, Audio_Out_Records_The_Speaker_Of_The_Session) {
    // The reference recording comes from the same key and the same option. It has a file name of
    // its own, so a failure shows at once which of the two recordings is meant.
    const e2e::Run headless = e2e::Run_Script("Alt-X", {"--audio-out", "headless.wav"});
    const fs::path dir = Fresh_Dir("audio");
    Session_Process process = Start_Session(dir, {"--stdio", "--telnet", "--audio-out", "session.wav"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Alt-X");
    client.Read_Until_Quiet(Key_Quiet_Ms);
    // The recording is read after the process has ended, since a WAV still being written could be
    // short. A failed exit stops the test here, with the program's stderr as the explanation.
    ASSERT_EQ(Wait_Exit(process, 5'000), 0) << test_support::Read_File(process.err);
    std::string error;
    const std::vector<int16_t> expected = sound_measure::Wav_Samples(headless.File("headless.wav"), error);
    // The same error string serves both calls, so it is checked between them; otherwise a bad
    // headless file could be blamed on the session.
    ASSERT_EQ(error, "");
    const std::vector<int16_t> recorded =
        sound_measure::Wav_Samples(test_support::Read_File(dir / "session.wav"), error);
    ASSERT_EQ(error, "") << "the session's WAV";
    const auto want = sound_measure::Bursts(expected);
    const auto got = sound_measure::Bursts(recorded);
    // Without this lower bound two silent recordings would pass, as zero bursts equal zero bursts.
    ASSERT_GE(want.size(), 2u) << "the start-up's sweeps at least";
    // The counts must match before the loop, which uses one index for both lists and would
    // otherwise read past the shorter one.
    ASSERT_EQ(got.size(), want.size());
    // Tones are compared by length, with 2 percent and one millisecond of play: a tone of 100 ms
    // may come out between 97 and 103 ms.
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i].Ms(), want[i].Ms(), want[i].Ms() * 0.02 + 1.0) << "tone " << i;
}

// A CTerm caller's terminal leaves DoorWay mode and gets its own palette
// back however the session ends while the connection stands.
TEST(Session_Run, Cterm_Caller_Gets_Its_Terminal_Back_On_Every_End) {
    // Runs the same check for both ends: Alt-X goes through the program's own exit, SIGTERM cuts
    // in from outside. Each round has its own directory, process and client.
    for (const bool by_signal : {false, true}) {
        Session_Process process =
            Start_Session(Fresh_Dir(by_signal ? "cterm-term" : "cterm-alt-x"), {"--stdio", "--telnet"});
        Client_Options options;
        options.cterm = true;
        Bbs_Client client(process.fd, options);
        client.Read_Until_Quiet(First_Quiet_Ms);
        // The signal goes straight to the process and leaves the connection open, so the session
        // can still send its farewell sequences to the terminal.
        if (by_signal)
            kill(process.pid, SIGTERM);
        else
            Type(client, "Alt-X");
        client.Read_Until_Quiet(Key_Quiet_Ms);
        // SIGTERM is 15, so the signalled round expects 143; the Alt-X round expects a plain 0.
        EXPECT_EQ(Wait_Exit(process, 5'000), by_signal ? 128 + SIGTERM : 0);
        const std::string& data = client.Data();
        // The search starts from the last time DoorWay mode was switched on. Both the switch off
        // and the palette reset must follow that point, so a reset sent earlier in the session
        // does not count.
        const std::size_t on = data.rfind("\x1b[=255h");
        ASSERT_NE(on, std::string::npos);
        EXPECT_NE(data.find("\x1b[=255l", on), std::string::npos) << (by_signal ? "SIGTERM" : "Alt-X");
        EXPECT_NE(data.find("\x1b]104\x1b\\", on), std::string::npos) << (by_signal ? "SIGTERM" : "Alt-X");
    }
}

// Ctrl-X is a caller's way out wherever Alt-X is: the fades, the credits,
// the door's end; typed into a field it did nothing before and still
// reaches the field as nothing else.
struct Way_Out_Case {
    const char* name;
    std::string keys;
};

// Like the other fixtures here it carries no state; the parameter alone tells the cases apart.
class Session_Way_Out : public ::testing::TestWithParam<Way_Out_Case> {};

TEST_P(Session_Way_Out, Ctrl_X_Does_What_Alt_X_Does) {
    // The two runs differ in the last key alone: Alt-X headless, Ctrl-X over the socket. Equal
    // final screens and equal statuses therefore show that the two keys take the same way out.
    const e2e::Run headless = e2e::Run_Script(GetParam().keys + " Alt-X");
    Session_Process process = Start_Session(Fresh_Dir(GetParam().name), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, GetParam().keys + " Ctrl-X");
    client.Read_Until_Quiet(Key_Quiet_Ms);
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    // The expected status is taken from the headless run instead of being written down, so the
    // test holds the session to whatever Alt-X gives in that place.
    EXPECT_EQ(Wait_Exit(process, 5'000), headless.status);
}

// Three places where a key could be handled by different code: the menu, a form with text typed
// but not saved, and the help opened over a form.
INSTANTIATE_TEST_SUITE_P(Places, Session_Way_Out,
                         ::testing::Values(Way_Out_Case{"In_The_Menu", ""},
                                           Way_Out_Case{"In_A_Form", "Enter \"SHADOW\""},
                                           Way_Out_Case{"In_The_Help", "Enter F1"}),
                         Case_Name{});

// A caller whose terminal keeps Alt-X for itself (SyncTERM) reads the way
// out on the prompt row for the first seconds, whenever the menu comes
// back, and when they type Esc then X; the keys do what they did, and the
// row is the program's again after a few seconds. A telnet caller, whose
// Alt-X works, is never shown it.
bool Way_Out_Shown(const Bbs_Client& client) {
    return client.Screen().Row_Text(24).find("press Ctrl-X to leave") != std::string::npos;
}

constexpr int Note_Gone_Ms = 7'000;

TEST(Session_Run, Way_Out_Shows_Where_The_Terminal_Keeps_Alt_X) {
    const e2e::Run headless = e2e::Run_Script("Enter Esc Esc \"x\" Wait:7000 Snap");
    Session_Process process = Start_Session(Fresh_Dir("way-out-cterm"), {"--stdio", "--telnet"});
    Client_Options options;
    options.cterm = true;
    Bbs_Client client(process.fd, options);
    client.Read_Until_Quiet(First_Quiet_Ms);
    EXPECT_TRUE(Way_Out_Shown(client)) << "the first seconds: " << client.Screen().Row_Text(24);
    client.Read_Until_Quiet(Note_Gone_Ms, Note_Gone_Ms);
    EXPECT_FALSE(Way_Out_Shown(client));
    Type(client, "Enter");
    EXPECT_FALSE(Way_Out_Shown(client)) << "a form's prompt row is its own";
    Type(client, "Esc");
    EXPECT_TRUE(Way_Out_Shown(client)) << "the menu back";
    client.Read_Until_Quiet(Note_Gone_Ms, Note_Gone_Ms);
    Type(client, "Esc \"x\"");
    EXPECT_TRUE(Way_Out_Shown(client)) << "Esc then X";
    client.Read_Until_Quiet(Note_Gone_Ms, Note_Gone_Ms);
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "") << "the row the program's again";
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

TEST(Session_Run, Way_Out_Is_Not_Shown_Where_Alt_X_Works) {
    const e2e::Run headless = e2e::Run_Script("Snap Esc \"x\" Snap");
    Session_Process process = Start_Session(Fresh_Dir("way-out-telnet"), {"--stdio", "--telnet"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "") << "the first seconds";
    Type(client, "Esc \"x\"");
    EXPECT_EQ(client.Screen().Differences(headless.Snap(2)), "") << "Esc then X";
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

// A caller whose terminal answers as CTerm gets the program's character set
// as a loadable font in the slot its font state names, the fades through its
// palette, and its own font and palette back at the end; any other caller
// gets none of it.
TEST(Session_Run, Syncterm_Caller_Gets_Font_And_Palette) {
    const e2e::Run headless = e2e::Run_Script("Enter Snap");
    // The test needs a screen that uses the program's own character set. If the headless snapshot
    // did not report the styled font, the absence of a font load below would prove nothing.
    ASSERT_EQ(headless.Snap(1)["font"], "styled");
    for (const bool cterm : {true, false}) {
        Session_Process process = Start_Session(Fresh_Dir(cterm ? "cterm" : "vt"), {"--stdio", "--telnet"});
        Client_Options options;
        options.cterm = cterm;
        Bbs_Client client(process.fd, options);
        client.Read_Until_Quiet(First_Quiet_Ms);
        Type(client, "Enter");
        // The snapshot is the same for both kinds of caller: font and palette are extras, and the
        // cells must agree with or without them.
        EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "") << (cterm ? "CTerm" : "VT");
        Type(client, "Alt-X");
        client.Read_Until_Quiet(Key_Quiet_Ms);
        EXPECT_EQ(Wait_Exit(process, 5'000), 0);
        const std::string& data = client.Data();
        const std::size_t load = data.find("\x1bPCTerm:Font:46:");
        const std::size_t select = data.find("\x1b[0;46 D");
        // Comparing presence with cterm tests both directions in one line: the sequence must be
        // there for the CTerm caller and must be absent for the other. The next three checks work
        // the same way.
        EXPECT_EQ(load != std::string::npos, cterm);
        EXPECT_EQ(select != std::string::npos, cterm);
        EXPECT_EQ(data.find("\x1b]4;") != std::string::npos, cterm);
        EXPECT_EQ(data.rfind("\x1b]104\x1b\\") != std::string::npos, cterm);
        // What follows looks at positions inside sequences that the plain terminal has just been
        // shown not to receive.
        if (!cterm) continue;
        // The font has to be in the slot before the slot is selected, or the terminal would draw
        // with whatever the slot held until then.
        EXPECT_LT(load, select);
        // Measures the load sequence from its start to the next escape. Its introducer is 16
        // characters long, and base64 turns 4096 bytes into 4 * 1366 = 5464 characters, so that
        // escape must lie 5480 characters after the start. A font cut short or padded moves it.
        EXPECT_EQ(data.find('\x1b', load + 1), load + 16 + 4 * ((4096 + 2) / 3))
            << "a font of 256 x 16 bytes";
        EXPECT_NE(data.rfind("\x1b[0;0 D"), std::string::npos) << "the terminal's own font at the end";
    }
}

// SyncTERM's status bar leaves 80 x 24: the page without its top row, and
// the keys reach the program.
TEST(Session_Run, Caller_Of_24_Rows_Sees_The_Fitted_Page) {
    const e2e::Run headless = e2e::Run_Script("Snap Enter \"SHADOW\" Snap");
    Session_Process process = Start_Session(Fresh_Dir("fitted"), {"--stdio", "--telnet"});
    Client_Options options;
    options.rows = 24;
    options.cterm = true;
    Bbs_Client client(process.fd, options);
    client.Read_Until_Quiet(First_Quiet_Ms);
    client.Read_Until_Quiet(Note_Gone_Ms, Note_Gone_Ms);  // the way out's first seconds
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "");
    Type(client, "Enter \"SHADOW\"");
    EXPECT_EQ(client.Screen().Differences(headless.Snap(2)), "");
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
}

TEST(Session_Run, Saved_Application_Is_The_Headless_One) {
    // The headless script waits after F10 to let the save finish before Alt-X. The session's
    // script needs no such wait, because Type already pauses after each key.
    const e2e::Run headless = e2e::Run_Script("Enter \"SHADOW\" Tab \"ZOR\" F10 Wait:500 Alt-X");
    // The file's name begins with the first four letters of the handle, so SHADOW gives
    // SHAD-cod.zor. Without this file there would be nothing to compare with.
    ASSERT_TRUE(headless.Has_File("SHAD-cod.zor"));
    Session_Process process = Start_Session(Fresh_Dir("save"), {"--stdio", "--telnet", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter \"SHADOW\" Tab \"ZOR\" F10 Alt-X");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    // The two files must agree byte for byte. The session has exited by now, so its file and its
    // log are complete.
    EXPECT_EQ(test_support::Read_File(process.dir / "SHAD-cod.zor"), headless.File("SHAD-cod.zor"));
    const std::string log = test_support::Read_File(process.dir / "log.txt");
    // The searches begin at the bracket that closes the start of a log line and end with the line
    // break. The message must therefore be the whole rest of the line, while what stands before
    // the bracket may vary.
    EXPECT_NE(log.find("] start\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] saved SHAD-cod.zor\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] end: the program ended with status 0\n"), std::string::npos) << log;
}

// The ways a caller goes: the program ends within a second, and what was
// typed into the form is not saved.
struct Hang_Up_Case {
    const char* name;
    std::string keys;
};

// Each case leaves from another place in the program; the expected end is the same for all of
// them.
class Session_Hang_Up : public ::testing::TestWithParam<Hang_Up_Case> {};

TEST_P(Session_Hang_Up, Ends_At_Once_Saving_Nothing) {
    Session_Process process =
        Start_Session(Fresh_Dir(GetParam().name), {"--stdio", "--telnet", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, GetParam().keys);
    const test_support::Time_To_End since_hang_up(process.pid);
    client.Hang_Up();
    const std::optional<std::chrono::nanoseconds> took = since_hang_up.Wait(std::chrono::seconds(10));
    EXPECT_EQ(Wait_Exit(process, 1'000), 128 + SIGHUP);
    ASSERT_TRUE(took) << "still running 10 s after the hang-up";
    EXPECT_LT(*took, std::chrono::seconds(1));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(process.dir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"log.txt", "stderr.txt"}));
    EXPECT_NE(test_support::Read_File(process.dir / "log.txt").find("end: the caller hung up"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, Session_Hang_Up,
                         ::testing::Values(Hang_Up_Case{"In_The_Menu", ""},
                                           Hang_Up_Case{"In_A_Form", "Enter \"SHADOW\" Tab \"ZOR\""},
                                           Hang_Up_Case{"In_The_Help", "Enter F1"},
                                           Hang_Up_Case{"During_Start_Up", ""}),
                         Case_Name{});

// A caller's client that resets the connection while the save and the
// redraw after F10 are under way: whatever the program was doing, it ends
// within a second, and the file is whole or not there.
TEST(Session_Run, Reset_Right_After_F10_Ends_Within_A_Second) {
    const e2e::Run headless = e2e::Run_Script("Enter \"SHADOW\" Tab \"ZOR\" F10 Wait:500 Alt-X");
    const std::string want = headless.File("SHAD-cod.zor");
    ASSERT_FALSE(want.empty());
    constexpr int Tries = 12;
    std::vector<std::thread> callers;
    std::vector<int> statuses(Tries, 0);
    std::vector<std::optional<std::chrono::nanoseconds>> took(Tries);
    std::vector<std::string> files(Tries), logs(Tries);
    for (int i = 0; i < Tries; ++i) {
        callers.emplace_back([&, i] {
            const fs::path dir = Fresh_Dir("reset-" + std::to_string(i));
            Session_Process process =
                Start_Session(dir, {"--stdio", "--telnet", "--log", "log.txt"}, -1, 0, true);
            Bbs_Client client(process.fd, {});
            client.Read_Until_Quiet(First_Quiet_Ms);
            Type(client, "Enter \"SHADOW\" Tab \"ZOR\"");
            client.Send(Wire_Keys("F10").front());
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 5)));
            const test_support::Time_To_End since_reset(process.pid);
            Reset_Connection(process.fd);
            took[i] = since_reset.Wait(std::chrono::seconds(10));
            statuses[i] = Wait_Exit(process, 1'000);
            if (fs::exists(dir / "SHAD-cod.zor")) files[i] = test_support::Read_File(dir / "SHAD-cod.zor");
            logs[i] = test_support::Read_File(dir / "log.txt");
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    for (int i = 0; i < Tries; ++i) {
        EXPECT_EQ(statuses[i], 128 + SIGHUP) << "try " << i << ": " << logs[i];
        EXPECT_TRUE(took[i] && *took[i] < std::chrono::seconds(1)) << "try " << i << ": " << logs[i];
        if (!files[i].empty()) {
            EXPECT_EQ(files[i], want) << "try " << i;
        }
    }
}

// The process's resident memory, from /proc.
long Resident_Kib(pid_t pid) {
    // The kernel gives a process's status as one line per value. If the file cannot be opened, the
    // loop below reads nothing and the result is 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The label is six characters long, so the number starts somewhere after them. stol skips
        // the blanks in front and stops at the unit: a line with 5120 kB gives 5120.
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    // A process that has ended has no such line. Zero is harmless to the caller, which keeps the
    // largest value seen.
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr long Memory_Growth_Kib = 96 * 1024;  // the sanitizer's quarantine holds freed blocks
// What a flood left queued is read several times slower under the sanitizers.
constexpr auto Flood_Hang_Up_Limit = std::chrono::seconds(4);
#else
// The allowance is for growth over the start value, not for total size: 16 MiB, or 16384 in the
// KiB that Resident_Kib returns.
constexpr long Memory_Growth_Kib = 16 * 1024;
constexpr auto Flood_Hang_Up_Limit = std::chrono::seconds(1);
#endif

// A client that floods telnet requests and never reads a byte: what the
// session holds stays small, and it is dropped once its output has stood
// still for the stall time.
TEST(Session_Run, Client_Flooding_Requests_Unread_Is_Dropped_With_Memory_Bounded) {
    const fs::path dir = Fresh_Dir("flood");
    Session_Process process =
        Start_Session(dir, {"--stdio", "--telnet", "--stall-timeout", "2", "--log", "log.txt"}, -1, 0, true);
    // Gives the process time to load and start, so that the baseline below is not taken from a
    // program that has hardly begun and the growth overstated.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long start_kib = Resident_Kib(process.pid);
    // The client never reads, so a blocking send would hang as soon as the buffers were full.
    // Non-blocking, it fails instead, and the loop goes on measuring memory and looking for the
    // exit.
    fcntl(process.fd, F_SETFL, O_NONBLOCK);
    std::string requests;
    // The requests alternate because telnet answers a change of state and may ignore a repeated
    // request; switching back and forth keeps producing answers. Each pair is 6 bytes, so one send
    // offers 12,000.
    for (int i = 0; i < 2'000; ++i)
        requests += "\xff\xfd\x01\xff\xfe\x01";  // DO ECHO, DONT ECHO
    const auto start = std::chrono::steady_clock::now();
    long peak_kib = start_kib;
    int status = -1;
    // Ten seconds bound the loop, so a session that never drops the client fails the test instead
    // of hanging it.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        // MSG_NOSIGNAL matters once the session has closed its end: without it the next send would
        // raise SIGPIPE and kill the test program. A failed send pauses briefly instead of
        // spinning.
        if (send(process.fd, requests.data(), requests.size(), MSG_NOSIGNAL) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        peak_kib = std::max(peak_kib, Resident_Kib(process.pid));
        int wait_status = 0;
        // WNOHANG asks without waiting, so sending and measuring go on while the session lives.
        if (waitpid(process.pid, &wait_status, WNOHANG) == process.pid) {
            // The process has now been collected. Clearing the pid keeps the code after the loop
            // from waiting for it a second time.
            process.pid = -1;
            // A death by signal is recorded as -1, which cannot be mistaken for the orderly 129
            // expected below.
            status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
            break;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // Collects a session that outlived the loop. Its status is not taken over: status stays -1 and
    // the check below fails, as it should.
    if (process.pid > 0) Wait_Exit(process, 0);
    EXPECT_EQ(status, 128 + SIGHUP);
    // The buffers between the two fill within a second; then the stall time.
    EXPECT_LT(took, std::chrono::seconds(2 + 2));
    EXPECT_LT(peak_kib - start_kib, Memory_Growth_Kib) << "from " << start_kib << " KiB";
    EXPECT_NE(test_support::Read_File(dir / "log.txt").find("end: the caller took nothing for 2 s"),
              std::string::npos)
        << test_support::Read_File(dir / "log.txt");
    // No Bbs_Client was made for this connection, so the test closes the descriptor itself.
    close(process.fd);
}

// Ten megabytes of NUL, then the caller hangs up: the session ends within a
// second of the hang-up, whatever it had still to read.
TEST(Session_Run, Hang_Up_After_A_Flood_Ends_Within_A_Second) {
    Session_Process process = Start_Session(Fresh_Dir("nul-flood"), {"--stdio", "--telnet"}, -1, 0, true);
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    const std::string nul(1 << 20, '\0');
    for (int megabyte = 0; megabyte < 10; ++megabyte) {
        client.Send(nul);
        client.Read_Until_Quiet(0, 0);
    }
    client.Read_Until_Quiet(10, 100);
    // What the caller's side still held goes before the hang-up: several
    // megabytes, read at the pace the machine gives the program.
    const test_support::Time_To_End since_hang_up(process.pid);
    client.Hang_Up();
    const std::optional<std::chrono::nanoseconds> took = since_hang_up.Wait(std::chrono::seconds(10));
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
    ASSERT_TRUE(took) << "still running 10 s after the hang-up";
    EXPECT_LT(*took, Flood_Hang_Up_Limit);
}

struct Answer_Flood {
    const char* name;
    std::string answer;
};

class Session_Answer_Flood : public ::testing::TestWithParam<Answer_Flood> {};

// Twenty megabytes of what a terminal answers, sent by a caller who reads
// what comes: the session holds none of it, stays small, and the caller
// still leaves with Ctrl-X.
TEST_P(Session_Answer_Flood, Leaves_Memory_Flat_And_The_Way_Out_Open) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks aside (256 MB of them by default),
    // and they would count as what the session holds.
    std::string asan_options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan_options + ":quarantine_size_mb=4").c_str(), 1);
#endif
    Session_Process process = Start_Session(Fresh_Dir("answer-flood"), {"--stdio", "--telnet"}, -1, 0, true);
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    const long start_kib = Resident_Kib(process.pid);
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += GetParam().answer;
    long peak_kib = start_kib;
    for (int megabyte = 0; megabyte < 20; ++megabyte) {
        client.Send(chunk);
        client.Read_Until_Quiet(0, 0);
        peak_kib = std::max(peak_kib, Resident_Kib(process.pid));
    }
    client.Read_Until_Quiet(100);
    peak_kib = std::max(peak_kib, Resident_Kib(process.pid));
    for (const std::string& bytes : Wire_Keys("Ctrl-X"))
        client.Send(bytes);
    client.Read_Until_Quiet(Key_Quiet_Ms);
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    EXPECT_LT(peak_kib - start_kib, Memory_Growth_Kib) << "from " << start_kib << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Answers, Session_Answer_Flood,
                         ::testing::Values(Answer_Flood{"Osc_Strings", "\x1b]x\a"},
                                           Answer_Flood{"Mode_Answers", "\x1b[?1;2$y"}),
                         [](const ::testing::TestParamInfo<Answer_Flood>& param) {
                             return param.param.name;
                         });

TEST(Session_Run, Door32_Socket_Handle_Carries_The_Session) {
    const fs::path dir = Fresh_Dir("door32");
    // The second line names handle 5, the descriptor the session must use for the caller. The
    // alias in the seventh line and the node in the last one come back in the log's start line,
    // which is checked at the end.
    std::ofstream(dir / "DOOR32.SYS")
        << "2\r\n5\r\n38400\r\nTest BBS\r\n17\r\nJohn Smith\r\nSHADOW\r\n20\r\n45\r\n1\r\n3\r\n";
    const e2e::Run headless = e2e::Run_Script("Snap");
    // The 5 at the end has to match the handle in the drop file. There is no --stdio here: the
    // connection comes from the file alone.
    Session_Process process = Start_Session(dir, {"--door", "DOOR32.SYS", "--telnet", "--log", "log.txt"}, 5);
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    EXPECT_EQ(client.Screen().Differences(headless.Snap(1)), "");
    Type(client, "Alt-X");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0) << test_support::Read_File(process.err);
    EXPECT_NE(test_support::Read_File(dir / "log.txt").find("] start node 3 alias SHADOW\n"),
              std::string::npos);
}

TEST(Session_Run, Minutes_Left_End_Through_The_Exit_Screen_After_A_Warning) {
    const fs::path dir = Fresh_Dir("minutes");
    // Three minutes of two seconds each: the warning at 4 s, the end at 6 s.
    std::ofstream(dir / "door32.sys")
        << "2\r\n5\r\n38400\r\nTest BBS\r\n17\r\nJohn Smith\r\nSHADOW\r\n20\r\n3\r\n1\r\n3\r\n";
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    // A minute lasts two seconds here, so the three minutes of the drop file's ninth line are over
    // in six. The final 5 is again the handle the file names.
    Session_Process process = Start_Session(
        dir, {"--door", "door32.sys", "--telnet", "--minute-seconds", "2", "--log", "log.txt"}, 5);
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter \"SHADOW\"");
    // The silence allowed is longer than the caller's whole time on the board. The read therefore
    // does not give up in the pauses before and after the warning, but goes on until the
    // connection closes.
    client.Read_Until_Quiet(10'000, 10'000);
    EXPECT_TRUE(client.Closed());
    // The warning is searched for in all the bytes received, because the exit screen has replaced
    // it by now.
    EXPECT_NE(client.Data().find("Your time on the board ends in one minute"), std::string::npos);
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    // Running out of time counts as an ordinary end, with status 0 as after Alt-X, unlike a
    // hang-up.
    EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    const std::string log = test_support::Read_File(dir / "log.txt");
    EXPECT_NE(log.find("] one minute left\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] the caller's time is up\n"), std::string::npos) << log;
}

// A caller who types nothing: warned on the prompt row, then out through
// the exit screen as on Alt-X, the idle time counted from the last key.
TEST(Session_Run, Idle_Caller_Leaves_Through_The_Exit_Screen_After_A_Warning) {
    const e2e::Run headless = e2e::Run_Script("Alt-X");
    const fs::path dir = Fresh_Dir("idle");
    // The idle limit is four seconds, long enough to outlast the quiet spells of First_Quiet_Ms
    // and Key_Quiet_Ms and short enough for a test.
    Session_Process process =
        Start_Session(dir, {"--stdio", "--telnet", "--idle-timeout", "4", "--log", "log.txt"});
    Bbs_Client client(process.fd, {});
    client.Read_Until_Quiet(First_Quiet_Ms);
    Type(client, "Enter");
    const auto last_key = std::chrono::steady_clock::now();
    // As with the minutes, the read must outlast the silence before the warning and between
    // warning and end, so it is given more than twice the idle limit.
    client.Read_Until_Quiet(10'000, 10'000);
    EXPECT_TRUE(client.Closed());
    EXPECT_GE(std::chrono::steady_clock::now() - last_key, std::chrono::seconds(4));
    // The message promises two seconds out of a limit of four, so the warning is due when two
    // seconds have passed without a key.
    EXPECT_NE(client.Data().find("No key for a while: the door closes in 2 seconds - type to stay"),
              std::string::npos);
    EXPECT_EQ(client.Screen().Differences(headless.Final()), "");
    EXPECT_EQ(Wait_Exit(process, 5'000), 0) << test_support::Read_File(process.err);
    const std::string log = test_support::Read_File(dir / "log.txt");
    EXPECT_NE(log.find("] no key for a while: the door closes soon\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] the caller typed nothing too long\n"), std::string::npos) << log;
}

TEST(Session_Run, Small_Window_Gets_The_Notice_And_Keys_Reach_Nothing) {
    Session_Process process = Start_Session(Fresh_Dir("small"), {"--stdio", "--telnet"});
    Client_Options small;
    // Sixty columns are fewer than the 80 the page needs; the rows keep the default, so the width
    // alone causes the notice.
    small.cols = 60;
    Bbs_Client client(process.fd, small);
    client.Read_Until_Quiet(First_Quiet_Ms);
    EXPECT_NE(client.Screen().Row_Text(1).find("appgen needs"), std::string::npos)
        << client.Screen().Row_Text(1);
    // These keys would open a form, fill it in, save it and leave. The checks after them look for
    // the two lasting effects: the connection must still stand and no application may exist.
    Type(client, "Enter \"SHADOW\" F10 Alt-X");
    EXPECT_FALSE(client.Closed()) << "Alt-X behind the notice left the program";
    client.Hang_Up();
    EXPECT_EQ(Wait_Exit(process, 5'000), 128 + SIGHUP);
    EXPECT_FALSE(fs::exists(process.dir / "SHAD-cod.zor"));
}

// A drop file with one fault and the message it must produce. The test adds the program's name,
// the file's name and the line break itself.
struct Bad_Door_Case {
    const char* name;
    std::string file;
    std::string message;
};

class Session_Bad_Door : public ::testing::TestWithParam<Bad_Door_Case> {};

// A bad drop file is refused before any session starts, so a plain run of the program is enough
// and no socket is needed.
TEST_P(Session_Bad_Door, Status_2_Naming_File_And_Line) {
    e2e::Run_Options options;
    options.files = {{"door32.sys", GetParam().file}};
    const e2e::Run run = e2e::Run_Appgen({"--door", "door32.sys"}, options);
    EXPECT_EQ(run.status, 2);
    // The whole of stderr is compared, so a second message or a missing line break fails as well.
    EXPECT_EQ(run.err, "appgen: door32.sys " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Session_Bad_Door,
    ::testing::Values(
        Bad_Door_Case{"Serial", "1\n0\n9600\nBBS\n1\nA B\nAB\n10\n30\n1\n1\n",
                      "line 1: comm type 1 (a serial port) is not supported: use 2 (telnet) or 0 (local)"},
        Bad_Door_Case{"Handle_Not_Open", "2\n77\n9600\nBBS\n1\nA B\nAB\n10\n30\n1\n1\n",
                      "line 2: the comm handle 77 is not an open socket"},
        Bad_Door_Case{"Handle_Not_A_Number", "2\nx\n9600\nBBS\n1\nA B\nAB\n10\n30\n1\n1\n",
                      "line 2: the comm handle \"x\" is not a number from 0 to 1048576"},
        Bad_Door_Case{"Short", "2\n5\n9600\n", "line 4: missing (the file has 3 lines)"}),
    Case_Name{});

// Arguments and the one message they must produce, here with the program's name included and
// without the line break.
struct Bad_Line_Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class Session_Bad_Command_Line : public ::testing::TestWithParam<Bad_Line_Case> {};

// Each command line must be refused with status 2 and exactly one line on stderr.
TEST_P(Session_Bad_Command_Line, Status_2_Before_Anything_Runs) {
    const e2e::Run run = e2e::Run_Appgen(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().message + "\n");
}

// The lower bounds differ: an idle time may be 0, but a stall time starts at 1, so 0 is the value
// that tests its edge. The other cases cover options that need or exclude one another and names
// that do not exist.
INSTANTIATE_TEST_SUITE_P(
    Lines, Session_Bad_Command_Line,
    ::testing::Values(
        Bad_Line_Case{"Telnet_Alone", {"--telnet"}, "appgen: --telnet needs --stdio or --door"},
        Bad_Line_Case{"Unknown_Charset",
                      {"--stdio", "--charset", "latin1"},
                      "appgen: --charset wants cp437 or utf-8, not 'latin1'"},
        Bad_Line_Case{"Save_Dir_Missing",
                      {"--stdio", "--save-dir", "nowhere"},
                      "appgen: --save-dir wants a directory, not 'nowhere'"},
        Bad_Line_Case{"Stall_Timeout_Zero",
                      {"--stdio", "--stall-timeout", "0"},
                      "appgen: --stall-timeout wants a number of seconds from 1 to 3600, not '0'"},
        Bad_Line_Case{"Idle_Timeout_Not_A_Number",
                      {"--stdio", "--idle-timeout", "soon"},
                      "appgen: --idle-timeout wants a number of seconds from 0 to 86400, not 'soon'"},
        Bad_Line_Case{"Stdio_And_Headless", {"--stdio", "--headless"}, "appgen: --headless excludes --stdio"},
        Bad_Line_Case{"Door_File_Missing", {"--door", "none.sys"}, "appgen: none.sys: cannot be read"}),
    Case_Name{});

TEST(Session_Run, Client_That_Stops_Reading_Is_Dropped) {
    const fs::path dir = Fresh_Dir("stall");
    // The connection holds little and the client reads nothing: the first
    // screen does not fit.
    Session_Process process =
        Start_Session(dir, {"--stdio", "--stall-timeout", "1", "--log", "log.txt"}, -1, 2'048);
    // Nothing is sent and nothing is read from here on; the session has to notice by itself that
    // its output is not being taken.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Wait_Exit(process, 10'000), 128 + SIGHUP);
    // Five seconds leave room for the start-up delays on top of the one second of stall time. The
    // wait above allows ten, so a late end still gives a status.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(test_support::Read_File(dir / "log.txt").find("end: the caller took nothing for 1 s"),
              std::string::npos)
        << test_support::Read_File(dir / "log.txt");
    close(process.fd);
}

// Many callers at once, each saving its own application into one directory
// (the last ten with one handle): every file whole and right, none replacing
// another, no temporary file left, no process left.
TEST(Session_Run, Fifty_Sessions_Save_At_Once) {
    // One headless application serves as the pattern for all fifty; the handle at its start is
    // replaced for each session further down.
    const e2e::Run headless = e2e::Run_Script("Enter \"A000FOX\" F10 Wait:500 Alt-X");
    const std::string template_file = headless.File("A000-cod.zor");
    ASSERT_FALSE(template_file.empty());
    const fs::path dir = Fresh_Dir("fifty");
    constexpr int Sessions = 50;
    std::vector<Session_Process> processes;
    // The clients are held by pointer, so they stay where they are while the vector grows. Both
    // vectors are filled completely before the first thread starts, and after that the threads use
    // their own elements.
    std::vector<std::unique_ptr<Bbs_Client>> clients;
    for (int i = 0; i < Sessions; ++i) {
        processes.push_back(Start_Session(dir, {"--stdio", "--telnet", "--save-dir", dir.string()}));
        clients.push_back(std::make_unique<Bbs_Client>(processes.back().fd, Client_Options{}));
    }
    // Session 7 types A007FOX; sessions 40 to 49 all type A040FOX. Each handle has seven
    // characters and differs from the others within its first four, which are the ones the file
    // name takes.
    const auto handle = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "A%03dFOX", i < 40 ? i : 40);  // the last ten share a name
        return std::string(text);
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < Sessions; ++i) {
        callers.emplace_back([&, i] {
            // Twice the usual quiet time, since fifty programs starting together are slower to
            // draw their first screens.
            clients[i]->Read_Until_Quiet(First_Quiet_Ms * 2);
            Type(*clients[i], "Enter \"" + handle(i) + "\" F10 Alt-X");
            clients[i]->Read_Until_Quiet(Key_Quiet_Ms);
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Every process must end with 0 before the directory is looked at, so no save can still be
    // under way when the files are counted.
    for (int i = 0; i < Sessions; ++i)
        EXPECT_EQ(Wait_Exit(processes[i], 10'000), 0) << "session " << i;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A temporary file left behind would raise the count, and an overwritten application would
    // lower it. The sessions share one directory and so one stderr.txt.
    EXPECT_EQ(names.size(), 50u + 1u) << "50 applications and one stderr.txt";
    for (int i = 0; i < Sessions; ++i) {
        // Session 40 expects the plain name, 41 expects A040~2-cod.zor and 49 expects
        // A040~10-cod.zor. Which of the ten really got which number does not matter, because they
        // typed the same handle and their files are alike.
        const std::string mark = i <= 40 ? "" : "~" + std::to_string(i - 39);
        const std::string name = handle(i).substr(0, 4) + mark + "-cod.zor";
        std::string want = template_file;
        // The application begins with the handle. All handles are as long as the pattern's
        // A000FOX, so swapping the first seven bytes leaves the rest in place.
        want.replace(0, 7, handle(i));
        EXPECT_EQ(test_support::Read_File(dir / name), want) << name;
    }
}

// SHADOW and SHADE save at the same moment, and their files share a name:
// both keep whole files, each logged under the name it was written to.
TEST(Session_Run, Two_Callers_Of_One_Name_Keep_Two_Files) {
    const e2e::Run headless = e2e::Run_Script("Enter \"SHADOW\" Tab \"ZOR\" F10 Wait:500 Alt-X");
    const std::string shadow = headless.File("SHAD-cod.zor");
    ASSERT_FALSE(shadow.empty());
    std::string shade = shadow;
    // Builds the second expected file from the first: the six letters of SHADOW at the start give
    // way to the five of SHADE, and the rest moves up by one byte.
    shade.replace(0, 6, "SHADE");
    const fs::path dir = Fresh_Dir("same-name");
    const std::vector<std::string> handles = {"SHADOW", "SHADE"};
    std::vector<Session_Process> processes;
    std::vector<std::unique_ptr<Bbs_Client>> clients;
    for (const std::string& handle : handles) {
        // Each session logs to a file of its own, because the log is what later tells which caller
        // got which file name.
        processes.push_back(Start_Session(dir, {"--stdio", "--telnet", "--log", "log-" + handle + ".txt"}));
        clients.push_back(std::make_unique<Bbs_Client>(processes.back().fd, Client_Options{}));
    }
    // Both forms are filled in completely first, so that F10 is all that is left to press and the
    // two saves can fall together.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        clients[i]->Read_Until_Quiet(First_Quiet_Ms);
        Type(*clients[i], "Enter \"" + handles[i] + "\" Tab \"ZOR\"");
    }
    // Send does not wait, so the two F10 keys leave right after each other. With Type the first
    // save would be over before the second began.
    for (auto& client : clients)
        client->Send(Wire_Keys("F10").front());
    for (auto& client : clients)
        Type(*client, "Alt-X");
    for (Session_Process& process : processes)
        EXPECT_EQ(Wait_Exit(process, 5'000), 0);
    std::vector<std::string> saved;
    for (const std::string& handle : handles) {
        const std::string log = test_support::Read_File(dir / ("log-" + handle + ".txt"));
        const std::size_t at = log.find("] saved ");
        ASSERT_NE(at, std::string::npos) << log;
        // The text searched for is 8 characters long, so the name starts at at + 8 and runs to the
        // line break. With at = 30 and the break at 50, the length is 50 - 30 - 8 = 12, that of
        // SHAD-cod.zor.
        const std::string name = log.substr(at + 8, log.find('\n', at) - at - 8);
        // Either caller may have been first to take the plain name, so the file is found through
        // the log and its content is judged by the handle.
        EXPECT_EQ(test_support::Read_File(dir / name), handle == "SHADOW" ? shadow : shade) << name;
        saved.push_back(name);
    }
    // Sorting removes the question of who came first. The plain name sorts in front because '-'
    // comes before '~' in ASCII.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"SHAD-cod.zor", "SHAD~2-cod.zor"}));
}

}  // namespace
}  // namespace session_test
