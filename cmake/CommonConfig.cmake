# Compile options shared by every Velmora target.
add_library(velmora_options INTERFACE)
target_compile_features(velmora_options INTERFACE cxx_std_20)
target_compile_options(velmora_options INTERFACE -Wall -Wextra)
if(VELMORA_WERROR)
  target_compile_options(velmora_options INTERFACE -Werror)
endif()
target_compile_definitions(velmora_options INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# Fuzzing: coverage for libFuzzer in all of our code, and the fuzz targets run
# under AddressSanitizer and UndefinedBehaviorSanitizer unless told otherwise.
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang: CXX=clang++ cmake -DVELMORA_FUZZ=ON ...")
  endif()
  target_compile_options(velmora_options INTERFACE -fsanitize=fuzzer-no-link)
  if(NOT VELMORA_SANITIZE)
    set(VELMORA_SANITIZE address,undefined)
  endif()
endif()
# An undefined behaviour stops the program like any other finding, so that a
# test or a fuzz run cannot pass over it.
if(VELMORA_SANITIZE)
  target_compile_options(velmora_options INTERFACE -fsanitize=${VELMORA_SANITIZE}
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(velmora_options INTERFACE -fsanitize=${VELMORA_SANITIZE})
endif()
