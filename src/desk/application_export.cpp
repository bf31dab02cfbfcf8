/*
 * Writes a list of received applications as text in three ways: JSON with one object a line, CSV
 * with one table per form, and an aligned listing with totals. Answers are converted from code
 * page 437 to UTF-8, and file names go through Shown_Name except where JSON can hold them exactly.
 * Each application's form pointer must be set: it is followed for the name and compared with the
 * form table to group and count.
 */
#include "desk/application_export.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "data/cp437.h"
#include "data/shown_name.h"
#include "forms/application_file.h"
#include "forms/form_catalogue.h"

namespace desk {

namespace {

// Quotes inside a cell are doubled: a"b becomes "a""b". A first character that a spreadsheet could
// read as the start of a formula gets an apostrophe before it, so =1+1 is written as "'=1+1".
std::string Csv_Cell(std::string_view text) {
    std::string cell = "\"";
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        cell += '\'';
    for (const char ch : text) {
        if (ch == '"') cell += '"';
        cell += ch;
    }
    cell += '"';
    return cell;
}

void Append_Row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        out += Csv_Cell(cells[i]);
    }
    out += "\r\n";
}

// Blanks up to `column` characters (not bytes: a handle's letters beyond
// ASCII take two or three), so the columns line up in a terminal.
void Pad_To(std::string& line, std::size_t column) {
    // UTF-8 continuation bytes are 80h-BFh, and masking them with C0h gives 80h, so C3 A9 counts
    // as one character. A line already at the column or past it is left as it is.
    const auto characters = static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char ch) { return (static_cast<uint8_t>(ch) & 0xC0) != 0x80; }));
    if (characters < column) line.append(column - characters, ' ');
}

std::vector<std::string> Header_Of(const forms::Form_Definition& form) {
    std::vector<std::string> cells = {"file", "form", "received"};
    for (uint8_t field = 1; field <= form.field_count; ++field)
        cells.emplace_back(forms::Field_Label(form, field));
    return cells;
}

std::vector<std::string> Row_Of(const Listed_Application& listed) {
    const forms::Application& application = listed.application;
    std::vector<std::string> cells = {data::Shown_Name(listed.path),
                                      std::string(forms::Form_Name(*application.form)),
                                      Iso_Time(listed.received)};
    // One cell an answer, so the row lines up with Header_Of only when there are as many answers
    // as fields.
    for (const std::string& answer : application.answers)
        cells.push_back(data::Cp437_To_Utf8(answer));
    return cells;
}

}  // namespace

std::string Json_Lines(const std::vector<Listed_Application>& applications) {
    std::string out;
    for (const Listed_Application& listed : applications) {
        const forms::Application& application = listed.application;
        const forms::Form_Definition& form = *application.form;
        nlohmann::ordered_json object;
        // Exact where the name is UTF-8 (a control character as JSON's own
        // escape); a name with bytes no JSON string holds as Shown_Name shows it.
        object["file"] = data::Is_Utf8(listed.path) ? listed.path : data::Shown_Name(listed.path);
        object["form"] = forms::Form_Name(form);
        object["received"] = Iso_Time(listed.received);
        object["fields"] = nlohmann::ordered_json::array();
        // Reads an answer for each field, so the application must hold at least field_count of
        // them.
        for (uint8_t i = 0; i < form.field_count; ++i) {
            object["fields"].push_back({{"label", forms::Field_Label(form, static_cast<uint8_t>(i + 1))},
                                        {"prompt", data::Cp437_To_Utf8(form.fields[i].prompt)},
                                        {"answer", data::Cp437_To_Utf8(application.answers[i])}});
        }
        // Indent -1 keeps the object on one line, and line breaks inside strings come out escaped.
        // Letters beyond ASCII stay as UTF-8; a byte that is not UTF-8 is replaced instead of
        // making dump throw.
        out += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string Csv_Blocks(const std::vector<Listed_Application>& applications) {
    std::string out;
    // In the main menu's order.
    for (const forms::Form_Entry& form : forms::Form_Table) {
        // Rows are gathered first, so a form with no applications gets neither a header nor a
        // blank line before it.
        std::string block;
        for (const Listed_Application& listed : applications) {
            if (listed.application.form == form.definition) Append_Row(block, Row_Of(listed));
        }
        if (block.empty()) continue;
        if (!out.empty()) out += "\r\n";
        Append_Row(out, Header_Of(*form.definition));
        out += block;
    }
    return out;
}

std::string Listing(const std::vector<Listed_Application>& applications) {
    std::string out;
    for (const Listed_Application& listed : applications) {
        const forms::Application& application = listed.application;
        // The first answer serves as the handle; without answers the column is blank.
        const std::string handle =
            application.answers.empty() ? "" : data::Cp437_To_Utf8(application.answers[0]);
        std::string line =
            Short_Time(listed.received) + "  " + std::string(forms::Form_Name(*application.form));
        // Counted from 0, the handle starts at column 40 and the file name at 64. Longer text
        // pushes the rest to the right, but two blanks still part the columns.
        Pad_To(line, 38);
        line += "  " + data::Shown_Name(handle);
        Pad_To(line, 62);
        out += line + "  " + data::Shown_Name(listed.path) + "\n";
    }
    for (const forms::Form_Entry& form : forms::Form_Table) {
        const auto count = std::count_if(applications.begin(), applications.end(), [&](const auto& listed) {
            return listed.application.form == form.definition;
        });
        if (count > 0) out += std::to_string(count) + " " + std::string(form.name) + "\n";
    }
    return out;
}

}  // namespace desk
