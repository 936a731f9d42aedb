# Passes when the text in FILE matches the regular expression in REGEX_FILE (CMake's syntax); shows both
# otherwise. The expression comes in a file so that its semicolons stay what they are.
#   cmake -DFILE=<output> -DREGEX_FILE=<file> -P CheckOutput.cmake
file(READ "${FILE}" output)
file(READ "${REGEX_FILE}" regex)
if(NOT "${output}" MATCHES "${regex}")
    message(FATAL_ERROR "The output does not match\n  ${regex}\nOutput:\n${output}")
endif()
