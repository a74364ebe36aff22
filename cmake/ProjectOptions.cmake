# Warnings and sanitizers, applied to every target of the project through bd_configure_target().

function(bd_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    if(BD_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

option(BD_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(BD_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(BD_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A library target for one folder: bd_library(name SOURCES ... PUBLIC_LIBS ... PRIVATE_LIBS ...).
# Headers are included by their path from the repository root ("platform/foundation/Object.h").
function(bd_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    bd_configure_target(${name})
endfunction()

# The fuzz build: clang with libFuzzer's coverage, the address and undefined-behaviour sanitizers
# on every library, and the fuzz/ targets (see fuzz/README.md).
option(BD_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)
if(BD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "BD_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
