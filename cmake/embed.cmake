# SPDX-License-Identifier: MIT
# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=declaring.h -P embed.cmake
# Writes a C++ source whose function `std::string_view SYMBOL()` gives the input's text.
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains the raw string's closing delimiter")
endif()
file(WRITE "${OUTPUT}.new"
     "// Generated from ${INPUT}; edit that file instead.\n"
     "#include \"${HEADER}\"\n"
     "std::string_view ${SYMBOL}() { return R\"embedded(${text})embedded\"; }\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
