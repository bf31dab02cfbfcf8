#include "desk/application_export.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "data/cp437.h"
#include "forms/application_file.h"
#include "forms/form_catalogue.h"

namespace desk {

namespace {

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

std::vector<std::string> Header_Of(const forms::Form_Definition& form) {
    std::vector<std::string> cells = {"file", "form"};
    for (uint8_t field = 1; field <= form.field_count; ++field)
        cells.emplace_back(forms::Field_Label(form, field));
    return cells;
}

std::vector<std::string> Row_Of(const Listed_Application& listed) {
    const forms::Application& application = listed.application;
    std::vector<std::string> cells = {listed.path, std::string(forms::Form_Name(*application.form))};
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
        object["file"] = listed.path;
        object["form"] = forms::Form_Name(form);
        object["fields"] = nlohmann::ordered_json::array();
        for (uint8_t i = 0; i < form.field_count; ++i) {
            object["fields"].push_back({{"label", forms::Field_Label(form, static_cast<uint8_t>(i + 1))},
                                        {"prompt", data::Cp437_To_Utf8(form.fields[i].prompt)},
                                        {"answer", data::Cp437_To_Utf8(application.answers[i])}});
        }
        // A host file name need not be UTF-8; what is not shows as U+FFFD.
        out += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string Csv_Blocks(const std::vector<Listed_Application>& applications) {
    std::string out;
    // In the main menu's order.
    for (const forms::Form_Entry& form : forms::Form_Table) {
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

}  // namespace desk
