# SPDX-License-Identifier: BSL-1.0
# Shared build helpers. Each area adds its own targets through these, so that
# areas never edit one another's CMake files.

# Adds every immediate subdirectory of <dir> that holds a CMakeLists.txt.
function(velcore_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# Collects the sources of a target from a tree: every .cpp, without the halves
# written for the other operating system (X_WIN32.cpp / X_POSIX.cpp).
function(velcore_collect_sources out root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/*.cpp")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_POSIX\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_WIN32\\.cpp$")
  endif()
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# velcore_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...]
#                  [LOCALES ...] [RESOURCE_LOCK ...])
# One GoogleTest executable; its tests are discovered when ctest runs.
# Label "threaded" puts the tests into the ThreadSanitizer run of scripts/test.
# With LOCALES, every test runs once under each locale, as "<test>/<locale>":
# LC_ALL names it, and the executable takes it over before main, as a host
# that calls setlocale(LC_ALL, "") does (tests/support/locale/). A Windows
# build runs them once, as every test there: wine-run gives Wine the locale
# C.UTF-8, in which its ANSI code page is 1252 (the Windows C runtime knows
# no POSIX locale names, so the executable keeps its own).
# Tests that share a RESOURCE_LOCK name never run at the same time.
function(velcore_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT;LOCALES;RESOURCE_LOCK" ${ARGN})
  if(ARG_LOCALES AND WIN32)
    set(ARG_LOCALES)
  endif()
  if(ARG_LOCALES)
    list(APPEND ARG_SOURCES "${PROJECT_SOURCE_DIR}/tests/support/locale/LocaleFromEnvironment.cpp")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velcore::velcore velcore::platform
    velcore_test_support GTest::gtest GTest::gtest_main Threads::Threads ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    VELCORE_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VELCORE_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(NOT ARG_LOCALES)
    if(ARG_ENVIRONMENT)
      list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
    return()
  endif()
  foreach(locale IN LISTS ARG_LOCALES)
    string(MAKE_C_IDENTIFIER "${locale}" suffix)
    set(environment "LC_ALL=${locale}" ${ARG_ENVIRONMENT})
    gtest_discover_tests(${name}
      TEST_SUFFIX "/${locale}"
      TEST_LIST "${name}_${suffix}_TESTS"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# velcore_add_bench(<name> SOURCES ... [LIBS ...])
function(velcore_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velcore::velcore velcore::platform
    benchmark::benchmark Threads::Threads ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench/common")
endfunction()

# velcore_add_fuzz(<name> SOURCES ... [LIBS ...]) : a libFuzzer target (clang);
# fuzz/ is on its include path for the shared "common/FuzzSupport.h".
function(velcore_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE velcore::velcore velcore::platform ${ARG_LIBS})
endfunction()

# velcore_bind_locally(<target>): a shared library's own calls to the
# functions it exports go straight to them, not through the PLT: nothing
# outside may replace them (ELF only; DLLs bind so anyway).
function(velcore_bind_locally target)
  if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -fno-semantic-interposition -fno-plt)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
endfunction()

# velcore_windows_binary(<target> <description>): on Windows, gives a DLL or
# program of the package its version resource (product "velcore", file and
# product version from velcore/Version.h) and, when it is built with debug
# information, moves that information into <file>.debug beside it (found by
# a debugger through the debug link left in the binary), installed as the
# component "debug" (the package "velcore-VERSION-<width>-debug.zip").
function(velcore_windows_binary target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VELCORE_RC_FILETYPE VFT_APP)
  else()
    set(VELCORE_RC_FILETYPE VFT_DLL)
  endif()
  set(VELCORE_RC_DESCRIPTION "${description}")
  set(VELCORE_RC_INTERNAL_NAME "${target}")
  set(VELCORE_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in" @ONLY)
  # The file name is known at generation time only.
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc"
    INPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in")
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")

  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  if(NOT CMAKE_OBJCOPY OR NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "(^| )-g")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug"
      "$<TARGET_FILE:${target}>"
    COMMENT "Debug information of ${target} into $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
  install(FILES "$<TARGET_FILE:${target}>.debug" DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
endfunction()
