// What the forms' tests share: a freshly booted machine with the modules the
// forms run on, a fresh empty current directory for each case, the keys by
// name, and a watch on every key the program reads, with the screen as it
// stood at that moment.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_driver.h"
#include "platform/video_memory.h"
#include "support/case_names.h"

namespace forms_test {

enum class Key : uint8_t { Esc, Tab, Enter, Backspace, Space, Up, Down, Left, Right, F1, F10, Alt_X };

void Press(Key key);
void Type(std::string_view cp437);

// The screen and cursor at the moment Get_Key hands a key to the program:
// what the user saw when pressing it.
struct Key_Moment {
    uint8_t key = 0;
    platform::Text_Page page{};
    uint8_t cursor_col = 0, cursor_row = 0;

    std::string Row(int row) const;  // the 80 characters of a row
    uint8_t Char(int col, int row) const;
    uint8_t Attr(int col, int row) const;
};

// Alt-X halts with this code while the watch is on, in place of the shell's
// exit sequence.
constexpr int Alt_X_Exit_Code = 77;

struct Form_Case {
    const char* name;
    const forms::Form_Definition* form;
    void (*procedure)();
};

// The five forms, in menu order.
const std::vector<Form_Case>& All_Forms();

using test_support::Case_Name;
using test_support::PrintTo;

class Form_Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a form procedure over the queued keys; -1 when it returned, else
    // the exit code it halted with (124: the keys ran out inside the form).
    int Run(void (*procedure)());

    // Runs `action` when the program reads its key number `index` (from 0),
    // before the program sees the key.
    void On_Key(std::size_t index, std::function<void()> action);

    const std::vector<Key_Moment>& Moments() const;

    // The directory above the case's current directory, also fresh and
    // owned by the case, where nothing may ever be written.
    std::filesystem::path outside;
    std::filesystem::path dir;

private:
    std::filesystem::path home_;
};

std::string File_Bytes(const std::filesystem::path& path);
void Write_File(const std::filesystem::path& path, std::string_view bytes);
std::set<std::string> Entries(const std::filesystem::path& dir);
// N lines of the given answers (missing ones empty), each ended by CR LF.
std::string Lines(const std::vector<std::string>& answers, std::size_t count);

}  // namespace forms_test
