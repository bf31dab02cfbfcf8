// The exports: a hostile file name never reaches the output raw, and every
// answer comes out as typed under its field's label.
#include "desk/application_export.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/shown_name.h"
#include "forms/form_catalogue.h"

namespace {

using Json = nlohmann::json;

// Builds a Coder application held only in memory. The arrival time is the moment of the call, so
// tests format the stored value again rather than expect fixed text.
desk::Listed_Application Coder(const std::string& path, std::vector<std::string> answers = {}) {
    desk::Listed_Application listed;
    listed.path = path;
    listed.application.form = &forms::Coder_Definition;
    // One answer per field of the form: a test that gives only {"Blue"} fills field 0 and leaves
    // the rest empty.
    answers.resize(forms::Coder_Definition.field_count);
    listed.application.answers = std::move(answers);
    listed.received = desk::Clock::now();
    return listed;
}

// Bytes a terminal acts on; CR LF only where `line_ends` allows them.
bool Has_Control_Bytes(const std::string& text, bool line_ends) {
    for (const char ch : text) {
        // Where char is signed, FFh would compare as -1, below 20h, and every UTF-8 byte from 80h
        // up would count as a control.
        const auto byte = static_cast<unsigned char>(ch);
        if (line_ends && (byte == '\r' || byte == '\n')) continue;
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// In order: two names with ESC sequences, a line feed, a byte that is never valid UTF-8, and
// U+009B in its UTF-8 form. The last literal is split because \x9B would otherwise take the digits
// 31 into the same escape.
const std::vector<std::string> Hostile_Paths = {
    "b/T\x1B]2;PWNED\x07-cod.zor",
    "b/E\x1B[2J\x1B[31mX-cod.zor",
    "b/New\nline-cod.zor",
    "b/\xFF-cod.zor",
    "b/C\xC2\x9B"
    "31m-cod.zor",
};

TEST(Exports, A_Hostile_Name_Is_Escaped_In_Csv_And_The_Listing_And_Exact_In_Json_Where_Json_Can_Hold_It) {
    std::vector<desk::Listed_Application> applications;
    for (const std::string& path : Hostile_Paths)
        applications.push_back(Coder(path, {"Blue"}));

    const std::string csv = desk::Csv_Blocks(applications);
    const std::string listing = desk::Listing(applications);
    // Both outputs end their rows with line breaks, so this check lets those through, even one
    // inside a name; the searches below compare the names themselves.
    EXPECT_FALSE(Has_Control_Bytes(csv, true)) << csv;
    EXPECT_FALSE(Has_Control_Bytes(listing, true)) << listing;
    EXPECT_TRUE(data::Is_Utf8(csv));
    EXPECT_TRUE(data::Is_Utf8(listing));
    for (const std::string& path : Hostile_Paths) {
        // The quotes are part of the search, so the shown name must fill a whole CSV cell; in the
        // listing it must end its line.
        EXPECT_NE(csv.find("\"" + data::Shown_Name(path) + "\""), std::string::npos)
            << data::Shown_Name(path);
        EXPECT_NE(listing.find(data::Shown_Name(path) + "\n"), std::string::npos) << data::Shown_Name(path);
    }

    const std::string json = desk::Json_Lines(applications);
    EXPECT_FALSE(Has_Control_Bytes(json, true));
    std::istringstream lines(json);
    std::string line;
    for (const std::string& path : Hostile_Paths) {
        // Stops the test when a line is missing, as the parse would otherwise see the previous
        // record again.
        ASSERT_TRUE(std::getline(lines, line));
        const std::string file = Json::parse(line)["file"];
        // Parsing undoes JSON's escapes, so a UTF-8 name must come back byte for byte; the FFh
        // name falls back to its shown form.
        EXPECT_EQ(file, data::Is_Utf8(path) ? path : data::Shown_Name(path));
    }
    EXPECT_NE(json.find("\\u001b]2;PWNED\\u0007"), std::string::npos) << "JSON's own escapes";
}

TEST(Exports, Json_Gives_Each_Field_Its_Label_Prompt_And_Answer_And_The_Arrival) {
    const std::vector<desk::Listed_Application> applications = {
        Coder("Blue-cod.zor", {"Blue", "\x84\xB3\xDB"})};
    // One application gives one line, so the whole output parses as a single document.
    const Json object = Json::parse(desk::Json_Lines(applications));
    EXPECT_EQ(object["received"], desk::Iso_Time(applications[0].received));
    EXPECT_EQ(object["fields"][0]["label"], "Handle");
    EXPECT_EQ(object["fields"][0]["answer"], "Blue");
    EXPECT_EQ(object["fields"][1]["label"], "Affiliations");
    // Code page 437 bytes 84h, B3h and DBh become two, three and three bytes of UTF-8.
    EXPECT_EQ(object["fields"][1]["answer"], "\xC3\xA4\xE2\x94\x82\xE2\x96\x88")
        << "the glyphs the screen shows";
    // This field was given no answer and must still appear.
    EXPECT_EQ(object["fields"][4]["label"], "Voice number");
}

TEST(Exports, The_Listing_Is_A_Line_A_File_Then_A_Count_A_Form) {
    // A handle of code page 437 letters is longer in UTF-8 than on the screen.
    std::vector<desk::Listed_Application> applications = {Coder("saved/Blue-cod.zor", {"Blue Fox"}),
                                                          Coder("saved/Gold-cod.zor", {"Stra\xE1"
                                                                                       "e \xB3\xDB"})};
    desk::Listed_Application member;
    member.path = "saved/Axe-mem.zor";
    member.application.form = &forms::Member_Definition;
    member.application.answers = std::vector<std::string>(18, "Axe");
    member.received = applications[0].received;
    applications.push_back(member);
    const std::string listing = desk::Listing(applications);
    std::istringstream lines(listing);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // Three files and two forms; the indexing below relies on it.
    ASSERT_EQ(got.size(), 5u) << listing;
    const std::string when = desk::Short_Time(applications[0].received);
    // 7 is two blanks plus the five letters of "coder".
    EXPECT_EQ(got[0].substr(0, when.size() + 7), when + "  coder");
    EXPECT_NE(got[0].find("  Blue Fox  "), std::string::npos) << got[0];
    EXPECT_TRUE(got[0].ends_with("  saved/Blue-cod.zor")) << got[0];
    EXPECT_TRUE(got[2].ends_with("  saved/Axe-mem.zor")) << got[2];
    EXPECT_NE(got[1].find("  Stra\xC3\x9F"
                          "e \xE2\x94\x82\xE2\x96\x88"),
              std::string::npos)
        << got[1];
    // The second handle shows 9 characters but takes 14 bytes, 5 more, so equal screen columns
    // mean a byte position 5 further on.
    EXPECT_EQ(got[1].find("  saved/") - 5, got[0].find("  saved/")) << "the file in the same column:\n"
                                                                    << got[0] << "\n"
                                                                    << got[1];
    EXPECT_EQ(got[3], "2 coder");
    EXPECT_EQ(got[4], "1 member");
}

}  // namespace
