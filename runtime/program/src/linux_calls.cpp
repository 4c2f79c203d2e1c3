// Carries out the guest's Linux o32 system calls on the host, as qemu-mipsel's user mode does: descriptors are the
// host's own, paths are the host's (so file access is that of the user running the program), and numbers, flags
// and records are translated between the o32 and the host's layout. A call that is not in the table stops the
// program with a fault naming the call and its address.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/times.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "guest_faults.h"
#include "linux_o32.h"
#include "ps2_runtime.h"

namespace {

using ps2_diff::GuestFault;
using ps2_diff::hex;

// MIPS register numbers. v0 brings in the call number and takes back the value; a3 brings in the
// fourth argument and takes back the failure flag, so answering a call overwrites both.
constexpr uint32_t kV0 = 2, kA0 = 4, kA3 = 7, kSp = 29;
// Counted without the terminator: Call::path accepts up to this many characters and throws on one
// more.
constexpr size_t kPathMax = 4096;
// Guest buffers pass through a host buffer of this size; a longer read or write moves this much, as Linux may.
constexpr size_t kChunk = 1u << 20;

// A call's answer: a value, or a host error number.
struct Result {
    // Meaningful only while error is 0; answer() ignores it otherwise.
    int64_t value = 0;
    int error = 0;
};

// Picks up errno for a negative value, so nothing that can change errno may come between the host
// call and this.
Result fromHost(int64_t value) { return value < 0 ? Result{0, errno} : Result{value, 0}; }

// The list macro expands to one case per listed error: the host's constant is the label and the
// o32 number is the return value. The host's numbers are kept inside Result and are translated
// only here, when the answer is written.
uint32_t o32Errno(int hostErrno) {
    switch (hostErrno) {
#define O32_ERRNO(name, number) \
    case name:                  \
        return number;
        LINUX_O32_ERRNOS(O32_ERRNO)
#undef O32_ERRNO
        default:
            return static_cast<uint32_t>(hostErrno);  // 1 to 34 are the same everywhere
    }
}

// The arguments of one call and the guest memory they point into.
class Call {
public:
    // Keeps both pointers without owning them; the object lives for one system call.
    Call(uint8_t* rdram, R5900Context* ctx) : rdram_(rdram), ctx_(ctx) {}

    uint32_t number() const { return word(kV0); }
    // Arguments 0 to 3 in a0..a3, the later ones on the stack above the four words the caller reserves.
    uint32_t arg(int index) const {
        // Index 4 is the first on the stack: it is read at sp + 16, just past the four reserved
        // words.
        return index < 4 ? word(kA0 + static_cast<uint32_t>(index))
                         : ps2_test::readGuest<uint32_t>(rdram_, word(kSp) + 4u * static_cast<uint32_t>(index));
    }
    // The same 32 bits read as signed, so a guest's 0xFFFFFFFF arrives as -1 in descriptors,
    // offsets and timeouts.
    int32_t signedArg(int index) const { return static_cast<int32_t>(arg(index)); }
    uint32_t pc() const { return ctx_->pc; }

    // Reads the guest's string byte by byte up to its zero byte. With 4096 characters collected
    // the loop still runs once more to look for the terminator; a 4097th character ends it and
    // throws.
    std::string path(int index) const {
        std::string text;
        for (uint32_t address = arg(index); text.size() <= kPathMax; ++address) {
            const char c = static_cast<char>(ps2_test::readGuest<uint8_t>(rdram_, address));
            if (c == '\0') {
                return text;
            }
            text.push_back(c);
        }
        // handleSyscall catches this and answers ENAMETOOLONG. Handlers read their paths before
        // they make the host call, so nothing has been done on the host by then.
        throw TooLong{};
    }
    // Going byte by byte needs no alignment of the guest address, and the 32-bit sum wraps around
    // at the top of the address space.
    void copyIn(uint32_t address, void* to, size_t length) const {
        auto* bytes = static_cast<uint8_t*>(to);
        for (size_t i = 0; i < length; ++i) {
            bytes[i] = ps2_test::readGuest<uint8_t>(rdram_, address + static_cast<uint32_t>(i));
        }
    }
    void copyOut(uint32_t address, const void* from, size_t length) const {
        const auto* bytes = static_cast<const uint8_t*>(from);
        for (size_t i = 0; i < length; ++i) {
            ps2_test::writeGuest<uint8_t>(rdram_, address + static_cast<uint32_t>(i), bytes[i]);
        }
    }
    // Copies the object's bytes as they lie in host memory, so a Record must already have the
    // guest's field sizes, padding and byte order. Pass one of the o32 records or a fixed-width
    // integer, not a host struct.
    template <typename Record>
    void store(uint32_t address, const Record& record) const {
        copyOut(address, &record, sizeof record);
    }

    // o32 returns a 32-bit value sign-extended into v0, and a3 = 1 with a positive error number on failure.
    void answer(const Result& result) const {
        // Cuts the value to 32 bits before widening it again: 0x80000000 ends up in the register
        // as 0xFFFFFFFF80000000. On failure v0 gets the o32 error number and the value is dropped.
        const int32_t value = result.error != 0 ? static_cast<int32_t>(o32Errno(result.error))
                                                : static_cast<int32_t>(result.value);
        ctx_->gpr[kV0][0] = static_cast<uint64_t>(static_cast<int64_t>(value));
        // Has to be written on success too: a3 still holds the fourth argument, and a nonzero
        // leftover there would read as a failure.
        ctx_->gpr[kA3][0] = result.error != 0 ? 1u : 0u;
    }

    // Leaves by exception, so no answer is written to the registers and callers need no return
    // value after it.
    [[noreturn]] void unsupported(const std::string& what) const {
        throw GuestFault(what + " is not supported (at " + hex(pc()) + ")");
    }

    // Carries no data: the catch in handleSyscall needs only the type.
    struct TooLong {};

private:
    // Takes the low 32 bits of the register, which drops the sign extension.
    uint32_t word(uint32_t reg) const { return static_cast<uint32_t>(ctx_->gpr[reg][0]); }

    uint8_t* rdram_;
    R5900Context* ctx_;
};

// A guest asking for 3 MiB gets at most 1 MiB and sees the short count as its answer, so it can
// call again for the rest. Guest memory is touched only for the bytes that really arrived: end of
// file (0) and errors leave the buffer as it was.
Result readCall(const Call& call) {
    const int fd = call.signedArg(0);
    std::vector<uint8_t> buffer(std::min<size_t>(call.arg(2), kChunk));
    ssize_t got;
    // A signal that interrupts the host process is not the guest's concern, so the read is started
    // again instead of answering EINTR.
    do {
        got = ::read(fd, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        call.copyOut(call.arg(1), buffer.data(), static_cast<size_t>(got));
    }
    return fromHost(got);
}

// Copies at most kChunk bytes out of guest memory and answers the host's count, which may be below
// what the guest asked for; the guest has to write the remainder itself.
Result writeCall(const Call& call) {
    const int fd = call.signedArg(0);
    std::vector<uint8_t> buffer(std::min<size_t>(call.arg(2), kChunk));
    call.copyIn(call.arg(1), buffer.data(), buffer.size());
    ssize_t put;
    do {
        put = ::write(fd, buffer.data(), buffer.size());
    } while (put < 0 && errno == EINTR);
    return fromHost(put);
}

// One flag in both numberings. The same table serves both directions: hostFlags reads it from o32
// to host and o32Flags from host to o32.
struct FlagPair {
    uint32_t o32;
    // Zero for a flag that is accepted but needs nothing on the host, such as O_LARGEFILE.
    int host;
};

// O_SYNC contains the O_DSYNC bit on Linux, which is why the conversions ask for all bits of a
// pair: O_DSYNC alone must not turn into O_SYNC, while O_SYNC matches both entries and gives the
// same result.
constexpr FlagPair kOpenFlags[] = {
    {LINUX_O32_O_APPEND, O_APPEND},       {LINUX_O32_O_DSYNC, O_DSYNC},     {LINUX_O32_O_NONBLOCK, O_NONBLOCK},
    {LINUX_O32_O_CREAT, O_CREAT},         {LINUX_O32_O_TRUNC, O_TRUNC},     {LINUX_O32_O_EXCL, O_EXCL},
    {LINUX_O32_O_NOCTTY, O_NOCTTY},       {LINUX_O32_O_SYNC, O_SYNC},       {LINUX_O32_O_DIRECTORY, O_DIRECTORY},
    {LINUX_O32_O_NOFOLLOW, O_NOFOLLOW},   {LINUX_O32_O_CLOEXEC, O_CLOEXEC}, {LINUX_O32_O_LARGEFILE, 0},
};

// Flags a table does not know would change what the call does if dropped, so they stop the program. The bits of
// `passed` go through as they are.
template <size_t N>
int hostFlags(const Call& call, const FlagPair (&table)[N], uint32_t flags, uint32_t passed, const char* what) {
    // The passed bits count as known from the start, so they need no table entry.
    int host = static_cast<int>(flags & passed);
    uint32_t known = passed;
    for (const FlagPair& pair : table) {
        // A pair of several bits matches only when each of them is set. If just some are, they
        // stay out of `known` unless another entry covers them, and the check below stops the
        // program.
        if ((flags & pair.o32) == pair.o32) {
            host |= pair.host;
            known |= pair.o32;
        }
    }
    // An entry whose host side is 0 still marks its bits as known, so O_LARGEFILE gets past this
    // check although it adds nothing to the host's flags.
    if ((flags & ~known) != 0) {
        call.unsupported(std::string(what) + " " + hex(flags & ~known));
    }
    return host;
}

// The way back is lenient where hostFlags is strict: host bits without a table entry are left out
// of the result instead of stopping the program.
template <size_t N>
uint32_t o32Flags(const FlagPair (&table)[N], int host, int passed) {
    uint32_t flags = static_cast<uint32_t>(host & passed);
    for (const FlagPair& pair : table) {
        // Without the test for 0, an entry with no host flag would match each time, since (host &
        // 0) == 0, and O_LARGEFILE would be reported for every descriptor.
        if (pair.host != 0 && (host & pair.host) == pair.host) {
            flags |= pair.o32;
        }
    }
    return flags;
}

// The access mode is a small number rather than a set of flags (read-only is 0), so it is passed
// through as it is instead of being matched in the table.
int hostOpenFlags(const Call& call, uint32_t flags) {
    return hostFlags(call, kOpenFlags, flags, LINUX_O32_O_ACCMODE, "open flag");
}

uint32_t o32OpenFlags(int host) { return o32Flags(kOpenFlags, host, O_ACCMODE); }

// Only the "current directory" marker needs translating; other values are the host's own
// descriptors.
int hostFolder(int32_t folder) { return folder == LINUX_O32_AT_FDCWD ? AT_FDCWD : folder; }

// Serves open and openat, whose arguments differ only by the leading folder: flags and mode are
// the two arguments after the path, so open passes index 0 and openat index 1. The mode is read
// even when no file is created; the host ignores it then.
Result openAt(const Call& call, int folder, int pathIndex) {
    const std::string path = call.path(pathIndex);
    const int flags = hostOpenFlags(call, call.arg(pathIndex + 1));
    return fromHost(::openat(folder, path.c_str(), flags, static_cast<mode_t>(call.arg(pathIndex + 2))));
}

// The kernel's encoding of a device number in 32 bits.
uint32_t o32Device(dev_t device) {
    // The low 8 bits of the minor stay at the bottom, the major starts at bit 8 and the rest of
    // the minor at bit 20. Major 8, minor 1 gives 0x801; major 8, minor 0x123 gives 0x23 | 0x800 |
    // 0x100000 = 0x100823.
    const uint32_t high = major(device), low = minor(device);
    return (low & 0xFFu) | (high << 8) | ((low & ~0xFFu) << 12);
}

linux_o32_stat64 o32Stat64(const struct stat& info) {
    // Zeroed first, so that padding fields do not carry host stack contents into guest memory.
    linux_o32_stat64 out{};
    out.st_dev = o32Device(info.st_dev);
    out.st_ino = info.st_ino;
    out.st_mode = info.st_mode;
    out.st_nlink = static_cast<uint32_t>(info.st_nlink);
    out.st_uid = info.st_uid;
    out.st_gid = info.st_gid;
    out.st_rdev = o32Device(info.st_rdev);
    out.st_size = info.st_size;
    out.st_atime_sec = static_cast<int32_t>(info.st_atim.tv_sec);
    out.st_atime_nsec = static_cast<uint32_t>(info.st_atim.tv_nsec);
    out.st_mtime_sec = static_cast<int32_t>(info.st_mtim.tv_sec);
    out.st_mtime_nsec = static_cast<uint32_t>(info.st_mtim.tv_nsec);
    out.st_ctime_sec = static_cast<int32_t>(info.st_ctim.tv_sec);
    out.st_ctime_nsec = static_cast<uint32_t>(info.st_ctim.tv_nsec);
    out.st_blksize = static_cast<uint32_t>(info.st_blksize);
    out.st_blocks = info.st_blocks;
    return out;
}

// The older record holds 32-bit sizes and inode numbers: larger ones fail, as they do on the kernel.
Result storeStat(const Call& call, uint32_t address, const struct stat& info) {
    // A file of 3 GiB (3221225472 bytes) is above 2147483647 and answers EOVERFLOW. The check
    // comes before the store, so the guest's record is untouched then.
    if (info.st_size > INT32_MAX || info.st_ino > UINT32_MAX) {
        return {0, EOVERFLOW};
    }
    // Built from the wide record, so device numbers and times are converted in one place for both
    // layouts.
    const linux_o32_stat64 wide = o32Stat64(info);
    linux_o32_stat out{};
    out.st_dev = wide.st_dev;
    out.st_ino = static_cast<uint32_t>(wide.st_ino);
    out.st_mode = wide.st_mode;
    out.st_nlink = wide.st_nlink;
    out.st_uid = wide.st_uid;
    out.st_gid = wide.st_gid;
    out.st_rdev = wide.st_rdev;
    out.st_size = static_cast<int32_t>(wide.st_size);
    out.st_atime_sec = wide.st_atime_sec;
    out.st_atime_nsec = static_cast<int32_t>(wide.st_atime_nsec);
    out.st_mtime_sec = wide.st_mtime_sec;
    out.st_mtime_nsec = static_cast<int32_t>(wide.st_mtime_nsec);
    out.st_ctime_sec = wide.st_ctime_sec;
    out.st_ctime_nsec = static_cast<int32_t>(wide.st_ctime_nsec);
    out.st_blksize = static_cast<int32_t>(wide.st_blksize);
    out.st_blocks = static_cast<int32_t>(wide.st_blocks);
    call.store(address, out);
    return {};
}

// Shared by the whole stat family: statOf fills the host's record from a path or a descriptor and
// returns the host call's result, and `wide` picks the guest's layout. The record's address is
// argument 1 in all of these calls.
template <typename Stat>
Result statCall(const Call& call, Stat&& statOf, bool wide) {
    struct stat info {};
    if (statOf(info) < 0) {
        return {0, errno};
    }
    if (!wide) {
        return storeStat(call, call.arg(1), info);
    }
    call.store(call.arg(1), o32Stat64(info));
    return {};
}

// The terminal flags whose bits differ between o32 and the host, and the control characters by index.
constexpr FlagPair kLocalModes[] = {
    {0000001, ISIG},   {0000002, ICANON},  {0000010, ECHO},    {0000020, ECHOE},   {0000040, ECHOK},
    {0000100, ECHONL}, {0000200, NOFLSH},  {0000400, IEXTEN},  {0001000, ECHOCTL}, {0002000, ECHOPRT},
    {0004000, ECHOKE}, {0100000, TOSTOP},
};
// Each pair is the o32 index, then the host's index. The o32 slots 7 and 11 have no entry and stay
// zero in the record.
constexpr std::pair<int, int> kControlCharacters[] = {
    {0, VINTR}, {1, VQUIT}, {2, VERASE}, {3, VKILL}, {4, VMIN}, {5, VTIME}, {6, VEOL2}, {8, VSTART},
    {9, VSTOP}, {10, VSUSP}, {12, VREPRINT}, {13, VDISCARD}, {14, VWERASE}, {15, VLNEXT}, {16, VEOF}, {17, VEOL},
};

// A descriptor that is not a terminal fails in tcgetattr, and that error goes back to the guest;
// this is what a C library's isatty depends on.
Result terminalSettings(const Call& call) {
    termios host{};
    if (::tcgetattr(call.signedArg(0), &host) < 0) {
        return {0, errno};
    }
    linux_o32_termios out{};
    out.c_iflag = host.c_iflag;
    out.c_oflag = host.c_oflag;
    out.c_cflag = host.c_cflag;
    for (const FlagPair& pair : kLocalModes) {
        // Local modes are rebuilt bit by bit from the table, so a host mode that is not listed
        // does not show up in the guest's record.
        if ((host.c_lflag & static_cast<tcflag_t>(pair.host)) != 0) {
            out.c_lflag |= pair.o32;
        }
    }
    out.c_line = host.c_line;
    for (const auto& [o32, index] : kControlCharacters) {
        out.c_cc[o32] = host.c_cc[index];
    }
    call.store(call.arg(2), out);
    return {};
}

Result ioctlCall(const Call& call) {
    // Reading the terminal settings is the one request carried out; any other stops the program
    // before the descriptor is used.
    if (call.arg(1) != LINUX_O32_TCGETS) {
        call.unsupported("ioctl request " + hex(call.arg(1)));
    }
    return terminalSettings(call);
}

Result fcntlCall(const Call& call) {
    const int fd = call.signedArg(0);
    switch (call.arg(1)) {
        case LINUX_O32_F_DUPFD:
            return fromHost(::fcntl(fd, F_DUPFD, call.signedArg(2)));
        case LINUX_O32_F_DUPFD_CLOEXEC:
            return fromHost(::fcntl(fd, F_DUPFD_CLOEXEC, call.signedArg(2)));
        case LINUX_O32_F_GETFD:
            return fromHost(::fcntl(fd, F_GETFD));
        case LINUX_O32_F_SETFD:
            // Reduced to the one defined descriptor flag; other bits in the argument are ignored.
            return fromHost(::fcntl(fd, F_SETFD, (call.arg(2) & LINUX_O32_FD_CLOEXEC) != 0 ? FD_CLOEXEC : 0));
        case LINUX_O32_F_GETFL: {
            const int flags = ::fcntl(fd, F_GETFL);
            // Checked by hand instead of through fromHost, because a successful value is a set of
            // host flags that must be translated first.
            return flags < 0 ? Result{0, errno} : Result{o32OpenFlags(flags), 0};
        }
        case LINUX_O32_F_SETFL:
            // Takes the same route as open, so an unknown flag stops the program. Linux itself
            // ignores the access mode and the creation flags here.
            return fromHost(::fcntl(fd, F_SETFL, hostOpenFlags(call, call.arg(2))));
        default:
            call.unsupported("fcntl command " + std::to_string(call.arg(1)));
    }
}

Result lseekCall(const Call& call) {
    const off_t at = ::lseek(call.signedArg(0), call.signedArg(1), call.signedArg(2));
    // An offset the 32-bit answer cannot hold is an error, although the host has already moved the
    // position by then. A guest that works with larger files uses _llseek.
    if (at > INT32_MAX) {
        return {0, EOVERFLOW};
    }
    return fromHost(at);
}

// _llseek(fd, offset high, offset low, result pointer, whence).
Result llseekCall(const Call& call) {
    // The high word is widened before the shift, as shifting 32 bits by 32 is undefined. High 1,
    // low 0 gives 4294967296; both words 0xFFFFFFFF give -1, a step backwards.
    const int64_t offset = static_cast<int64_t>((uint64_t{call.arg(1)} << 32) | call.arg(2));
    const off_t at = ::lseek(call.signedArg(0), offset, call.signedArg(4));
    if (at < 0) {
        return {0, errno};
    }
    // The 64-bit position goes to guest memory, since v0 holds only 32 bits; v0 itself gets 0.
    call.store(call.arg(3), static_cast<int64_t>(at));
    return {};
}

Result clockCall(const Call& call) {
    timespec now{};
    if (::clock_gettime(static_cast<clockid_t>(call.signedArg(0)), &now) < 0) {
        return {0, errno};
    }
    call.store(call.arg(1), linux_o32_timespec{static_cast<int32_t>(now.tv_sec), static_cast<int32_t>(now.tv_nsec)});
    return {};
}

Result timeOfDayCall(const Call& call) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // Either pointer may be null, and then that half is skipped.
    if (call.arg(0) != 0) {
        call.store(call.arg(0), linux_o32_timeval{static_cast<int32_t>(now.tv_sec), static_cast<int32_t>(now.tv_usec)});
    }
    if (call.arg(1) != 0) {
        call.store(call.arg(1), uint64_t{0});  // struct timezone: minutes west, DST kind
    }
    return {};
}

Result timeCall(const Call& call) {
    const auto now = static_cast<int32_t>(std::time(nullptr));
    if (call.arg(0) != 0) {
        // The time is returned in v0 as well, so a null pointer is allowed.
        call.store(call.arg(0), now);
    }
    return {now, 0};
}

Result timesCall(const Call& call) {
    tms spent{};
    const clock_t ticks = ::times(&spent);
    if (call.arg(0) != 0) {
        call.store(call.arg(0), linux_o32_tms{static_cast<int32_t>(spent.tms_utime), static_cast<int32_t>(spent.tms_stime),
                                              static_cast<int32_t>(spent.tms_cutime),
                                              static_cast<int32_t>(spent.tms_cstime)});
    }
    // Built directly instead of through fromHost, because a large tick count turns negative in 32
    // bits without being an error: 3000000000 ticks come back as -1294967296 with a3 = 0.
    return {static_cast<int32_t>(ticks), 0};
}

// A program may signal itself (abort does): the runtime's own process gets the signal, so the run ends as qemu's
// does. The signals whose numbers o32 and the host share are the ones a program sends itself.
Result killCall(const Call& call) {
    constexpr int kSameSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGKILL, SIGSEGV,
                                    SIGPIPE, SIGALRM, SIGTERM};
    const int32_t pid = call.signedArg(0);
    const int32_t number = call.signedArg(1);
    // Pid 0 is taken as the program itself; it is not widened to the host's process group, which
    // could hold unrelated processes.
    if (pid != ::getpid() && pid != 0) {
        call.unsupported("kill of another process");
    }
    // Signal 0 only asks whether the process exists, and it does.
    if (number == 0) {
        return {};
    }
    if (std::find(std::begin(kSameSignals), std::end(kSameSignals), number) == std::end(kSameSignals)) {
        call.unsupported("signal " + std::to_string(number));
    }
    // A signal's default action ends the process without flushing stdio, so buffered output is
    // written out first. The default action is then restored, so that a handler installed in the
    // host process does not catch the signal.
    std::fflush(nullptr);
    ::signal(number, SIG_DFL);
    return fromHost(::kill(::getpid(), number));
}

// The records are laid out the same for o32 and the host (64-bit inode and offset, length, type, name), so they
// pass through as they are.
Result directoryEntriesCall(const Call& call) {
    // Bounded like a read: a smaller buffer just means fewer entries per call, and the guest calls
    // again until it gets 0, the end of the folder.
    std::vector<uint8_t> buffer(std::min<size_t>(call.arg(2), kChunk));
    const ssize_t got = ::getdents64(call.signedArg(0), buffer.data(), buffer.size());
    if (got > 0) {
        call.copyOut(call.arg(1), buffer.data(), static_cast<size_t>(got));
    }
    return fromHost(got);
}

// utime(path, times or null for now).
Result utimeCall(const Call& call) {
    const std::string path = call.path(0);
    if (call.arg(1) == 0) {
        return fromHost(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0));
    }
    linux_o32_utimbuf times{};
    call.copyIn(call.arg(1), &times, sizeof times);
    // utimensat expects the access time first and the modification time second; the o32 record has
    // whole seconds only, so the nanoseconds are 0.
    const timespec both[2] = {{times.actime, 0}, {times.modtime, 0}};
    return fromHost(::utimensat(AT_FDCWD, path.c_str(), both, 0));
}

// nanosleep(wanted, left): the time left is written when a signal cuts the sleep short.
Result sleepCall(const Call& call) {
    linux_o32_timespec wanted{};
    call.copyIn(call.arg(0), &wanted, sizeof wanted);
    const timespec request{wanted.tv_sec, wanted.tv_nsec};
    timespec left{};
    const int result = ::nanosleep(&request, &left);
    // The second pointer is optional; with null the remaining time is dropped and only the error
    // is answered.
    if (result < 0 && call.arg(1) != 0) {
        call.store(call.arg(1), linux_o32_timespec{static_cast<int32_t>(left.tv_sec), static_cast<int32_t>(left.tv_nsec)});
    }
    return fromHost(result);
}

Result getcwdCall(const Call& call) {
    std::vector<char> buffer(std::min<size_t>(call.arg(1), kPathMax + 1));
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return {0, errno};
    }
    const size_t length = std::strlen(buffer.data()) + 1;
    call.copyOut(call.arg(0), buffer.data(), length);
    // Like the kernel's call, this answers the length with its terminator and not a pointer:
    // "/tmp" gives 5.
    return {static_cast<int64_t>(length), 0};
}

// No signal reaches the program, so none of its alarms can ring: cancelling is all there is to do.
Result alarmCall(const Call& call) {
    // Zero seconds answers 0, which tells the guest that no earlier alarm was pending.
    if (call.arg(0) != 0) {
        call.unsupported("an alarm signal");
    }
    return {};
}

// pipe2(two descriptors, flags).
Result pipeCall(const Call& call) {
    int ends[2];
    // pipe2 takes its flags in the same numbering as open, so the open table translates them too.
    if (::pipe2(ends, hostOpenFlags(call, call.arg(1))) < 0) {
        return {0, errno};
    }
    // The read end comes first, then the write end, as two adjacent 32-bit words.
    call.store(call.arg(0), std::array<int32_t, 2>{ends[0], ends[1]});
    return {};
}

// Used in both directions: for the events a guest asks for and for those the host reports.
constexpr FlagPair kPollEvents[] = {
    {LINUX_O32_POLLIN, POLLIN},   {LINUX_O32_POLLPRI, POLLPRI}, {LINUX_O32_POLLOUT, POLLOUT},
    {LINUX_O32_POLLERR, POLLERR}, {LINUX_O32_POLLHUP, POLLHUP}, {LINUX_O32_POLLNVAL, POLLNVAL},
};
// Linux refuses more records than a process may have descriptors; this is the usual limit.
constexpr uint32_t kMostPollRecords = 1024;

// poll(records, count, timeout in milliseconds).
Result pollCall(const Call& call) {
    const uint32_t count = call.arg(1);
    // Checked before the vector is sized, so a wild count from the guest cannot cause a huge
    // allocation.
    if (count > kMostPollRecords) {
        return {0, EINVAL};
    }
    constexpr uint32_t kRecordSize = sizeof(linux_o32_pollfd);
    std::vector<pollfd> host(count);
    for (uint32_t i = 0; i < count; ++i) {
        linux_o32_pollfd record{};
        call.copyIn(call.arg(0) + i * kRecordSize, &record, sizeof record);
        host[i].fd = record.fd;
        // Going through uint16_t keeps a record with its top bit set from being sign-extended,
        // which would fill the upper 16 bits and report flags the guest never passed. No bits are
        // passed through, so an event outside the table stops the program before the host polls.
        host[i].events = static_cast<short>(
            hostFlags(call, kPollEvents, static_cast<uint16_t>(record.events), 0, "poll event"));
    }
    // A negative timeout waits without limit. An interruption by a signal is answered as an error
    // and not retried, unlike in readCall.
    const int ready = ::poll(host.data(), host.size(), call.signedArg(2));
    if (ready < 0) {
        return {0, errno};
    }
    // Writes revents for each record, including those with nothing to report, so that no result of
    // an earlier poll stays behind. The guest's descriptor and events fields are left alone.
    for (uint32_t i = 0; i < count; ++i) {
        const auto revents = static_cast<int16_t>(o32Flags(kPollEvents, host[i].revents, 0));
        call.store(call.arg(0) + i * kRecordSize + uint32_t{offsetof(linux_o32_pollfd, revents)}, revents);
    }
    return {ready, 0};
}

using Handler = Result (*)(const Call&);

// One table row. The handler is a plain function pointer, so the lambdas in the table cannot
// capture anything; all they need comes in through the Call.
struct LinuxCall {
    uint32_t number;
    const char* name;
    Handler handler;
};

// By number, for the lookup. exit, exit_group and brk touch the runtime itself and are handled before the table.
constexpr LinuxCall kCalls[] = {
    {LINUX_O32_READ, "read", readCall},
    {LINUX_O32_WRITE, "write", writeCall},
    {LINUX_O32_OPEN, "open", [](const Call& call) { return openAt(call, AT_FDCWD, 0); }},
    {LINUX_O32_CLOSE, "close", [](const Call& call) { return fromHost(::close(call.signedArg(0))); }},
    {LINUX_O32_LINK, "link",
     [](const Call& call) { return fromHost(::link(call.path(0).c_str(), call.path(1).c_str())); }},
    {LINUX_O32_UNLINK, "unlink", [](const Call& call) { return fromHost(::unlink(call.path(0).c_str())); }},
    {LINUX_O32_TIME, "time", timeCall},
    {LINUX_O32_CHMOD, "chmod",
     [](const Call& call) { return fromHost(::chmod(call.path(0).c_str(), static_cast<mode_t>(call.arg(1)))); }},
    {LINUX_O32_LSEEK, "lseek", lseekCall},
    {LINUX_O32_GETPID, "getpid", [](const Call&) { return Result{::getpid(), 0}; }},
    {LINUX_O32_GETUID, "getuid", [](const Call&) { return Result{::getuid(), 0}; }},
    {LINUX_O32_ALARM, "alarm", alarmCall},
    {LINUX_O32_UTIME, "utime", utimeCall},
    {LINUX_O32_ACCESS, "access",
     [](const Call& call) { return fromHost(::access(call.path(0).c_str(), call.signedArg(1))); }},
    {LINUX_O32_KILL, "kill", killCall},
    {LINUX_O32_RENAME, "rename",
     [](const Call& call) { return fromHost(::rename(call.path(0).c_str(), call.path(1).c_str())); }},
    {LINUX_O32_MKDIR, "mkdir",
     [](const Call& call) { return fromHost(::mkdir(call.path(0).c_str(), static_cast<mode_t>(call.arg(1)))); }},
    {LINUX_O32_RMDIR, "rmdir", [](const Call& call) { return fromHost(::rmdir(call.path(0).c_str())); }},
    {LINUX_O32_TIMES, "times", timesCall},
    {LINUX_O32_GETGID, "getgid", [](const Call&) { return Result{::getgid(), 0}; }},
    {LINUX_O32_GETEUID, "geteuid", [](const Call&) { return Result{::geteuid(), 0}; }},
    {LINUX_O32_GETEGID, "getegid", [](const Call&) { return Result{::getegid(), 0}; }},
    {LINUX_O32_IOCTL, "ioctl", ioctlCall},
    {LINUX_O32_FCNTL, "fcntl", fcntlCall},
    {LINUX_O32_GETTIMEOFDAY, "gettimeofday", timeOfDayCall},
    {LINUX_O32_FTRUNCATE, "ftruncate",
     [](const Call& call) { return fromHost(::ftruncate(call.signedArg(0), call.signedArg(1))); }},
    {LINUX_O32_FCHMOD, "fchmod",
     [](const Call& call) { return fromHost(::fchmod(call.signedArg(0), static_cast<mode_t>(call.arg(1)))); }},
    {LINUX_O32_FCHOWN, "fchown",
     [](const Call& call) {
         // An id of -1 arrives as 0xFFFFFFFF and keeps its meaning of "leave unchanged".
         return fromHost(::fchown(call.signedArg(0), static_cast<uid_t>(call.arg(1)), static_cast<gid_t>(call.arg(2))));
     }},
    {LINUX_O32_FSTAT, "fstat",
     [](const Call& call) {
         // The one user of the older, narrow record; capturing by reference is fine because
         // statCall runs the lambda before it returns.
         return statCall(call, [&](struct stat& info) { return ::fstat(call.signedArg(0), &info); }, false);
     }},
    {LINUX_O32_LLSEEK, "_llseek", llseekCall},
    {LINUX_O32_NANOSLEEP, "nanosleep", sleepCall},
    {LINUX_O32_POLL, "poll", pollCall},
    {LINUX_O32_CHOWN, "chown",
     [](const Call& call) {
         return fromHost(::chown(call.path(0).c_str(), static_cast<uid_t>(call.arg(1)), static_cast<gid_t>(call.arg(2))));
     }},
    {LINUX_O32_GETCWD, "getcwd", getcwdCall},
    {LINUX_O32_STAT64, "stat64",
     [](const Call& call) {
         // Held in a local because the lambda uses it by reference, and read before the host is
         // asked, so an overlong path ends the call here.
         const std::string path = call.path(0);
         return statCall(call, [&](struct stat& info) { return ::stat(path.c_str(), &info); }, true);
     }},
    {LINUX_O32_LSTAT64, "lstat64",
     [](const Call& call) {
         // Differs from stat64 only in describing a symbolic link itself instead of its target.
         const std::string path = call.path(0);
         return statCall(call, [&](struct stat& info) { return ::lstat(path.c_str(), &info); }, true);
     }},
    {LINUX_O32_FSTAT64, "fstat64",
     [](const Call& call) {
         return statCall(call, [&](struct stat& info) { return ::fstat(call.signedArg(0), &info); }, true);
     }},
    {LINUX_O32_GETDENTS64, "getdents64", directoryEntriesCall},
    {LINUX_O32_CLOCK_GETTIME, "clock_gettime", clockCall},
    {LINUX_O32_OPENAT, "openat",
     [](const Call& call) { return openAt(call, hostFolder(call.signedArg(0)), 1); }},
    {LINUX_O32_PIPE2, "pipe2", pipeCall},
};

// handleSyscall searches the table by halving, which finds entries only in ascending order. A row
// put in the wrong place therefore fails to compile instead of making calls look unsupported at
// run time.
static_assert(std::is_sorted(std::begin(kCalls), std::end(kCalls),
                             [](const LinuxCall& a, const LinuxCall& b) { return a.number < b.number; }));

}  // namespace

// Takes the call number from v0, runs the matching handler and writes its Result to v0 and a3. An
// unsupported call and a program exit leave by exception instead, without touching the registers.
void PS2Runtime::handleSyscall(uint8_t* rdram, R5900Context* ctx, uint32_t) {
    const Call call(rdram, ctx);
    switch (call.number()) {
        case LINUX_O32_EXIT:
        case LINUX_O32_EXIT_GROUP:
            // Only the low 8 bits of the status survive, as on Linux: exit(-1) ends with 255.
            throw ps2_diff::ProgramExit{static_cast<int>(call.arg(0) & 0xFFu)};
        case LINUX_O32_BRK:
            // The break belongs to the runtime's own memory bookkeeping, which handlers cannot
            // reach through a Call; the answer is marked as a success whatever setBreak returns.
            call.answer({setBreak(call.arg(0)), 0});
            return;
        default:
            break;
    }
    const auto found = std::lower_bound(std::begin(kCalls), std::end(kCalls), call.number(),
                                        [](const LinuxCall& entry, uint32_t number) { return entry.number < number; });
    // lower_bound gives the first row whose number is not below the wanted one, so a missing call
    // lands on its next higher neighbour or on the end; both cases have to be ruled out.
    if (found == std::end(kCalls) || found->number != call.number()) {
        call.unsupported("system call " + std::to_string(call.number()));
    }
    try {
        // The registers are written only after the handler has returned, so it can read its
        // arguments in any order and as often as it likes.
        call.answer(found->handler(call));
    } catch (const Call::TooLong&) {
        call.answer({0, ENAMETOOLONG});
    }
}
