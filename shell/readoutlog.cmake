# The readout log's record and file in standard C++ only, so that Pallix, Jotbook, the
# batch tools and the fuzzers link the same code. Included from shell/, tests/ and
# tests/fuzz/; the first inclusion defines the library.
include_guard(GLOBAL)

add_library(pallix_readoutlog STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ReadoutJotbook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadoutLog.cpp
)
target_link_libraries(pallix_readoutlog PUBLIC pallix_platform)
