// The built program with --window on a private X display, heard through
// SDL's disk audio driver (which writes what the device plays to a file)
// and ended by a terminate signal, with the shell's status for one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/shared/sound_measure.h"
#include "support/child_wait.h"
#include "support/exec_args.h"
#include "support/files.h"
#include "xvfb_display.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Joins byte pairs, low byte first: 0x34 0x12 gives 0x1234. The casts to uint8_t matter, since a
// negative char would set the whole high half. An odd byte at the end is dropped, which can happen
// while the device file is still being written.
std::vector<int16_t> Raw_Samples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

// Adds up only the time inside bursts, so silence before, between and after them does not count.
double Sounding_Ms(const std::vector<int16_t>& samples) {
    double ms = 0;
    for (const sound_measure::Burst& burst : sound_measure::Bursts(samples))
        ms += burst.Ms();
    return ms;
}

// The first sweep rises, the second falls: compared over 15 ms at each end.
void Expect_Start_Up_Sweeps(const std::vector<int16_t>& samples, const char* what) {
    const auto bursts = sound_measure::Bursts(samples);
    ASSERT_GE(bursts.size(), 2u) << what;
    // 441 samples are 10 ms at 44100 Hz, so 15 ms comes to 661 after the integer division.
    constexpr std::size_t Part = 441 * 15 / 10;
    for (int k = 0; k < 2; ++k) {
        const sound_measure::Burst& b = bursts[static_cast<std::size_t>(k)];
        // The two measured parts must not overlap, and b.last - Part must not reach back before
        // the burst.
        ASSERT_GT(b.last - b.first, 2 * Part) << what << ": sweep " << k + 1 << " is short";
        const double start = sound_measure::Pitch_Hz(samples, b.first, Part);
        const double end = sound_measure::Pitch_Hz(samples, b.last - Part, Part);
        if (k == 0) {
            // The factor of two asks for a change of more than an octave, so a small error in the
            // measured pitch cannot pass for a sweep.
            EXPECT_LT(start * 2, end) << what << ": the first sweep rises";
        } else {
            EXPECT_GT(start, end * 2) << what << ": the second sweep falls";
        }
        EXPECT_NEAR(b.Ms(), 300.0, 10.0) << what << ": sweep " << k + 1;
    }
}

class Window_Process : public testing::Test {
protected:
    void SetUp() override {
        if (!display.Start(why_not)) GTEST_SKIP() << why_not;
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("appgen-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown runs after a skip as well, and then dir was never set.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts the program in the test's directory with an environment built anew, and returns its
    // process id, or -1 when it could not be started. The caller has to wait for the child.
    pid_t Spawn(const std::vector<std::string>& args, bool with_display = true) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // The inherited values are dropped so that a desktop's display or a SDL setting of the
            // user cannot reach the child, and so that no name stands twice in the list.
            if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
                !entry.starts_with("SDL_") && !entry.starts_with("ASAN_OPTIONS=")) {
                env.push_back(entry);
            }
        }
        if (with_display) {
            env.push_back("DISPLAY=" + display.Name());
            env.push_back("SDL_VIDEODRIVER=x11");
        }
        env.push_back("SDL_AUDIODRIVER=disk");
        env.push_back("SDL_DISKAUDIOFILE=" + (dir / "device.raw").string());
        // The X libraries keep memory to the end of the process.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        const std::vector<char*> envp = test_support::Exec_Args(env);
        std::vector<std::string> line = {APPGEN_BINARY};
        line.insert(line.end(), args.begin(), args.end());
        const std::vector<char*> argv = test_support::Exec_Args(line);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Relative names such as window.wav then land in the test's directory. The change comes
        // before the program is opened, so a relative APPGEN_BINARY would be looked up from there
        // too.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        // posix_spawn returns its error rather than setting errno, and leaves pid unspecified on
        // failure, hence the reset to -1 that the tests check for.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The exit status, or -1 when it had to be killed.
    int Wait(pid_t pid, std::chrono::seconds limit) {
        return test_support::Wait_Child(pid, limit).value_or(-1);
    }

    window_test::Xvfb_Display display;
    std::string why_not;
    fs::path dir;
};

TEST_F(Window_Process, Plays_The_Start_Up_Sweeps_And_Ends_With_143_On_A_Terminate_Signal) {
    const pid_t pid = Spawn({"--window", "--audio-out", "window.wav"});
    ASSERT_GT(pid, 0);
    // The device has played both sweeps (0.3 s each), so the program has
    // made them.
    const auto until = std::chrono::steady_clock::now() + 30s;
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        // Two sweeps make 600 ms; the limit of 550 leaves 50 ms for quiet edges and gaps. The
        // whole file is read again on each turn.
        heard = Sounding_Ms(Raw_Samples(test_support::Read_File(dir / "device.raw"))) > 550;
    }
    // The signal and the wait come before the check of heard, because a failed ASSERT leaves the
    // test at once and would leave the child running.
    kill(pid, SIGTERM);
    const int status = Wait(pid, 20s);
    ASSERT_TRUE(heard) << "the device never played the two sweeps\n"
                       << test_support::Read_File(dir / "stderr.txt");
    // 128 + 15 gives the 143 of the test's name.
    EXPECT_EQ(status, 128 + SIGTERM) << test_support::Read_File(dir / "stderr.txt");

    // The device plays in real time, where a busy machine may leave a gap;
    // the file is made in the program's own time and must be exact.
    const std::vector<int16_t> played = Raw_Samples(test_support::Read_File(dir / "device.raw"));
    std::vector<sound_measure::Burst> bursts;
    for (const sound_measure::Burst& burst : sound_measure::Bursts(played)) {
        // A gap can split a sweep into pieces. Those of 20 ms or less are dropped, so each one
        // kept is longer than the 15 ms measured below.
        if (burst.Ms() > 20) bursts.push_back(burst);
    }
    ASSERT_FALSE(bursts.empty());
    std::string heard_bursts;
    for (const auto& b : bursts) {
        heard_bursts += std::to_string(b.first) + "-" + std::to_string(b.last) + " ";
    }
    SCOPED_TRACE("bursts on the device: " + heard_bursts);
    constexpr std::size_t Part = 441 * 15 / 10;
    // Only the outer ends are measured, as they hold however many pieces the sweeps were split
    // into: 1150 to 1350 Hz at the start of the first and at the end of the last.
    EXPECT_NEAR(sound_measure::Pitch_Hz(played, bursts.front().first, Part), 1250.0, 100.0)
        << "the rise starts low";
    EXPECT_NEAR(sound_measure::Pitch_Hz(played, bursts.back().last - Part, Part), 1250.0, 100.0)
        << "the fall ends low";
    std::string error;
    const std::vector<int16_t> recorded =
        sound_measure::Wav_Samples(test_support::Read_File(dir / "window.wav"), error);
    ASSERT_EQ(error, "");
    // The recorded file gets the strict check: its first two bursts must be whole sweeps of 290 to
    // 310 ms.
    Expect_Start_Up_Sweeps(recorded, "the WAV file");
}

TEST_F(Window_Process, Unwritable_Audio_File_Is_Refused) {
    // SetUp makes the directory afresh and nothing creates no-such-dir in it, so the file cannot
    // be opened whatever rights the user has.
    const pid_t pid = Spawn({"--window", "--audio-out", "no-such-dir/x.wav"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 20s), 2);
    EXPECT_NE(test_support::Read_File(dir / "stderr.txt").find("no-such-dir/x.wav"), std::string::npos)
        << test_support::Read_File(dir / "stderr.txt");
}

TEST_F(Window_Process, Without_A_Display_It_Says_So_Rather_Than_Run_Unseen) {
    // With false, neither DISPLAY nor WAYLAND_DISPLAY is in the child's environment, and no video
    // driver is named.
    const pid_t pid = Spawn({"--window"}, false);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 20s), 2);
    EXPECT_NE(test_support::Read_File(dir / "stderr.txt").find("no display"), std::string::npos)
        << test_support::Read_File(dir / "stderr.txt");
}

}  // namespace
