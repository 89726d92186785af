# Compiler settings shared by every target of the project.

# Every narrow string literal is code page 932, as the programs keep their texts.
# TRANSLIT only serves system headers (libstdc++ spells "\u00b5s" in <chrono>); our own
# sources are held to plain code page 932 by scripts/check-source-text.sh.
# Clang knows no execution character set but UTF-8: its builds (the fuzz build) keep the
# texts in UTF-8, which changes what a message reads and nothing a reader does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fexec-charset=CP932//TRANSLIT)
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(FW_WERROR)
  add_compile_options(-Werror)
endif()

if(FW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build (clang): every library carries the coverage the fuzzer steers by, and the
# fuzz targets in fuzz/ link libFuzzer's own main.
option(FW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(FW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FW_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(FW_SANITIZE OR FW_TSAN)
    message(FATAL_ERROR "FW_FUZZ brings its own sanitizers; use a build directory of its own")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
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
