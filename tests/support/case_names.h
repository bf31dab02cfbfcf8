// Parameterised cases that carry a `name` show as that name in test reports
// (rather than as their bytes) and are named after it. A test folder brings
// both into the namespace of its case records:
//   using test_support::PrintTo;
//   using test_support::Case_Name;
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

template <typename Case>
requires requires(const Case& c) {
    std::string_view(c.name);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct Case_Name {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace test_support
