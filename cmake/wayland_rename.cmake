# Renames the parameter "namespace" of the layer-shell client header, which C++ cannot
# read, in the copy of the header that our code includes. Run with -DIN=... -DOUT=....
file(READ "${IN}" text)
string(REPLACE "const char *namespace)" "const char *name_space)" text "${text}")
string(REPLACE "namespace);" "name_space);" text "${text}")
file(WRITE "${OUT}" "${text}")
