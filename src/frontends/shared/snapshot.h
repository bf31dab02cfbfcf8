// What the emulated PC shows at one moment, as the JSON record the headless
// front end writes and tests read: time_ms, text, cells, cursor, palette,
// font and port61.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace frontends {

// Emulated time in milliseconds: a whole number when it is one, else with
// the microseconds as a fraction.
nlohmann::ordered_json Time_Ms(uint64_t t_us);

// "standard", "styled" or "other": which character set plane 2 holds for
// characters 33-255.
std::string_view Font_Name();

// The visible page, cursor, DAC, font and port 61h now.
nlohmann::ordered_json Snapshot();

// A record as file text: one member a line, and the rows of an array of
// strings (the page's text) one a line, so a snapshot reads as the screen.
std::string Snapshot_Text(const nlohmann::ordered_json& record);

// A compact one-line dump that never throws: bytes that are not UTF-8 are
// replaced.
std::string Json_Line(const nlohmann::ordered_json& record);

}  // namespace frontends
