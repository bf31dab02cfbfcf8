/*
 * Turns a run's snapshots into bytes and text that tests can compare, and builds the saved files,
 * runs and scripts those tests start from. Page decodes a snapshot's hex cells into character and
 * attribute pairs, and the row readers and Differences rest on that 4000-byte layout. A page of
 * another size yields an empty row or a message instead of a read out of bounds. Columns and rows
 * count from 1, so a cell starts at byte ((row - 1) * 80 + col - 1) * 2. Nothing is kept between
 * calls.
 */
#include "e2e/scripted_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "data/images.h"

namespace e2e_runs {

namespace {

std::string Cell_Text(const Page_Bytes& page, std::size_t at) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x/%02x", page[at], page[at + 1]);
    return text;
}

std::string Row_Bytes(const Json& snap, int row, int which) {
    const Page_Bytes page = Page(snap);
    std::string bytes;
    if (page.size() != 4000) return bytes;
    for (int col = 1; col <= 80; ++col) {
        // `which` picks the byte of the pair: 0 the character, 1 the attribute. Row 25, column 80
        // starts at (24 * 80 + 79) * 2 = 3998, so its attribute is byte 3999, the last of the
        // page.
        bytes += static_cast<char>(page[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2 + which)]);
    }
    return bytes;
}

}  // namespace

Page_Bytes Page(const Json& snap) {
    Page_Bytes page;
    if (!snap.contains("cells")) return page;
    const std::string& hex = snap["cells"].get_ref<const std::string&>();
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        page.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    }
    return page;
}

Page_Bytes Page(const Image& image) {
    return Page_Bytes(image.begin(), image.end());
}

std::string Row_Chars(const Json& snap, int row) {
    return Row_Bytes(snap, row, 0);
}

std::string Row_Attrs(const Json& snap, int row) {
    return Row_Bytes(snap, row, 1);
}

std::string Differences(const Page_Bytes& got, const Page_Bytes& want, const Cell_Filter& compared) {
    if (got.size() != 4000 || want.size() != 4000) return "not a whole page";
    std::string found;
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2);
            if (!compared(col, row) || (got[at] == want[at] && got[at + 1] == want[at + 1])) continue;
            // Counting goes on past the eighth difference so that the closing note can give the
            // full number, while a wholly different page still makes a short message.
            if (++count <= 8) {
                found += "col " + std::to_string(col) + " row " + std::to_string(row) + ": " +
                         Cell_Text(got, at) + " want " + Cell_Text(want, at) + "; ";
            }
        }
    }
    if (count > 8) found += "... " + std::to_string(count) + " cells in all";
    return found;
}

std::string Differences(const Page_Bytes& got, const Page_Bytes& want) {
    return Differences(got, want, [](int, int) { return true; });
}

bool Inside(int col, int row, int left, int top, int right, int bottom) {
    return col >= left && col <= right && row >= top && row <= bottom;
}

std::string Prompt_Row(std::string_view prompt) {
    std::string row(80, ' ');
    // A prompt of 20 characters goes to index (80 - 20) / 2 - 1 = 29, which is column 30 counted
    // from 1. It may be at most 78 long: from 79 on the unsigned index wraps round and replace
    // throws.
    row.replace((80 - prompt.size()) / 2 - 1, prompt.size(), prompt);
    return row;
}

std::string Lines(const std::vector<std::string>& answers, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) < answers.size()) bytes += answers[static_cast<std::size_t>(i)];
        bytes += "\r\n";
    }
    return bytes;
}

int Bar_Entry(const Json& snap) {
    for (int entry = 1; entry <= 8; ++entry) {
        if (e2e::Cell_Char(snap, 22, 15 + entry) == 16) return entry;
    }
    return 0;
}

void Expect_Exit_Screen(const e2e::Run& run) {
    const Json final_record = run.Final();
    EXPECT_EQ(final_record["exit_code"], 0);
    EXPECT_EQ(final_record["font"], "standard");
    EXPECT_EQ(final_record["cursor"], Json::parse(R"({"col":1,"row":15,"start":5,"end":6,"hidden":false})"));
    EXPECT_EQ(Differences(Page(final_record), Page(data::Exit_Screen)), "") << "the exit screen";
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    // With the error code, a directory that cannot be opened gives an empty set instead of an
    // exception.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> Written_Files(const e2e::Run& run) {
    std::set<std::string> names = Entries(run.dir);
    std::erase_if(names, [](const std::string& name) {
        return name == "final.json" || name == "trace.jsonl" ||
               (name.starts_with("snap-") && name.ends_with(".json"));
    });
    return names;
}

e2e::Run Run_Prepared(const std::string& keys, const Prepare& prepare) {
    e2e::Run_Options options;
    options.prepare = prepare;
    return e2e::Run_Script(keys, {}, options);
}

fs::path Viewer_Script(const fs::path& dir, const fs::path& shown) {
    const fs::path script = dir / "view.sh";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything starts it. exec puts the viewer in the shell's place, which makes the script's exit
    // status the viewer's own.
    std::ofstream(script) << "#!/bin/sh\nexec " << APPGEN_BINARY << " --view " << shown.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

}  // namespace e2e_runs
