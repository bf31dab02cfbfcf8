// What the scripted runs of the whole program share: reading a snapshot's
// page as bytes, comparing it with a screen image, the bytes of a saved
// application, and a run whose directory is made ready before the start.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/appgen_run.h"
#include "support/case_names.h"

namespace e2e_runs {

using e2e::Json;
namespace fs = std::filesystem;

using Page_Bytes = std::vector<uint8_t>;  // 4000: character, attribute, row by row
using Image = std::array<uint8_t, 4000>;  // a screen image in the same layout
using Cell_Filter = std::function<bool(int col, int row)>;

// The status rows of row 25: the main menu's and every form's.
inline const std::string Menu_Status_Chars =
    "[ALT-X] = EXiT \xB3        Slap Enter Over Your Choice to Fill Out An App          ";
inline const std::string Menu_Status_Attrs = std::string(15, '\x3B') + '\x30' + std::string(64, '\x3B');
inline const std::string Form_Status_Chars =
    "[ESC] QUiT TO MAiN  [F1] HELP  [F10] SAVE \xB3    Press F1 to see Editing Keys     ";
inline const std::string Form_Status_Attrs = std::string(42, '\x3B') + '\x30' + std::string(37, '\x3B');

// The visible page of a snapshot; empty when the snapshot has none.
Page_Bytes Page(const Json& snap);
Page_Bytes Page(const Image& image);

// The code page 437 characters and the attributes of one row, 80 bytes each.
std::string Row_Chars(const Json& snap, int row);
std::string Row_Attrs(const Json& snap, int row);

// "" when the cells that `compared` keeps are the same in both pages,
// otherwise the first few that differ ("col 3 row 4: 41/07 want 42/07; ...").
std::string Differences(const Page_Bytes& got, const Page_Bytes& want, const Cell_Filter& compared);
// Every cell.
std::string Differences(const Page_Bytes& got, const Page_Bytes& want);

// Cells of a rectangle, columns and rows inclusive.
bool Inside(int col, int row, int left, int top, int right, int bottom);

// Row 24 while a field's prompt is shown: the prompt from column
// (80 - length) div 2, blanks around it.
std::string Prompt_Row(std::string_view prompt);

// The bytes of an application file: each answer and CR LF, then empty lines
// up to `count` lines.
std::string Lines(const std::vector<std::string>& answers, int count);

// The main-menu entry (1-8) whose marker column shows the bar's marker, 0
// when none does.
int Bar_Entry(const Json& snap);

// final.json after the exit sequence: the exit screen in the standard
// font, the cursor shown below the credits, exit code 0.
void Expect_Exit_Screen(const e2e::Run& run);

std::set<std::string> Entries(const fs::path& dir);
// What the program wrote in its directory besides the snapshots and the trace.
std::set<std::string> Written_Files(const e2e::Run& run);

// A headless run of a key script with a trace, in a fresh directory that
// `prepare` fills first, for what Run_Options cannot plant (links,
// directories). The working directory is <base>/run; beside it stand only
// <base>/outside, given to `prepare` for what the program must never touch,
// and the run's stdout and stderr.
using Prepare = std::function<void(const fs::path& dir, const fs::path& outside)>;
e2e::Run Run_Prepared(const std::string& keys, const Prepare& prepare);

// A shell script in `dir` that runs the built appgen with --view `shown`,
// for a terminal (tmux) to start; its path.
fs::path Viewer_Script(const fs::path& dir, const fs::path& shown);

using test_support::Case_Name;
using test_support::PrintTo;

}  // namespace e2e_runs
