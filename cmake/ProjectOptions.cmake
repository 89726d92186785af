# Compiler settings shared by every target of the project.

# Every narrow string literal is code page 932, as the programs keep their texts.
# TRANSLIT only serves system headers (libstdc++ spells "\u00b5s" in <chrono>); our own
# sources are held to plain code page 932 by scripts/check-source-text.sh.
# Clang knows no execution character set but UTF-8: its compiles go through a launcher that
# writes our literals' characters as their code page 932 bytes, so its builds (the sanitizer
# tests and the fuzz targets) hold the same texts as the g++ builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fexec-charset=CP932//TRANSLIT)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The interpreter itself rather than a version manager's stand-in for it, which costs a
  # tenth of a second on every compile.
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                  OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
  if(NOT found EQUAL 0 OR NOT EXISTS "${python}")
    set(python ${Python3_EXECUTABLE})
  endif()
  set(launcher ${PROJECT_SOURCE_DIR}/scripts/clang-cp932.py)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${python} ${launcher} ${CMAKE_CXX_COMPILER_LAUNCHER})
  # The launcher is part of the compile: when it changes, every object is made again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${launcher})
  file(SHA1 ${launcher} launcher_version)
  string(SUBSTRING ${launcher_version} 0 12 launcher_version)
  add_compile_definitions(FW_TEXT_LAUNCHER_${launcher_version})
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(FW_WERROR)
  add_compile_options(-Werror)
endif()

# The libFuzzer targets (clang): the libraries the fuzz targets link carry the coverage the
# fuzzer steers by (fuzz/ adds it to them), and only the fuzz targets link libFuzzer's own
# main, so the same build also serves the tests (test.sh builds both in one clang build). The
# fuzzer always runs with AddressSanitizer and UndefinedBehaviorSanitizer.
option(FW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(FW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FW_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(FW_TSAN)
    message(FATAL_ERROR "FW_FUZZ and FW_TSAN cannot be combined; use a build directory for each")
  endif()
endif()

if(FW_SANITIZE OR FW_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Places a built program in the output folder so that dist/ can be assembled from one place.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# ThreadSanitizer: a build of its own (it cannot be combined with AddressSanitizer), made by
# test.sh for the threaded playback code only.
option(FW_TSAN "Build with ThreadSanitizer" OFF)
if(FW_TSAN)
  if(FW_SANITIZE)
    message(FATAL_ERROR "FW_TSAN and FW_SANITIZE cannot be combined; use a build directory for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
