# gemmi 0.5 defines the constructors of cif::Block before the type of its items is complete, which Clang refuses in
# C++20. A copy of that header in which they are templates is read first, and its include guard keeps the other out.
find_path(GEMMI_HEADERS cifdoc.hpp PATH_SUFFIXES gemmi REQUIRED)
file(READ ${GEMMI_HEADERS}/cifdoc.hpp header)
string(REGEX REPLACE "\n  ((explicit )?Block\\([^\n]*{})" "\n  template <class = void> \\1" header "${header}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cifdoc.hpp CONTENT "${header}" @ONLY)
set_source_files_properties(src/readers/cif_syntax.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON
  COMPILE_OPTIONS "-iquote;${GEMMI_HEADERS};-include;${PROJECT_BINARY_DIR}/cifdoc.hpp")
