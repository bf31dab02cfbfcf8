/*
 * Turns the raw bytes of a saved application back into answers, or into a sentence saying why they
 * do not fit the given form. Read_Answers cuts the bytes at each CR LF and has Check_Line test the
 * pieces; the first fault found ends the reading. The names and suffixes come from the catalogue's
 * table, and nothing is kept between calls.
 */
#include "forms/application_file.h"

#include <array>
#include <cstdio>

#include "forms/form_catalogue.h"

namespace forms {

namespace {

constexpr std::string_view Line_End = "\r\n";

std::string Count_Of(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string The_Form(const Form_Definition& form) {
    return "the " + std::string(Form_Name(form)) + " form";
}

// A field takes only what a key types: no byte below the blank.
std::string Check_Line(const Form_Definition& form, std::size_t number, std::string_view line) {
    const std::string where = "line " + std::to_string(number);
    for (const char ch : line) {
        // Plain char may be signed; without the cast a byte from 80h up could be negative and be
        // refused below as a control character.
        const auto byte = static_cast<unsigned char>(ch);
        // The caller cuts at CR LF, so either byte still found here stands without its partner.
        if (byte == '\n') return where + " ends in a line feed alone, where the form writes CR LF";
        if (byte == '\r') return where + " holds a carriage return without its line feed";
        if (byte < 0x20) {
            std::array<char, 8> code{};
            std::snprintf(code.data(), code.size(), "%02X", byte);
            return where + " holds the control character " + code.data() + "h, which no field takes";
        }
    }
    // Lines count from 1, rows from 0. Read_Answers makes sure that `number` is at most
    // field_count before it calls.
    const std::size_t width = form.fields[number - 1].width;
    if (line.size() > width) {
        return where + " has " + Count_Of(line.size(), "character", "characters") +
               ", where its field holds " + std::to_string(width);
    }
    return {};
}

}  // namespace

const Form_Definition* Form_Of_File(std::string_view file_name) {
    const Form_Entry* form = Form_Of_Suffix(file_name);
    return form ? form->definition : nullptr;
}

std::string_view Form_Name(const Form_Definition& definition) {
    const Form_Entry* form = Form_Of_Definition(definition);
    return form ? form->name : "unknown";
}

std::string Known_Suffixes() {
    std::string text;
    for (std::size_t i = 0; i < Form_Table.size(); ++i) {
        // With five rows, i = 1 to 3 put a comma before the suffix and i = 4 puts "or".
        if (i > 0) text += i + 1 == Form_Table.size() ? " or " : ", ";
        text += Form_Table[i].definition->suffix;
    }
    return text;
}

std::string Read_Answers(const Form_Definition& form, std::string_view bytes,
                         std::vector<std::string>& answers) {
    // Emptied first, so a return with a fault leaves no answers of an earlier file behind.
    answers.clear();
    const std::size_t count = form.field_count;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find(Line_End, at);
        // No CR LF is left: the rest is either an unfinished line or surplus after a full set.
        // With 13 of 13 lines read and 3 bytes over, the result is "3 bytes past the end of its 13
        // lines".
        if (end == std::string_view::npos) {
            const std::size_t rest = bytes.size() - at;
            if (lines.size() < count) {
                // A fault within the unfinished line is reported ahead of its missing end.
                std::string fault = Check_Line(form, lines.size() + 1, bytes.substr(at));
                return fault.empty() ? "line " + std::to_string(lines.size() + 1) + " has no CR LF at its end"
                                     : fault;
            }
            return Count_Of(rest, "byte", "bytes") + " past the end of its " + std::to_string(count) +
                   " lines";
        }
        // Must come before Check_Line, which would otherwise look up a row past the last field.
        if (lines.size() == count)
            return "more lines than the " + std::to_string(count) + " of " + The_Form(form);
        const std::string_view line = bytes.substr(at, end - at);
        std::string fault = Check_Line(form, lines.size() + 1, line);
        if (!fault.empty()) return fault;
        lines.emplace_back(line);
        at = end + Line_End.size();
    }
    // An empty file skips the loop and ends here, as "0 lines, where the coder form has 13".
    if (lines.size() < count)
        return Count_Of(lines.size(), "line", "lines") + ", where " + The_Form(form) + " has " +
               std::to_string(count);
    answers = std::move(lines);
    return {};
}

}  // namespace forms
