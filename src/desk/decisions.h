// Deciding on applications: a file moves, in one rename, into accepted/ or
// rejected/ beside it, and back; a reviewer's note lives beside the file as
// FILE.note. Nothing inside an application file is ever changed.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/application_list.h"
#include "forms/form_viewer.h"

namespace desk {

// The decision a file's place says: in accepted/ or rejected/, or neither.
forms::Decision Decision_Of_Place(const std::string& path);
// The board's directory of a file: the one it was saved in, also for a
// file in its accepted/ or rejected/.
std::string Board_Directory(const std::string& path);

// Moves the file (and its note) into the place of `decision` (the board's
// directory itself for Undecided), making accepted/ or rejected/ when
// missing; a name taken there gets the board's ~N. "" and `moved_to`
// filled, or why not.
std::string Move_Application(const std::string& path, forms::Decision decision, std::string& moved_to);

// The first line of FILE.note in code page 437 for the screen, "" for
// none; what the code page lacks is "?".
std::string Read_Note(const std::string& path);
// Writes FILE.note whole (a temporary file renamed over it), or removes
// it for an empty note. "" or why not.
std::string Write_Note(const std::string& path, std::string_view utf8_note);

// The viewer's desk over a list read from disk: decisions move the files,
// notes are kept beside them, and the directories named are watched for
// new applications.
class Board_Desk : public forms::Desk {
public:
    // Numbers the list's applications; `watched` are the directories named.
    Board_Desk(Application_List& list, Selection selection, std::vector<std::string> watched,
               bool follow_while_waiting);
    ~Board_Desk() override;
    Board_Desk(const Board_Desk&) = delete;
    Board_Desk& operator=(const Board_Desk&) = delete;

    // The applications to show, numbered.
    std::vector<forms::Application> Applications() const;

    std::string Decide(forms::Application& application, forms::Decision decision) override;
    std::string Undo(std::size_t& id, forms::Application& restored) override;
    std::string Keep_Note(forms::Application& application, std::string_view note) override;
    std::vector<forms::Application> Arrivals() override;
    bool Follow_While_Waiting() const override { return follow_; }
    std::size_t Refused() const override { return list_.refused.size(); }

private:
    struct Move {
        std::size_t id;
        std::string from, to;
        forms::Decision before;
    };

    // Gives the application the desk's next number and remembers its file.
    void Number(Listed_Application& listed);

    Application_List& list_;
    Selection selection_;
    std::vector<std::string> watched_;
    bool follow_;
    int inotify_ = -1;
    std::map<std::size_t, std::string> paths_;  // by id
    std::size_t next_id_ = 1;
    std::optional<Move> last_;
};

}  // namespace desk
