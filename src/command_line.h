// The command line's grammar: options by name, each a flag or taking a
// value (or several), which options need or exclude which, and the one
// plain line that says what is wrong with a line that cannot be used.
// Built on the C library and std::string alone, so that reading the
// command line brings in none of the C++ library's streams and locales.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace command_line {

// What a value must be, in words that follow the option's name ("wants a
// directory, not 'x'"); empty when the value will do.
using Value_Check = std::function<std::string(const std::string& value)>;

class Option {
public:
    // Given with this one, `other` must be given too.
    Option* Needs(const Option* other);
    // The two are never given together (either way round).
    Option* Excludes(Option* other);
    const std::string& Name() const { return long_name_; }
    // How often it was given (for an option with values: how many values).
    std::size_t Count() const;

private:
    friend class Parser;
    enum class Kind { Flag, Value, Values };

    Kind kind_ = Kind::Flag;
    std::string long_name_;  // "--heap"
    char short_name_ = 0;    // 'h' for -h
    std::string wants_;      // "a number of bytes from 0 to 1048576"
    bool once_ = true;       // a second value is a mistake
    bool may_be_empty_ = false;
    Value_Check check_;
    std::function<void(const std::string&)> store_;  // the last value, once all are checked
    bool* flag_ = nullptr;
    std::vector<std::string> values_;
    std::vector<const Option*> needs_;
    std::vector<const Option*> excludes_;
};

class Parser {
public:
    // "-h,--help" or "--png": a flag, true when given.
    Option* Flag(const std::string& names, bool& target);
    // An option with one value, stored in `target` when the whole line is
    // good. `wants` is what the value must be, for the message when it is
    // missing; `check` says what is wrong with a value.
    Option* Value(const std::string& name, std::function<void(const std::string&)> store,
                  const std::string& wants, Value_Check check = nullptr);
    // An option that takes the words after it up to the next option, and may
    // be given again: at least one word, or (`may_be_empty`) none, which
    // counts as one empty value.
    Option* Values(const std::string& name, std::vector<std::string>& target, const std::string& wants,
                   bool may_be_empty = false);
    // The words that belong to no option, and every word after "--". Without
    // it, such a word is a mistake.
    void Words(std::vector<std::string>& target) { words_ = &target; }
    Option* Find(const std::string& long_name);

    // Reads the line. Empty when it can be used; else the line for stderr
    // after "appgen: ", without a line break.
    std::optional<std::string> Parse(int argc, const char* const* argv);

private:
    Option* Add(const std::string& names);
    Option* Long(const std::string& name);
    Option* Short(char name);
    bool Is_Option_Like(const std::string& arg);

    std::deque<Option> options_;  // stable addresses for the Option* handed out
    std::vector<std::string>* words_ = nullptr;
};

}  // namespace command_line
