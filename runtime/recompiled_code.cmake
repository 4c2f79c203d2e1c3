# The options recompiled programs are built with, by ee-run and by the differential programs alike.
# Recompiled code is large and branchy: measured against -O2 (README, "Whole programs"), -O1 runs it as fast but for
# float-heavy loops, and -O2's build costs 1.3 to 2.3 times as much CPU.
set(ORVANE_RECOMPILED_OPTIMIZE -O1)
# A recompiled program runs at fixed addresses, like the native builds it is measured against: position-dependent
# code reaches its jump tables and constants by absolute address.
set(ORVANE_RECOMPILED_CODE_OPTIONS -fno-pie)
set(ORVANE_RECOMPILED_LINK_OPTIONS -no-pie)
