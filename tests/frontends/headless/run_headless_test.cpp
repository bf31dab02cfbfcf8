/*
 * Runs one small program through Run_Headless and checks what the run leaves behind: the exit
 * status, the JSON snapshots, the event trace and the text on stderr. The fixture gives each test
 * its own temporary directory; its Run method fills in the options and captures stderr, and its
 * readers parse the files once the run is over. Time is virtual, so the expected milliseconds are
 * exact. The status tells the endings apart: 3 comes from the program's own Halt, 124 from a
 * script that runs out, 2 from refused options.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/front_end.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/keyboard_buffer.h"
#include "platform/speaker.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Writes a line, waits for a key, sounds and delays, waits again and halts
// with 3.
void Small_Program() {
    platform::Write("HELLO");
    platform::Read_Key();
    platform::Sound(750);
    // The delay alone moves the clock, so whatever comes after it happens at 750 ms.
    platform::Delay(750);
    platform::No_Sound();
    platform::Write(" AGAIN");
    platform::Read_Key();
    platform::Halt(3);
}

class Headless_Run : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable string, and dir can only be
        // set after the call.
        std::string pattern = (fs::temp_directory_path() / "appgen-headless-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Overwrites the caller's keys and trace file but keeps a snap_dir that is already set, which
    // lets a test pass in an unusable one.
    int Run(const std::string& keys, Options options = {}) {
        options.keys = keys;
        if (!options.snap_dir) options.snap_dir = (dir / "snaps").string();
        options.trace_file = (dir / "trace.jsonl").string();
        testing::internal::CaptureStderr();
        const int status = Run_Headless(options, Small_Program);
        errors = testing::internal::GetCapturedStderr();
        return status;
    }

    // A missing file gives a null value and malformed JSON a discarded one, without an exception.
    // Neither is an object, so an is_object check catches both.
    Json Read(const std::string& name) const {
        std::ifstream file(dir / "snaps" / name);
        if (!file) return Json{};
        return Json::parse(file, nullptr, false);
    }

    // Parses one JSON value per line; a missing trace gives an empty vector.
    std::vector<Json> Trace() const {
        std::vector<Json> lines;
        std::ifstream file(dir / "trace.jsonl");
        for (std::string line; std::getline(file, line);)
            lines.push_back(Json::parse(line, nullptr, false));
        return lines;
    }

    fs::path dir;
    std::string errors;
};

TEST_F(Headless_Run, Writes_Snapshots_At_Their_Moments_And_Always_A_Final) {
    // The first Snap is taken at the first key wait, at 0. Enter ends that wait, and Wait:100
    // counts from there, so the second Snap falls inside the 750 ms delay. The last Enter has no
    // time of its own and is held until the program waits again at 750.
    ASSERT_EQ(Run("Snap Enter Wait:100 Snap Enter"), 3) << errors;
    EXPECT_EQ(errors, "");

    const Json first = Read("snap-1.json");
    ASSERT_TRUE(first.is_object()) << "no snap-1.json";
    EXPECT_EQ(first["time_ms"], 0);
    // The space after the word shows that " AGAIN" has not been written yet.
    EXPECT_EQ(first["text"][0].get<std::string>().substr(0, 6), "HELLO ");
    EXPECT_EQ(first["cursor"]["col"], 6);

    const Json second = Read("snap-2.json");
    ASSERT_TRUE(second.is_object()) << "no snap-2.json";
    EXPECT_EQ(second["time_ms"], 100) << "taken inside the delay, right after the Wait:";
    EXPECT_EQ(second["port61"].get<int>() & 3, 3) << "the tone is on during the delay";
    EXPECT_FALSE(fs::exists(dir / "snaps" / "snap-3.json"));

    const Json final_record = Read("final.json");
    ASSERT_TRUE(final_record.is_object()) << "no final.json";
    EXPECT_EQ(final_record["exit_code"], 3);
    EXPECT_EQ(final_record["time_ms"], 750);
    EXPECT_EQ(final_record["text"][0].get<std::string>().substr(0, 12), "HELLO AGAIN ");
    EXPECT_EQ(final_record["font"], "standard");
    EXPECT_EQ(final_record["palette"].size(), 768u);
    EXPECT_EQ(final_record["cells"].get<std::string>().size(), 8000u);
}

TEST_F(Headless_Run, Traces_Each_Event_With_Its_Virtual_Time) {
    ASSERT_EQ(Run("Enter Enter"), 3) << errors;
    // Writes and key reads leave no line in the trace. Sound returns at once, so the delay is
    // logged at 0 as well, with the time at which it starts.
    const std::vector<Json> expected = {{{"t", 0}, {"ev", "sound"}, {"hz", 750}},
                                        {{"t", 0}, {"ev", "delay"}, {"ms", 750}},
                                        {{"t", 750}, {"ev", "nosound"}},
                                        {{"t", 750}, {"ev", "halt"}, {"code", 3}}};
    EXPECT_EQ(Trace(), expected);
}

TEST_F(Headless_Run, A_Used_Up_Script_Ends_With_124) {
    // The one Enter ends the first key wait. The second wait, at 750 after the delay, finds
    // nothing left, so Halt(3) is not reached, yet the final snapshot is still written.
    EXPECT_EQ(Run("Enter"), 124);
    EXPECT_EQ(Read("final.json")["exit_code"], 124);
    EXPECT_EQ(Read("final.json")["time_ms"], 750);
}

TEST_F(Headless_Run, A_Bad_Token_Is_Refused_Before_The_Run) {
    // The bad token stands behind a good one, so the missing files show that the whole script is
    // checked before the program starts.
    EXPECT_EQ(Run("Enter Wait:x Enter"), 2);
    EXPECT_NE(errors.find("'Wait:x'"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir / "snaps" / "final.json")) << "the program ran";
    EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
}

TEST_F(Headless_Run, The_Script_Comes_From_A_File) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read. The newline separates tokens as a space does.
    std::ofstream(dir / "keys.txt") << "Enter\n\"x\"\n";
    Options options;
    options.keys_file = (dir / "keys.txt").string();
    options.snap_dir = (dir / "snaps").string();
    testing::internal::CaptureStderr();
    // Called directly because Run would also set options.keys, and here the script must come from
    // the file alone.
    EXPECT_EQ(Run_Headless(options, Small_Program), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    options.keys_file = (dir / "missing.txt").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run_Headless(options, Small_Program), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.txt"), std::string::npos);
}

TEST_F(Headless_Run, An_Unusable_Snapshot_Directory_Is_Refused) {
    std::ofstream(dir / "plain-file") << "x";
    Options options;
    options.snap_dir = (dir / "plain-file").string();
    EXPECT_EQ(Run("Enter", options), 2);
    EXPECT_NE(errors.find("plain-file"), std::string::npos) << errors;
}

}  // namespace
}  // namespace frontends
