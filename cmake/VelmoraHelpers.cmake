# Shared build rules: plug-in libraries, tests, benchmarks and fuzzers.

# Every plug-in and every piece of shipped data hangs off this target, so that a
# test can depend on a complete staged installation folder.
add_custom_target(velmora_stage)

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt,
# except those named after EXCLUDE.
function(velmora_add_subfolders)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  if(S_EXCLUDE)
    list(REMOVE_ITEM children ${S_EXCLUDE})
  endif()
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velmora_add_plugin(<target> FILE <file name> [FOLDER <sub folder>] SOURCES ... [LIBS ...])
# Builds a shared library named exactly FILE (for example "GIF.pio"), placed in the
# staged installation folder (or its FOLDER) and installed to the same place. Only
# AF_LibEntryPoint is exported; dependencies are found next to the library.
function(velmora_add_plugin target)
  cmake_parse_arguments(P "" "FILE;FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${P_SOURCES})
  string(REGEX MATCH "\\.[^.]*$" suffix "${P_FILE}")
  string(REGEX REPLACE "\\.[^.]*$" "" base "${P_FILE}")
  set(outdir ${VELMORA_STAGE_DIR})
  set(installdir .)
  if(P_FOLDER)
    set(outdir ${VELMORA_STAGE_DIR}/${P_FOLDER})
    set(installdir ${P_FOLDER})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  # Sanitizer runtimes live in the executable, so instrumented libraries keep undefined
  # references to them.
  if(NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${installdir})
  add_dependencies(velmora_stage ${target})
endfunction()

# velmora_add_codec(<target> FOLDER <plug-in folder> SOURCES ... [LIBS ...])
# The private codec library of a plug-in: lib<target>.so in codecs/ under the plug-in's
# folder, opened by the plug-in on first use. Only VelmoraOpenCodec is exported.
function(velmora_add_codec target)
  cmake_parse_arguments(C "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${C_SOURCES})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VELMORA_STAGE_DIR}/${C_FOLDER}/codecs
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${C_LIBS})
  if(NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${C_FOLDER}/codecs)
  add_dependencies(velmora_stage ${target})
endfunction()

# velmora_add_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest program registered with CTest. VELMORA_STAGE_DIR and
# VELMORA_SOURCE_DIR tell it where the staged installation and the fixtures are.
function(velmora_add_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  # The exiv2 part of the metadata code is linked in; the programs open it as a codec.
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads ${CMAKE_DL_LIBS} velmora_metadata_backend)
  target_compile_definitions(${target} PRIVATE
    VELMORA_STAGE_DIR="${VELMORA_STAGE_DIR}"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${target} velmora_stage)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELMORA_REGISTRY=${PROJECT_BINARY_DIR}/test-registry.reg")
endfunction()

# velmora_add_benchmark(<target> SOURCES ... [LIBS ...])
function(velmora_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    VELMORA_STAGE_DIR="${VELMORA_STAGE_DIR}" VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# velmora_add_fuzzer(<target> SOURCES ... [LIBS ...] CORPUS <folder>)
# A libFuzzer program; fuzzers/<target>.txt in the build folder names its binary and
# its seed corpus, which is how the CI script finds every fuzzer.
function(velmora_add_fuzzer target)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${F_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  add_dependencies(velmora_fuzzers ${target})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzzers/${target}.txt
       CONTENT "$<TARGET_FILE:${target}> ${F_CORPUS}\n")
endfunction()

# velmora_add_globbed_library(<target> <sources-var-name> LIBS ...)
# A static library of the given sources, or an interface library while a folder has
# none yet, so that dependants link the same way either way.
function(velmora_add_globbed_library target)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  if(L_SOURCES)
    add_library(${target} STATIC ${L_SOURCES})
    target_link_libraries(${target} PUBLIC ${L_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${L_LIBS})
  endif()
endfunction()

# velmora_add_qt_test(<target> SOURCES ... [LIBS ...])
# A QtTest program registered with CTest, run on the offscreen platform against the
# staged installation folder.
function(velmora_add_qt_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets Threads::Threads
                                          velmora_metadata_backend)
  target_compile_definitions(${target} PRIVATE
    VELMORA_STAGE_DIR="${VELMORA_STAGE_DIR}"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${target} velmora_stage)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;VELMORA_REGISTRY=${PROJECT_BINARY_DIR}/test-registry.reg")
endfunction()
