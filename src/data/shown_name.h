// File names as the program prints them. A host name is bytes: it may hold
// control characters that a terminal would act on, or bytes that are no
// UTF-8. Every message, CSV cell, listing line and status row shows a name
// in one visible form, so no name can reach a terminal as a command.
#pragma once

#include <string>
#include <string_view>

namespace data {

// The name with each control byte (00h-1Fh, 7Fh), each C1 control
// (U+0080-U+009F) and each byte that is not part of UTF-8 written as \xHH
// (two capital hex digits, one a byte), and a backslash as \\; every other
// character as it is. Plain names come back unchanged.
std::string Shown_Name(std::string_view name);

// Whether the bytes are UTF-8 throughout.
bool Is_Utf8(std::string_view text);

}  // namespace data
