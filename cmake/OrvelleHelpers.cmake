# Sources are gathered per folder so that new classes need no edit of a CMake file.
function(orvelle_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder; every test is discovered by CTest.
function(orvelle_add_test_folder name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE orvelle_options orvelle_test_main ${ARGN})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  # A folder whose tests need a service around them names a launcher script in
  # ORVELLE_TEST_LAUNCHER_<name>: CTest lists and runs each of its tests through it.
  if(ORVELLE_TEST_LAUNCHER_${name})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ORVELLE_TEST_LAUNCHER_${name}}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVELLE_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Fails the configuration when Qt Widgets is among everything a target links, directly or through
# its libraries: model code must stay on Qt Core and Gui.
function(orvelle_require_no_widgets target)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt6?::Widgets$")
      message(FATAL_ERROR "${target} links Qt Widgets (libraries looked at: ${seen})")
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(entry IN LISTS links interface)
      if(entry MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        list(APPEND pending ${CMAKE_MATCH_1})
      elseif(entry AND NOT entry MATCHES "-NOTFOUND$" AND NOT entry MATCHES "^\\$<")
        list(APPEND pending ${entry})
      endif()
    endforeach()
  endwhile()
endfunction()
