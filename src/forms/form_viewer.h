// Applications shown read-only in their own forms, one at a time, as the
// applicant saw them before saving, and decided on: accepted, rejected,
// noted. What a decision does to the files behind the list is the desk's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_driver.h"

namespace forms {

enum class Decision : uint8_t { Undecided, Accepted, Rejected };

struct Application {
    std::string name;  // for the status row, in code page 437
    const Form_Definition* form = nullptr;
    std::vector<std::string> answers;  // one a field, in field order
    std::string received;              // "3 Jan 2027 21:40", for the status row
    Decision decision = Decision::Undecided;
    std::string note;    // one line, in code page 437; "" for none
    std::size_t id = 0;  // the desk's own number for it
};

// What the viewer asks of the files behind the applications. Each call
// returns "" when done, or one line saying why not, in code page 437 for
// the prompt row.
class Desk {
public:
    virtual ~Desk() = default;
    // Moves the application's file as decided; fills in its new name and decision.
    virtual std::string Decide(Application& application, Decision decision) = 0;
    // Puts the last move back; `id` gets the application it moved.
    virtual std::string Undo(std::size_t& id, Application& restored) = 0;
    // Keeps `note` (code page 437, one line) beside the application's file.
    virtual std::string Keep_Note(Application& application, std::string_view note) = 0;
    // Applications that arrived since the last call, newest first.
    virtual std::vector<Application> Arrivals() = 0;
    // Whether to look for arrivals while waiting for a key, not only between keys.
    virtual bool Follow_While_Waiting() const = 0;
    // How many files named could not be shown.
    virtual std::size_t Refused() const = 0;
};

// The applications View_Applications shows, in this order, and the desk
// behind them (null: viewing only, nothing can be decided).
void Set_Applications(std::vector<Application> applications, Desk* desk = nullptr);
// Shows the first application and reads keys until Esc or Alt-X: PgDn and
// the left button show the next, PgUp and the right button the previous,
// Home the first, End the last, digits then Enter the one of that number,
// "/" and a handle then Enter the next whose handle starts so; A accepts,
// R rejects, U undoes the last move, N writes a note; the keys that move
// between a form's fields move the current field and its prompt. Returns at
// once when there is no application.
void View_Applications();
// Application `index` in its form: the image, the answers in their fields,
// field `current` as the one being edited with its prompt, and a status row
// naming the form, the time it arrived, the decision, the file and its note.
void Show_Application(std::size_t index, uint8_t current);

}  // namespace forms
