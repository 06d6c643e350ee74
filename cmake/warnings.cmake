# SPDX-License-Identifier: MIT
# Warning flags for the project's own targets; third-party headers come in as system headers.
set(HORONE_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-qual -Woverloaded-virtual -Wimplicit-fallthrough -Wformat=2)
if(HORONE_WERROR)
    list(APPEND HORONE_WARNINGS -Werror)
endif()

function(horone_warnings target)
    target_compile_options(${target} PRIVATE ${HORONE_WARNINGS})
endfunction()
