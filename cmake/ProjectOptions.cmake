# Compiler settings shared by every target of the project.

# Every narrow string literal is code page 932, as the programs keep their texts.
# TRANSLIT only serves system headers (libstdc++ spells "\u00b5s" in <chrono>); our own
# sources are held to plain code page 932 by scripts/check-source-text.sh.
add_compile_options(-fexec-charset=CP932//TRANSLIT)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(FW_WERROR)
  add_compile_options(-Werror)
endif()

if(FW_SANITIZE)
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
