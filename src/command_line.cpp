/*
 * Reads a command line against a set of declared options and returns the first mistake as one line
 * of text. Options live in a deque, so the pointers handed out at declaration stay valid while
 * more are added. Parse first sorts the arguments into values kept on each option, plain words and
 * leftovers. It then checks the values, the needs and exclusions, the leftovers and the repeats,
 * in that order. Flags are set during the value check, while words and other values are stored
 * once every check has passed.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace command_line {

namespace {

// What may follow "-" or "--" in an option's name.
bool Starts_A_Name(char c) {
    // Refusing a dash here makes "---x" a plain word, as "--!x" is too.
    return c != '-' && c != '!' && c != ' ' && c != '\n';
}

// A flag given a value ("--png=no"): the words that say yes or no.
std::optional<bool> Flag_Word(const std::string& word) {
    // Matched exactly and in lower case, so "--png=Yes" gives nothing and Parse reports it.
    constexpr std::array<std::string_view, 6> yes = {"true", "on", "yes", "enable", "1", "+"};
    constexpr std::array<std::string_view, 6> no = {"false", "off", "no", "disable", "0", "-"};
    if (std::find(yes.begin(), yes.end(), word) != yes.end()) return true;
    if (std::find(no.begin(), no.end(), word) != no.end()) return false;
    return std::nullopt;
}

void Sort_By_Declaration(std::vector<const Option*>& options, const std::deque<Option>& all) {
    // Declaration order: the first of two options given together names the pair.
    const auto place = [&all](const Option* option) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (&all[i] == option) return i;
        // An option that is not in this deque sorts after those that are.
        return all.size();
    };
    std::stable_sort(options.begin(), options.end(),
                     [&place](const Option* a, const Option* b) { return place(a) < place(b); });
}

}  // namespace

Option* Option::Needs(const Option* other) {
    needs_.push_back(other);
    return this;
}

// Recorded on both options, so Parse meets the pair at whichever was declared first; Needs is
// recorded on one side only.
Option* Option::Excludes(Option* other) {
    excludes_.push_back(other);
    other->excludes_.push_back(this);
    return this;
}

// The values stay on the option after Parse, so this can be asked later, and a second Parse would
// add to them.
std::size_t Option::Count() const {
    return values_.size();
}

Option* Parser::Add(const std::string& names) {
    Option& option = options_.emplace_back();
    std::size_t start = 0;
    // "-h,--help" gives "-h" and moves start to 3, then gives "--help" with comma clamped to the
    // size, 9; start becomes 10 and the loop ends. The long name keeps its dashes, the short one
    // is the letter alone.
    while (start <= names.size()) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, comma - start);
        if (name.starts_with("--"))
            option.long_name_ = name;
        else if (name.size() == 2 && name[0] == '-')
            option.short_name_ = name[1];
        start = comma + 1;
    }
    return &option;
}

Option* Parser::Flag(const std::string& names, bool& target) {
    Option* option = Add(names);
    option->kind_ = Option::Kind::Flag;
    // Only the address is kept, so the target must outlive Parse; the same holds for the vectors
    // given to Values and Words.
    option->flag_ = &target;
    return option;
}

Option* Parser::Value(const std::string& name, std::function<void(const std::string&)> store,
                      const std::string& wants, Value_Check check) {
    Option* option = Add(name);
    option->kind_ = Option::Kind::Value;
    option->store_ = std::move(store);
    option->wants_ = wants;
    option->check_ = std::move(check);
    return option;
}

Option* Parser::Values(const std::string& name, std::vector<std::string>& target, const std::string& wants,
                       bool may_be_empty) {
    Option* option = Add(name);
    option->kind_ = Option::Kind::Values;
    option->store_ = [&target](const std::string& value) { target.push_back(value); };
    option->wants_ = wants;
    option->once_ = false;
    option->may_be_empty_ = may_be_empty;
    return option;
}

Option* Parser::Find(const std::string& long_name) {
    // Drops the first two characters without looking at them; the clamp keeps substr from throwing
    // on a shorter name, which then matches no option.
    return Long(long_name.substr(std::min<std::size_t>(2, long_name.size())));
}

Option* Parser::Long(const std::string& name) {
    for (Option& option : options_)
        if (option.long_name_.size() > 2 && std::string_view(option.long_name_).substr(2) == name)
            return &option;
    return nullptr;
}

Option* Parser::Short(char name) {
    for (Option& option : options_)
        if (option.short_name_ != 0 && option.short_name_ == name) return &option;
    return nullptr;
}

// "--name", "--name=value", "-x" (but "-1" is a value where no -1 is an option), "--".
bool Parser::Is_Option_Like(const std::string& arg) {
    if (arg == "--") return true;
    if (arg.size() > 2 && arg.starts_with("--") && Starts_A_Name(arg[2])) return true;
    // After a single dash a digit is an option only if declared, so "-5" is otherwise a value,
    // while "--5" is taken for an option either way.
    if (arg.size() > 1 && arg[0] == '-' && Starts_A_Name(arg[1]))
        return !(arg[1] >= '0' && arg[1] <= '9') || Short(arg[1]) != nullptr;
    return false;
}

std::optional<std::string> Parser::Parse(int argc, const char* const* argv) {
    // Skips the program's name and copes with argc 0. It is a copy because grouped short flags are
    // split by inserting into it.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::vector<std::string>
        extras;  // unknown options (and words no one takes), said after every other mistake
    std::vector<std::string> words;
    bool words_only = false;  // after "--"
    const auto word = [&](const std::string& arg) { (words_ != nullptr ? words : extras).push_back(arg); };
    for (std::size_t i = 0; i < args.size();) {
        const std::string arg = args[i++];
        if (words_only || !Is_Option_Like(arg)) {
            word(arg);
            continue;
        }
        if (arg == "--") {
            // What follows is words; where words are a mistake, "--" itself is the first.
            words_only = true;
            if (words_ == nullptr && i < args.size()) extras.push_back(arg);
            continue;
        }
        Option* option = nullptr;
        std::string inline_value;  // after "=", or after a short name's letter
        bool is_short = false;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // "--png=no" has its equals sign at 5, so the name is the 3 characters "png" and the
            // value is "no".
            option = Long(arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
            if (equals != std::string::npos) inline_value = arg.substr(equals + 1);
        } else {
            option = Short(arg[1]);
            inline_value = arg.substr(2);
            is_short = true;
        }
        if (option == nullptr) {
            extras.push_back(arg);
            continue;
        }
        if (option->kind_ == Option::Kind::Flag) {
            // "-hx" is -h, then -x.
            option->values_.push_back(is_short ? std::string{} : inline_value);
            // The rest goes back into the line as an argument of its own: "-hx" inserts "-x" at i,
            // where it is read next.
            if (is_short && !inline_value.empty())
                args.insert(args.begin() + static_cast<std::ptrdiff_t>(i), "-" + inline_value);
            continue;
        }
        // An empty "--name=" is no value: the next word is taken, whatever it looks like.
        const std::size_t before = option->values_.size();
        if (!inline_value.empty()) {
            option->values_.push_back(inline_value);
        } else if (!option->may_be_empty_) {
            // The only failure in this first pass, so a missing value is reported ahead of every
            // other mistake.
            if (i == args.size()) return option->Name() + " needs " + option->wants_;
            option->values_.push_back(args[i++]);
        }
        // Takes words up to the next option, after an inline value too: "--name=a b c" gives three
        // values. With no word at all, one empty value is kept so that Count shows the option was
        // given.
        if (option->kind_ == Option::Kind::Values) {
            while (i < args.size() && !Is_Option_Like(args[i]))
                option->values_.push_back(args[i++]);
            if (option->values_.size() == before) option->values_.emplace_back();
        }
    }

    // Each value, in the order the options are declared.
    for (Option& option : options_) {
        // Every value is checked, even one that a later value replaces. The mistake returned is
        // that of the option declared first, not the one first on the line.
        for (const std::string& value : option.values_) {
            if (option.kind_ == Option::Kind::Flag) {
                // An empty value is a bare flag and means yes. Each value overwrites the one
                // before, so "--png --png=no" ends as false; Count is still 2, so needs and
                // exclusions treat the flag as given.
                const std::optional<bool> yes = value.empty() ? true : Flag_Word(value);
                if (!yes) return option.Name() + " takes no value, not '" + value + "'";
                *option.flag_ = *yes;
            } else if (option.check_) {
                const std::string wrong = option.check_(value);
                if (!wrong.empty()) return option.Name() + " " + wrong;
            }
        }
    }
    // Options that need or exclude others.
    for (Option& option : options_) {
        if (option.Count() == 0) continue;
        // Sorting makes the partner named in the message independent of the order in which Needs
        // and Excludes were called.
        Sort_By_Declaration(option.needs_, options_);
        Sort_By_Declaration(option.excludes_, options_);
        for (const Option* needed : option.needs_)
            if (needed->Count() == 0) return option.Name() + " requires " + needed->Name();
        for (const Option* excluded : option.excludes_)
            if (excluded->Count() != 0) return option.Name() + " excludes " + excluded->Name();
    }
    if (!extras.empty()) {
        // Only the first leftover is named.
        const std::string& extra = extras.front();
        if (extra.starts_with("-")) return "unknown option '" + extra + "' (appgen --help lists them)";
        return "appgen takes options only, not '" + extra + "' (appgen --help lists them)";
    }
    for (const Option& option : options_)
        if (option.kind_ != Option::Kind::Flag && option.once_ && option.Count() > 1)
            return option.Name() + " may be given once";

    // No mistake is returned past this point, so words and values can be stored. Words are added
    // after what the target already holds.
    if (words_ != nullptr) words_->insert(words_->end(), words.begin(), words.end());
    // The last value counts; a list keeps them all.
    for (Option& option : options_) {
        if (option.kind_ == Option::Kind::Value && !option.values_.empty())
            option.store_(option.values_.back());
        if (option.kind_ == Option::Kind::Values)
            for (const std::string& value : option.values_)
                option.store_(value);
    }
    return std::nullopt;
}

}  // namespace command_line
