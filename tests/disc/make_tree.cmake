# Writes the small file tree that the disc fixtures are made of: run with -DOUT=<folder>.
# Random letters do not compress (ZSO tools store such blocks plain); repeated text compresses well.
file(REMOVE_RECURSE "${OUT}")
string(RANDOM LENGTH 300000 RANDOM_SEED 20261215 noise)
file(WRITE "${OUT}/DATA/NOISE.BIN" "${noise}")
string(REPEAT "The quick brown fox jumps over the lazy dog.\n" 6000 text)
file(WRITE "${OUT}/DATA/DEEP/TEXT.TXT" "${text}")
file(WRITE "${OUT}/SYSTEM.CNF" "BOOT2 = cdrom0:\\SLUS_000.00;1\r\nVER = 1.00\r\n")
file(WRITE "${OUT}/EMPTY.DAT" "")
