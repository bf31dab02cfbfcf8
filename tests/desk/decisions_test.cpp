// Deciding on an application moves its file, whole and untouched, and its
// note with it; the last move can be put back.
#include "desk/decisions.h"

#include <gtest/gtest.h>

#include <string>

#include "desk_fixture.h"
#include "support/files.h"

namespace desk_test {
namespace {

using forms::Decision;

class Deciding : public Board {
protected:
    // Reads the directory as it is at the moment of the call, so a test has to put its files there
    // first.
    desk::Application_List Read() { return desk::Read_Applications({dir.string()}); }
};

// Decide moves the file and also updates the application it is given. A name already in accepted/
// is not overwritten: the number goes in front of the form's suffix, so Blue-cod.zor becomes
// Blue~2-cod.zor and still ends as a coder file.
TEST_F(Deciding, Accept_Moves_The_File_Whole_Into_Accepted_And_A_Taken_Name_Gets_The_Next_Number) {
    const std::string bytes = Lines(13, "Blue");
    // Ninety minutes old, so a move that wrote a new file with the current time would be noticed
    // in the comparison of times.
    Put("Blue-cod.zor", bytes, 90);
    // Taken before the move, while the file is still at this path.
    const auto saved_time = fs::last_write_time(dir / "Blue-cod.zor");
    // Put does not make directories, and setting the time of a file that could not be written
    // would throw.
    fs::create_directories(dir / "accepted");
    Put("accepted/Blue-cod.zor", Lines(13, "earlier"));

    desk::Application_List list = Read();
    desk::Board_Desk board(list, {}, {dir.string()}, false);
    std::vector<forms::Application> shown = board.Applications();
    // One and not two: the file already in accepted/ is not part of the board's own list.
    ASSERT_EQ(shown.size(), 1u);
    // An empty string is success; anything else is the reason to show.
    EXPECT_EQ(board.Decide(shown[0], Decision::Accepted), "");
    EXPECT_EQ(shown[0].decision, Decision::Accepted);
    EXPECT_EQ(shown[0].name, "Blue~2-cod.zor");
    EXPECT_FALSE(fs::exists(dir / "Blue-cod.zor"));
    EXPECT_EQ(test_support::Read_File(dir / "accepted" / "Blue~2-cod.zor"), bytes);
    EXPECT_EQ(fs::last_write_time(dir / "accepted" / "Blue~2-cod.zor"), saved_time) << "its arrival kept";
    EXPECT_EQ(test_support::Read_File(dir / "accepted" / "Blue-cod.zor"), Lines(13, "earlier"));
    // The application now carries its decision, so deciding the same again is answered with a
    // message and not with a second move to a third name.
    EXPECT_EQ(board.Decide(shown[0], Decision::Accepted), "already accepted");
}

// A plain file named "accepted" stands where the directory would have to be, so the move cannot
// succeed. On disk the sharp s is UTF-8, C3 9F; in the name shown and in the message it is the
// code page 437 byte E1.
TEST_F(Deciding, A_Move_That_Fails_Says_Why_In_The_Screens_Code_Page) {
    // The literal is split because a hex escape takes in every hex digit after it, and the "e"
    // that follows would become part of the number.
    Put("Stra\xC3\x9F"
        "e-cod.zor",
        Lines(13, "Blue"));
    Put("accepted", "a file where the place would be");
    desk::Application_List list = Read();
    desk::Board_Desk board(list, {}, {}, false);
    std::vector<forms::Application> shown = board.Applications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name,
              "Stra\xE1"
              "e-cod.zor");
    const std::string fault = board.Decide(shown[0], Decision::Accepted);
    // "cannot move " is 12 characters, the name 14 and the blank after it one, 27 together. What
    // follows the name is left open.
    EXPECT_EQ(fault.substr(0, 27),
              "cannot move Stra\xE1"
              "e-cod.zor ")
        << fault;
    // A failed move leaves both sides as they were: no decision on the application, and the file
    // still at its old place.
    EXPECT_EQ(shown[0].decision, Decision::Undecided);
    EXPECT_TRUE(fs::exists(dir / "Stra\xC3\x9F"
                                 "e-cod.zor"));
}

// Follows one file through a note, a rejection and an undo. Rejected means the directory beside
// accepted/, not accepted/rejected/, although the file is read from accepted/ itself.
TEST_F(Deciding, Reject_Of_An_Accepted_File_Goes_Beside_It_Not_Inside_And_Undo_Puts_It_Back) {
    fs::create_directories(dir / "accepted");
    Put("accepted/Gold-mem.zor", Lines(18, "Gold"));
    desk::Application_List list = desk::Read_Applications({(dir / "accepted").string()});
    desk::Board_Desk board(list, {}, {}, false);
    std::vector<forms::Application> shown = board.Applications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].decision, Decision::Accepted) << "its place says so";
    // The note arrives in the screen's code page, where 82 is an accented e, and is stored as
    // UTF-8 with a line break at its end. Read_Note turns both back, so the caller gets exactly
    // the bytes it handed in.
    EXPECT_EQ(board.Keep_Note(shown[0],
                              "Gr\x82"
                              "at board"),
              "");
    EXPECT_EQ(test_support::Read_File(dir / "accepted" / "Gold-mem.zor.note"),
              "Gr\xC3\xA9"
              "at board\n");
    EXPECT_EQ(board.Decide(shown[0], Decision::Rejected), "");
    EXPECT_EQ(test_support::Read_File(dir / "rejected" / "Gold-mem.zor"), Lines(18, "Gold"));
    EXPECT_EQ(test_support::Read_File(dir / "rejected" / "Gold-mem.zor.note"),
              "Gr\xC3\xA9"
              "at board\n")
        << "the note goes with its file";
    EXPECT_EQ(desk::Read_Note((dir / "rejected" / "Gold-mem.zor").string()),
              "Gr\x82"
              "at board");

    // Undo answers through both arguments: the id tells the caller which application changed, and
    // restored holds its new state.
    std::size_t id = 0;
    forms::Application restored;
    EXPECT_EQ(board.Undo(id, restored), "");
    EXPECT_EQ(id, shown[0].id);
    // Undo returns to the state before the last move, which here is accepted and not undecided.
    EXPECT_EQ(restored.decision, Decision::Accepted);
    EXPECT_EQ(restored.name, "Gold-mem.zor");
    EXPECT_TRUE(fs::exists(dir / "accepted" / "Gold-mem.zor"));
    EXPECT_TRUE(fs::exists(dir / "accepted" / "Gold-mem.zor.note"));
    EXPECT_FALSE(fs::exists(dir / "rejected" / "Gold-mem.zor"));
    // The undo used up the one move made, and is not itself a move that can be undone.
    EXPECT_EQ(board.Undo(id, restored), "nothing to undo");

    // shown[0] has not been replaced by restored, yet the note that goes is the one beside the
    // file at its restored place.
    EXPECT_EQ(board.Keep_Note(shown[0], ""), "");
    EXPECT_FALSE(fs::exists(dir / "accepted" / "Gold-mem.zor.note")) << "an empty note is none";
}

// The test makes none of these files, so the answers have to come from the path text. The decision
// is read from the directory directly above the file, and the board is the directory above that
// one, or "." when nothing is left: "accepted/Blue-cod.zor" gives ".".
TEST(Places, A_File_Knows_Its_Decision_And_Its_Board_From_Where_It_Is) {
    EXPECT_EQ(desk::Decision_Of_Place("saved/Blue-cod.zor"), Decision::Undecided);
    EXPECT_EQ(desk::Decision_Of_Place("saved/accepted/Blue-cod.zor"), Decision::Accepted);
    EXPECT_EQ(desk::Decision_Of_Place("rejected/Blue-cod.zor"), Decision::Rejected);
    EXPECT_EQ(desk::Decision_Of_Place("Blue-cod.zor"), Decision::Undecided);
    EXPECT_EQ(desk::Board_Directory("saved/accepted/Blue-cod.zor"), "saved");
    EXPECT_EQ(desk::Board_Directory("saved/Blue-cod.zor"), "saved");
    EXPECT_EQ(desk::Board_Directory("Blue-cod.zor"), ".");
    EXPECT_EQ(desk::Board_Directory("accepted/Blue-cod.zor"), ".");
}

}  // namespace
}  // namespace desk_test
