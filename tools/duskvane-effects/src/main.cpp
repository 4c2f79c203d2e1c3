// duskvane-effects: translates the game's fixed effect routines into one C++ source file.
#include <iostream>

#include "duskvane/routine_file.h"

int main(int argc, char** argv) { return duskvane::runCommandLine(argc, argv, std::cerr); }
