# orvelle_add_lazy_library(<target> PREFIX <C identifier> LIBRARIES <library file>... [DEPENDS <target>...]
#                          SOURCES <file>...)
# A shared library standing in for the given libraries (see LazyLibrary.h): their exported functions
# as trampolines generated at build time, the first library opened by its SONAME at the first call.
# SOURCES hold the stand-in's own LazyLibrary and its `<PREFIX>_bind`; the symbols of the stand-in's
# C++ code are hidden unless marked, so two stand-ins in one process keep apart.
find_program(ORVELLE_NM NAMES nm REQUIRED)
find_program(ORVELLE_READELF NAMES readelf REQUIRED)

function(orvelle_add_lazy_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "LIBRARIES;DEPENDS;SOURCES")
  set(ORVELLE_LAZY_LIBRARY_DIR "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  set(trampolines "${CMAKE_CURRENT_BINARY_DIR}/${target}Trampolines.S")
  string(JOIN "|" joined ${arg_LIBRARIES})
  add_custom_command(OUTPUT "${trampolines}"
    COMMAND "${CMAKE_COMMAND}" "-DLIBRARIES=${joined}" "-DPREFIX=${arg_PREFIX}" "-DNM=${ORVELLE_NM}"
      "-DREADELF=${ORVELLE_READELF}" "-DOUTPUT=${trampolines}" -P "${ORVELLE_LAZY_LIBRARY_DIR}/GenerateTrampolines.cmake"
    DEPENDS "${ORVELLE_LAZY_LIBRARY_DIR}/GenerateTrampolines.cmake" ${arg_LIBRARIES} ${arg_DEPENDS}
    COMMENT "Generating the trampolines of ${target}"
    VERBATIM)
  add_library(${target} SHARED ${arg_SOURCES} "${ORVELLE_LAZY_LIBRARY_DIR}/LazyLibrary.cpp"
    "${ORVELLE_LAZY_LIBRARY_DIR}/LazyLibrary.h" "${trampolines}")
  # The stage marks and the core's header; users reach a stand-in's header through its own folder.
  target_include_directories(${target} PRIVATE "${ORVELLE_LAZY_LIBRARY_DIR}/..")
  target_link_libraries(${target} PRIVATE orvelle_options ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
