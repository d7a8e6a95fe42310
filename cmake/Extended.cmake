# The curves are computed with 80-bit extended intermediates. Say at configure time whether this
# compiler's long double has the 64-bit significand that needs; where it has not, the code falls
# back to double arithmetic and the tests compare within the allowed units in the last place.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <limits>
  static_assert(std::numeric_limits<long double>::digits == 64);
  int main() { return 0; }" DERIVPLOT_HAVE_EXTENDED)
if(NOT DERIVPLOT_HAVE_EXTENDED)
  message(WARNING "long double has no 64-bit significand here: the curves fall back to double "
                  "arithmetic and may differ from the extended results by 1-2 units in the last place")
endif()
