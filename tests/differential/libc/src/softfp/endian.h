/* The byte order glibc's sources ask for, from the soft-fp machine description. */
#include "sfp-machine.h"
