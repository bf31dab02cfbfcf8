// An application file's bytes read back against each form. A file is either
// read, one answer a field, each within its field's width and holding no
// control character, and the same bytes again when written as the form
// saves them; or refused with a reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "forms/application_file.h"
#include "forms/form_catalogue.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

void Check(const forms::Form_Definition& form, std::string_view bytes) {
    std::vector<std::string> answers;
    const std::string fault = forms::Read_Answers(form, bytes, answers);
    if (!fault.empty()) {
        if (!answers.empty()) Fail("answers beside the fault " + fault);
        return;
    }
    if (answers.size() != form.field_count) Fail(std::to_string(answers.size()) + " answers read");
    std::string saved;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].size() > form.fields[i].width) Fail("an answer wider than its field");
        for (const char ch : answers[i]) {
            if (static_cast<unsigned char>(ch) < 0x20) Fail("a control character read");
        }
        saved += answers[i] + "\r\n";
    }
    if (saved != bytes) Fail("the answers do not write back as the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const forms::Form_Definition* form :
         {&forms::Coder_Definition, &forms::Courier_Definition, &forms::Member_Definition,
          &forms::Distro_Definition, &forms::HQ_Board_Definition})
        Check(*form, bytes);
    const std::string name(bytes.substr(0, 64));
    if (const forms::Form_Definition* form = forms::Form_Of_File(name); form != nullptr) Check(*form, bytes);
    return 0;
}
