// Parameterised cases of this folder show and are named by their `name`.
#pragma once

#include "support/case_names.h"

namespace reliability {

using test_support::Case_Name;
using test_support::PrintTo;

}  // namespace reliability
