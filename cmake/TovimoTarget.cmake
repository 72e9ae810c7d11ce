# Every target of the project is declared through these helpers so that each
# one gets the same standard, warnings, sanitizers and output layout.

find_program(TOVIMO_CCACHE ccache)
if(TOVIMO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${TOVIMO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TOVIMO_CCACHE})
endif()

if(TOVIMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # RapidJSON's internal stack does arithmetic on a null base that clang flags.
    add_compile_options(-fno-sanitize=pointer-overflow)
  endif()
endif()
if(TOVIMO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage instrumentation for every library the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TOVIMO_TSAN)
  # gcc warns on every atomic_thread_fence under TSan (Boost.Asio has them).
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# Some translation units (every call event's signal, the test signaling server,
# the message registry) take several GB to compile under sanitizers; Ninja runs
# only a few of them at once so a full -j build stays within memory.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tovimo_heavy=3)
function(tovimo_heavy_compile)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE tovimo_heavy)
    endif()
  endforeach()
endfunction()

function(tovimo_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TOVIMO_WERROR)
    # gcc 12's maybe-uninitialized misfires on std::optional of containers at
    # -O2; it stays a warning.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# tovimo_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
function(tovimo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tovimo_target_options(${name})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# tovimo_add_test(name SOURCES ... DEPS ...): one GoogleTest binary, each test
# registered with CTest.
function(tovimo_add_test name)
  if(NOT TOVIMO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tovimo_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# tovimo_add_benchmark(name SOURCES ... DEPS ...): built only with TOVIMO_BENCH.
function(tovimo_add_benchmark name)
  if(NOT TOVIMO_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tovimo_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# tovimo_add_fuzzer(name SOURCES ... DEPS ... CORPUS dir): with TOVIMO_FUZZ and
# clang it is a libFuzzer binary; otherwise a plain driver that replays the
# corpus, registered as a test so every build runs the seeds.
function(tovimo_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(TOVIMO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${ARG_SOURCES})
    tovimo_target_options(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  elseif(TOVIMO_TESTS)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/libs/test-support/src/fuzz_replay_main.cpp)
    tovimo_target_options(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES TIMEOUT 300)
  endif()
endfunction()
