# Helpers shared by every folder of the project.

set(KST_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(kst_warnings target)
  target_compile_options(${target} PRIVATE ${KST_WARNINGS})
  if(KST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports bounds and overlap faults inside std::string copies that
  # its own optimiser made up (they come and go with inlining and debug
  # levels); later compilers keep the checks.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endif()
endfunction()

# kst_library_pch(<target> [<system headers>...]): the standard headers that
# most library units include (and the given ones), parsed once per library
# instead of once per unit (about a second of each unit's compile on a cold
# build).  System headers only: a project header here would rebuild the
# whole library when it changes and would hide what a unit does not include
# itself.  Left off where a compiler cache does better without it
# (tools/build), so a unit that forgets a header still fails in the
# developers' builds.
function(kst_library_pch target)
  if(KST_LIBRARY_PCH)
    target_precompile_headers(${target} PRIVATE <cstdint> <cstring> <algorithm> <functional> <map> <memory> <string>
                              <string_view> <vector> ${ARGN})
  endif()
endfunction()

# kst_folder_library(<target> <folder> <deps...>)
# A static library of every .cpp file below <folder>.  A folder without code
# yet gives an interface library, so later folders can already depend on it.
# Sub-folders that are libraries of their own must be declared first; their
# sources are left out of the enclosing folder's library.
define_property(GLOBAL PROPERTY KST_LIBRARY_FOLDERS
  BRIEF_DOCS "folders that are libraries" FULL_DOCS "kst_folder_library folders")
function(kst_folder_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  get_property(library_folders GLOBAL PROPERTY KST_LIBRARY_FOLDERS)
  foreach(other ${library_folders})
    string(FIND "${other}/" "${folder}/" at)
    if(at EQUAL 0)
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${other}/")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KST_LIBRARY_FOLDERS ${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
    add_dependencies(${target} kst_generated)
    kst_warnings(${target})
    kst_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# Extra resources made by a build step: kst_add_resource(<TYPE> <NAME> <file>)
# Call before the resource library is declared (from a folder's own
# resources.cmake, included by resources/CMakeLists logic below).
define_property(GLOBAL PROPERTY KST_EXTRA_RESOURCES
  BRIEF_DOCS "type;name;path triples" FULL_DOCS "generated resources")
function(kst_add_resource type name path)
  set_property(GLOBAL APPEND PROPERTY KST_EXTRA_RESOURCES "${type}|${name}|${path}")
endfunction()

# kst_resource_library(<target> <root> <excluded subfolders...>)
# Packs every file <root>/<folder>/<file> as a resource.  Its type is the
# folder name in capitals, or the text in <folder>/.type; its name is the
# file name without its last extension.  Files whose names begin with "."
# and README files are skipped.
function(kst_resource_library target root)
  set(excluded ${ARGN})
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  set(entries "")
  set(deps "")
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${root}/${folder})
      continue()
    endif()
    list(FIND excluded ${folder} skip)
    if(NOT skip EQUAL -1)
      continue()
    endif()
    string(TOUPPER ${folder} type)
    if(EXISTS ${root}/${folder}/.type)
      file(READ ${root}/${folder}/.type type)
      string(STRIP "${type}" type)
    endif()
    file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/${folder}/*)
    foreach(f ${files})
      get_filename_component(fname ${f} NAME)
      if(fname MATCHES "^\\." OR fname MATCHES "^README")
        continue()
      endif()
      get_filename_component(name ${f} NAME_WLE)
      list(APPEND entries "${type}|${name}|${f}")
      list(APPEND deps ${f})
    endforeach()
  endforeach()
  get_property(extra GLOBAL PROPERTY KST_EXTRA_RESOURCES)
  foreach(e ${extra})
    list(APPEND entries "${e}")
    string(REPLACE "|" ";" parts "${e}")
    list(GET parts 2 p)
    list(APPEND deps ${p})
  endforeach()
  set(out_dir ${CMAKE_BINARY_DIR}/generated/${target})
  set(list_file ${out_dir}/entries.txt)
  file(MAKE_DIRECTORY ${out_dir})
  string(REPLACE ";" "\n" entries_text "${entries}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${entries_text}\n")
  add_custom_command(
    OUTPUT ${out_dir}/resources.S ${out_dir}/resources.cpp
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${out_dir}
            -DSYMBOL=${target} -P ${CMAKE_SOURCE_DIR}/cmake/PackResources.cmake
    DEPENDS ${deps} ${list_file} ${CMAKE_SOURCE_DIR}/cmake/PackResources.cmake
    COMMENT "Packing resources into ${target}")
  # The assembler embeds the files with .incbin, which its dependency scan
  # does not see: a changed file must assemble the table again.
  set_source_files_properties(${out_dir}/resources.S PROPERTIES OBJECT_DEPENDS "${deps}")
  add_library(${target} OBJECT ${out_dir}/resources.S ${out_dir}/resources.cpp)
  target_link_libraries(${target} PUBLIC kst_platform)
endfunction()

# kst_test(<folder> <libraries...>): one test program for a folder of tests.
function(kst_test folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kst_testsupport kst_resources_kdr kst_resources_test ${ARGN})
  kst_network_module_beside(${name})
  add_dependencies(${name} kst_generated)
  kst_warnings(${name})
  # Test code is compiled without optimisation: the code under test keeps its
  # own, and the test files are most of the build's work.  The sanitizer
  # build stays unoptimised.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  # Every test file includes the test framework; parse it once per program
  # (left off where a compiler cache does better without it).
  # The test programs share their compile options, so the first one's
  # header serves them all.
  if(KST_TEST_PCH)
    get_property(pch_owner GLOBAL PROPERTY KST_TEST_PCH_OWNER)
    if(pch_owner)
      target_precompile_headers(${name} REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <memory> <functional>)
      set_property(GLOBAL PROPERTY KST_TEST_PCH_OWNER ${name})
    endif()
  endif()
  # Without a compiler cache (a CI machine) the test files are compiled in
  # batches: a batch parses the test framework, the standard headers and the
  # project's headers, and instantiates their templates, once for all its
  # files, which roughly halves the tests' compile time.  With a cache every
  # file stays a unit of its own, so an edit compiles one file and the
  # other checkouts' objects are reused.  The files of a program share a
  # unit, so they must not define the same names (tools/check-test-names).
  if(KST_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KST_TEST_UNITY_BATCH})
    # GCC takes a file the batch includes for a header, where a test class
    # whose fixture is in the file's unnamed namespace would be a fault; in
    # the file compiled alone (the build with a cache) it is not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A hang guard, not a speed check: the largest programs (filters, e2e)
  # take several minutes on a busy two-core machine, and the sanitizer
  # build runs the tests several times slower.
  if(KST_SANITIZE)
    set(timeout 3600)
  else()
    set(timeout 1800)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KST_BUILD_DIR=${CMAKE_BINARY_DIR};KST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT ${timeout})
endfunction()

# kst_network_module_beside(<targets...>)
# Programs that may fetch from the web find the network module beside
# them: a copy of it goes into each of their folders (kdr's folder holds
# the module itself).
function(kst_network_module_beside)
  foreach(target ${ARGN})
    get_target_property(folder ${target} BINARY_DIR)
    if(folder STREQUAL "${CMAKE_BINARY_DIR}/app")
      add_dependencies(${target} kdr_network)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" id)
    set(copy kst_network_copy_${id})
    if(NOT TARGET ${copy})
      add_custom_command(
        OUTPUT ${folder}/kdr-network.so
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kdr_network> ${folder}/kdr-network.so
        DEPENDS kdr_network $<TARGET_FILE:kdr_network>
        VERBATIM)
      add_custom_target(${copy} DEPENDS ${folder}/kdr-network.so)
    endif()
    add_dependencies(${target} ${copy})
  endforeach()
endfunction()
