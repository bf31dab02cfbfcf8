# Writes the dynamic list of what the program exports: the symbols the SDL
# module calls back into the program for (its undefined symbols without a
# library's version and not SDL2's own). Everything else in the program stays
# local, so its symbol table stays small and unused code can be dropped.
#   cmake -DNM=nm -DMODULE=appgen_sdl.so -DOUT=exports.list -P module_imports.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(text "{\n")
foreach(line IN LISTS lines)
    if(line MATCHES "^ +U ([^@ ]+)$")
        set(symbol ${CMAKE_MATCH_1})
        if(NOT symbol MATCHES "^SDL_")
            string(APPEND text "  \"${symbol}\";\n")
        endif()
    endif()
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
