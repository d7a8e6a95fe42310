#pragma once
// Tables of named cases for value-parameterised tests. A case is a struct whose `name` member
// (text) says what it covers; with
//
//     INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::Values(...), testing_named::CaseName());
//
// each instance is called by its case's name, so that a failure reads "Cases/Suite.Test/left_end"
// rather than "Cases/Suite.Test/3". A test file writes `using testing_named::PrintTo;` in the
// namespace of its case structs, where GoogleTest looks for a printer, so that the parameter
// prints as that name too (else as the bytes of the struct). Header-only: the unit tests, which
// link no GUI test support, use it as well.

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace testing_named {

template <typename Case>
concept Named = requires(const Case& c) {
    std::string_view(c.name);
};

// The name generator of a table of named cases: the case's name, each character other than an
// ASCII letter or digit made '_', as GoogleTest allows in a test's name.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        std::string name(info.param.name);
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    }
};

template <Named Case> void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

} // namespace testing_named
