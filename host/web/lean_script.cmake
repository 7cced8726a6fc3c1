# Copies a script of the page without its whole-line comments and its indentation, which are a
# third of what it weighs gzipped: the page fetches it before its first frame.
#   cmake -DIN=page.js -DOUT=... -P lean_script.cmake
file(READ ${IN} text)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
file(WRITE ${OUT} "${text}")
