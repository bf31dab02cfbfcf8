/*
 * Writes applications into an xlsx workbook, a sheet for each kind of form that occurs. Xlsx()
 * loads libxlsxwriter at run time into a table of function pointers; Write_Spreadsheet makes the
 * book, fills the sheets through Sheet_Writer and closes it. The first error from writing cells is
 * kept and reported after closing, so the calls to Cell need no checks of their own. Built without
 * APPGEN_XLSX, the same two functions exist but have no writer behind them.
 */
#include "desk/spreadsheet_export.h"

#include <algorithm>
#include <ctime>

#include "data/cp437.h"
#include "data/shown_name.h"
#include "forms/application_file.h"
#include "forms/form_catalogue.h"

#ifdef APPGEN_XLSX
#include <dlfcn.h>
#include <xlsxwriter.h>

#include <optional>
#endif

namespace desk {

#ifdef APPGEN_XLSX

namespace {

// libxlsxwriter (and the zip, zlib and OpenSSL libraries under it, about
// 1.8 MB resident) is loaded when a spreadsheet is first written, so that
// other runs map none of them.
struct Libxlsxwriter {
    // decltype takes each pointer's type from the library's header without referring to the
    // function itself, so nothing has to be linked. The pointers stay valid as long as the library
    // is loaded.
    decltype(&workbook_new) new_workbook;
    decltype(&workbook_add_format) add_format;
    decltype(&workbook_add_worksheet) add_worksheet;
    decltype(&workbook_close) close;
    decltype(&format_set_num_format) set_num_format;
    decltype(&format_set_bold) set_bold;
    decltype(&worksheet_write_blank) write_blank;
    decltype(&worksheet_write_string) write_string;
    decltype(&worksheet_write_datetime) write_datetime;
    decltype(&worksheet_set_column) set_column;
    decltype(&worksheet_freeze_panes) freeze_panes;
    decltype(&lxw_strerror) strerror;
};

// The library this build was compiled against.
constexpr const char* Libxlsxwriter_Soname = "libxlsxwriter.so." LXW_SOVERSION;

template <typename Function>
bool Take(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null where the library cannot be loaded.
const Libxlsxwriter* Xlsx() {
    // Run once for the process, and a failure is remembered too. On success the library is not
    // closed, since the pointers lead into its code.
    static const std::optional<Libxlsxwriter> loaded = []() -> std::optional<Libxlsxwriter> {
        void* library = dlopen(Libxlsxwriter_Soname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        Libxlsxwriter x{};
        if (Take(library, "workbook_new", x.new_workbook) &&
            Take(library, "workbook_add_format", x.add_format) &&
            Take(library, "workbook_add_worksheet", x.add_worksheet) &&
            Take(library, "workbook_close", x.close) &&
            Take(library, "format_set_num_format", x.set_num_format) &&
            Take(library, "format_set_bold", x.set_bold) &&
            Take(library, "worksheet_write_blank", x.write_blank) &&
            Take(library, "worksheet_write_string", x.write_string) &&
            Take(library, "worksheet_write_datetime", x.write_datetime) &&
            Take(library, "worksheet_set_column", x.set_column) &&
            Take(library, "worksheet_freeze_panes", x.freeze_panes) &&
            Take(library, "lxw_strerror", x.strerror))
            return x;
        // One missing function counts as no library: a table with null pointers is not handed out.
        dlclose(library);
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// Columns wide enough for most answers, never wider than a screen.
constexpr double Widest_Column = 40;

lxw_datetime Local_Date_Time(Clock::time_point time) {
    const std::tm local = Local_Time(time);
    // std::tm counts years from 1900 and months from 0: 127 and 0 become 2027 and 1.
    return lxw_datetime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     static_cast<double>(local.tm_sec)};
}

struct Sheet_Writer {
    const Libxlsxwriter& lib;
    lxw_workbook* book;
    lxw_format* text;
    lxw_format* when;
    lxw_format* header;
    // The first failure; later results do not replace it.
    lxw_error error = LXW_NO_ERROR;

    void Cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& value,
              lxw_format* format) {
        // An empty cell still holds the text format, so what is typed there later stays text too.
        const lxw_error result = value.empty() ? lib.write_blank(sheet, row, column, format)
                                               : lib.write_string(sheet, row, column, value.c_str(), format);
        if (error == LXW_NO_ERROR) error = result;
    }
};

}  // namespace

bool Spreadsheet_Available() {
    // Asking already loads the library, if it has not been tried before.
    return Xlsx() != nullptr;
}

std::string Write_Spreadsheet(const std::string& path, const std::vector<Listed_Application>& applications) {
    const Libxlsxwriter* lib = Xlsx();
    if (lib == nullptr)
        return "cannot write " + data::Shown_Name(path) + ": " + Libxlsxwriter_Soname + " cannot be loaded";
    lxw_workbook* book = lib->new_workbook(path.c_str());
    if (book == nullptr) return "cannot write " + data::Shown_Name(path);
    // In member order: text, when, header. The "@" format marks cells as text, and the strings go
    // through write_string, so an answer starting with "=" stays text rather than a formula.
    Sheet_Writer writer{*lib, book, lib->add_format(book), lib->add_format(book), lib->add_format(book)};
    lib->set_num_format(writer.text, "@");
    lib->set_num_format(writer.when, "yyyy-mm-dd hh:mm:ss");
    lib->set_num_format(writer.header, "@");
    lib->set_bold(writer.header);
    for (const forms::Form_Entry& form : forms::Form_Table) {
        const forms::Form_Definition& definition = *form.definition;
        const bool any = std::any_of(applications.begin(), applications.end(), [&](const auto& listed) {
            return listed.application.form == &definition;
        });
        if (!any) continue;
        lxw_worksheet* sheet = lib->add_worksheet(book, std::string(form.name).c_str());
        writer.Cell(sheet, 0, 0, "file", writer.header);
        writer.Cell(sheet, 0, 1, "form", writer.header);
        writer.Cell(sheet, 0, 2, "received", writer.header);
        // Fields count from 1 and columns 0 to 2 are taken, so field 1 goes to column 3; below,
        // answers count from 0 and use 3 + i to reach the same column.
        for (uint8_t field = 1; field <= definition.field_count; ++field)
            writer.Cell(sheet, 0, static_cast<lxw_col_t>(2 + field),
                        std::string(forms::Field_Label(definition, field)), writer.header);
        lxw_row_t row = 1;
        for (const Listed_Application& listed : applications) {
            if (listed.application.form != &definition) continue;
            writer.Cell(sheet, row, 0, data::Shown_Name(listed.path), writer.text);
            writer.Cell(sheet, row, 1, std::string(form.name), writer.text);
            lxw_datetime when = Local_Date_Time(listed.received);
            const lxw_error result = lib->write_datetime(sheet, row, 2, &when, writer.when);
            // Written without Cell, so the rule of the first error is repeated here.
            if (writer.error == LXW_NO_ERROR) writer.error = result;
            // Answers are kept in code page 437, while the library takes UTF-8.
            for (std::size_t i = 0; i < listed.application.answers.size(); ++i)
                writer.Cell(sheet, row, static_cast<lxw_col_t>(3 + i),
                            data::Cp437_To_Utf8(listed.application.answers[i]), writer.text);
            ++row;
        }
        // The column format covers cells not written, so rows added by hand below keep it too.
        lib->set_column(sheet, 0, 0, 24, writer.text);
        lib->set_column(sheet, 1, 1, 18, writer.text);
        lib->set_column(sheet, 2, 2, 20, writer.when);
        for (uint8_t field = 1; field <= definition.field_count; ++field) {
            // Held between 12 and 40: a field of width 3 gives 12, one of 30 gives 30, one of 78
            // gives 40.
            const double width =
                std::min<double>(Widest_Column, std::max<double>(12, definition.fields[field - 1].width));
            lib->set_column(sheet, static_cast<lxw_col_t>(2 + field), static_cast<lxw_col_t>(2 + field),
                            width, writer.text);
        }
        lib->freeze_panes(sheet, 1, 0);
    }
    // A book with no sheet is no spreadsheet: an empty one says so.
    if (applications.empty()) {
        lxw_worksheet* sheet = lib->add_worksheet(book, "applications");
        writer.Cell(sheet, 0, 0, "no applications", writer.text);
    }
    // Closing writes the file and frees the book, so it is called after an error as well, and
    // neither the book nor its formats may be used from here on. A cell's error is reported before
    // that of closing, having come first.
    const lxw_error closed = lib->close(book);
    if (writer.error != LXW_NO_ERROR)
        return "cannot write " + data::Shown_Name(path) + ": " + lib->strerror(writer.error);
    if (closed != LXW_NO_ERROR)
        return "cannot write " + data::Shown_Name(path) + ": " + lib->strerror(closed);
    return {};
}

#else

bool Spreadsheet_Available() {
    return false;
}

// Same signature as the real writer, so callers need no #ifdef; the text, not being empty, reads
// as a failure.
std::string Write_Spreadsheet(const std::string&, const std::vector<Listed_Application>&) {
    return "this build has no spreadsheet writer (built without libxlsxwriter; Debian: libxlsxwriter-dev)";
}

#endif

}  // namespace desk
