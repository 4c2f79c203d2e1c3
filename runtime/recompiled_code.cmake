# The options recompiled programs are built with, by ee-run and by the differential programs alike.
# Recompiled code is large and branchy; -O1 keeps its build quick while staying far faster than emulation.
set(ORVANE_RECOMPILED_OPTIMIZE -O1)
# A recompiled program runs at fixed addresses, like the native builds it is measured against: position-dependent
# code reaches its jump tables and constants by absolute address.
set(ORVANE_RECOMPILED_CODE_OPTIONS -fno-pie)
set(ORVANE_RECOMPILED_LINK_OPTIONS -no-pie)
