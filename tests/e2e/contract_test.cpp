// The headless contract, seen from outside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/appgen_run.h"

namespace {

using e2e::Json;

// An empty script still has to leave a complete record, so this pins down the names of the fields
// and the sizes of the page.
TEST(Headless, Final_Is_Always_Written_With_Every_Field) {
    const e2e::Run run = e2e::Run_Script("");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 124) << "the empty script is used up at the first wait\n" << run.err;
    const Json final_record = run.Final();
    std::vector<std::string> keys;
    for (const auto& [key, value] : final_record.items())
        keys.push_back(key);
    std::vector<std::string> expected = {"time_ms", "text", "cells",  "cursor",
                                         "palette", "font", "port61", "exit_code"};
    // items() walks a JSON object in name order, so the expected names are sorted to match.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected) << "the fields, in name order";
    EXPECT_EQ(final_record["exit_code"], 124);
    ASSERT_EQ(final_record["text"].size(), 25u);
    for (const Json& row : final_record["text"]) {
        // 80 characters, each one to three bytes of UTF-8.
        const std::string text = row;
        // Counts the bytes that start a character. UTF-8 continuation bytes have 10 as their top
        // bits: of C3 A9, C3 counts and A9 does not.
        std::size_t characters = 0;
        for (const char byte : text)
            characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        EXPECT_EQ(characters, 80u) << text;
    }
    // 80 columns * 25 rows * 2 bytes * 2 hex digits = 8000.
    EXPECT_EQ(final_record["cells"].get<std::string>().size(), 8000u);
    EXPECT_EQ(final_record["palette"].size(), 768u);
    for (const char* field : {"col", "row", "start", "end", "hidden"}) {
        EXPECT_TRUE(final_record["cursor"].contains(field)) << "no cursor." << field;
    }
}

TEST(Headless, Snapshots_Go_To_The_Snap_Directory_In_Order) {
    const e2e::Run run = e2e::Run_Script("Snap Wait:40 Snap", {"--snap-dir", "out/snaps"});
    EXPECT_EQ(run.status, 124) << run.err;
    const Json first = run.Snap(1);
    const Json second = run.Snap(2);
    // Exact, with no tolerance: the time between the two must come from Wait:40 and not from the
    // speed of the machine.
    EXPECT_EQ(second["time_ms"].get<double>() - first["time_ms"].get<double>(), 40.0);
    // Nothing after the last Snap may move the clock.
    EXPECT_EQ(run.Final()["time_ms"], second["time_ms"]);
    EXPECT_FALSE(run.Has_File("final.json")) << "final.json belongs in the snap directory";
}

TEST(Headless, A_Snap_After_A_Wait_Is_Taken_At_Its_Moment_While_The_Program_Is_Busy) {
    // The start-up animation keeps the program busy well past 100 ms.
    const e2e::Run run = e2e::Run_Script("Wait:100 Snap");
    EXPECT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(run.Snap(1)["time_ms"], 100);
    EXPECT_GT(run.Final()["time_ms"].get<double>(), 100.0) << "the program ran on to its first wait";
}

TEST(Headless, The_Trace_Is_One_Event_A_Line_In_Time_Order_Ending_With_The_Halt) {
    const e2e::Run run = e2e::Run_Script("");
    const std::vector<Json> lines = run.Trace();
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    double last = 0;
    for (const Json& line : lines) {
        ASSERT_TRUE(line.contains("t") && line.contains("ev")) << line.dump();
        // Events may share a time, so equal values pass.
        EXPECT_GE(line["t"].get<double>(), last) << line.dump();
        last = line["t"].get<double>();
    }
    // The last event has to agree with the exit status of an empty script and with the time in
    // final.json.
    EXPECT_EQ(lines.back()["ev"], "halt");
    EXPECT_EQ(lines.back()["code"], 124);
    EXPECT_EQ(lines.back()["t"], run.Final()["time_ms"]);
}

}  // namespace
