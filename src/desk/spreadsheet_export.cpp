#include "desk/spreadsheet_export.h"

#include <algorithm>
#include <ctime>

#include "data/cp437.h"
#include "desk/shown_name.h"
#include "forms/application_file.h"
#include "forms/form_catalogue.h"

#ifdef APPGEN_XLSX
#include <xlsxwriter.h>
#endif

namespace desk {

#ifdef APPGEN_XLSX

namespace {

// Columns wide enough for most answers, never wider than a screen.
constexpr double Widest_Column = 40;

lxw_datetime Local_Date_Time(Clock::time_point time) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return lxw_datetime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     static_cast<double>(local.tm_sec)};
}

struct Sheet_Writer {
    lxw_workbook* book;
    lxw_format* text;
    lxw_format* when;
    lxw_format* header;
    lxw_error error = LXW_NO_ERROR;

    void Cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& value,
              lxw_format* format) {
        // An empty cell still holds the text format, so what is typed there later stays text too.
        const lxw_error result = value.empty()
                                     ? worksheet_write_blank(sheet, row, column, format)
                                     : worksheet_write_string(sheet, row, column, value.c_str(), format);
        if (error == LXW_NO_ERROR) error = result;
    }
};

}  // namespace

bool Spreadsheet_Available() {
    return true;
}

std::string Write_Spreadsheet(const std::string& path, const std::vector<Listed_Application>& applications) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (book == nullptr) return "cannot write " + Shown_Name(path);
    Sheet_Writer writer{book, workbook_add_format(book), workbook_add_format(book),
                        workbook_add_format(book)};
    format_set_num_format(writer.text, "@");
    format_set_num_format(writer.when, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(writer.header, "@");
    format_set_bold(writer.header);
    for (const forms::Form_Entry& form : forms::Form_Table) {
        const forms::Form_Definition& definition = *form.definition;
        const bool any = std::any_of(applications.begin(), applications.end(), [&](const auto& listed) {
            return listed.application.form == &definition;
        });
        if (!any) continue;
        lxw_worksheet* sheet = workbook_add_worksheet(book, std::string(form.name).c_str());
        writer.Cell(sheet, 0, 0, "file", writer.header);
        writer.Cell(sheet, 0, 1, "form", writer.header);
        writer.Cell(sheet, 0, 2, "received", writer.header);
        for (uint8_t field = 1; field <= definition.field_count; ++field)
            writer.Cell(sheet, 0, static_cast<lxw_col_t>(2 + field),
                        std::string(forms::Field_Label(definition, field)), writer.header);
        lxw_row_t row = 1;
        for (const Listed_Application& listed : applications) {
            if (listed.application.form != &definition) continue;
            writer.Cell(sheet, row, 0, Shown_Name(listed.path), writer.text);
            writer.Cell(sheet, row, 1, std::string(form.name), writer.text);
            lxw_datetime when = Local_Date_Time(listed.received);
            const lxw_error result = worksheet_write_datetime(sheet, row, 2, &when, writer.when);
            if (writer.error == LXW_NO_ERROR) writer.error = result;
            for (std::size_t i = 0; i < listed.application.answers.size(); ++i)
                writer.Cell(sheet, row, static_cast<lxw_col_t>(3 + i),
                            data::Cp437_To_Utf8(listed.application.answers[i]), writer.text);
            ++row;
        }
        worksheet_set_column(sheet, 0, 0, 24, writer.text);
        worksheet_set_column(sheet, 1, 1, 18, writer.text);
        worksheet_set_column(sheet, 2, 2, 20, writer.when);
        for (uint8_t field = 1; field <= definition.field_count; ++field) {
            const double width =
                std::min<double>(Widest_Column, std::max<double>(12, definition.fields[field - 1].width));
            worksheet_set_column(sheet, static_cast<lxw_col_t>(2 + field), static_cast<lxw_col_t>(2 + field),
                                 width, writer.text);
        }
        worksheet_freeze_panes(sheet, 1, 0);
    }
    // A book with no sheet is no spreadsheet: an empty one says so.
    if (applications.empty()) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, "applications");
        writer.Cell(sheet, 0, 0, "no applications", writer.text);
    }
    const lxw_error closed = workbook_close(book);
    if (writer.error != LXW_NO_ERROR)
        return "cannot write " + Shown_Name(path) + ": " + lxw_strerror(writer.error);
    if (closed != LXW_NO_ERROR) return "cannot write " + Shown_Name(path) + ": " + lxw_strerror(closed);
    return {};
}

#else

bool Spreadsheet_Available() {
    return false;
}

std::string Write_Spreadsheet(const std::string&, const std::vector<Listed_Application>&) {
    return "this build has no spreadsheet writer (built without libxlsxwriter; Debian: libxlsxwriter-dev)";
}

#endif

}  // namespace desk
