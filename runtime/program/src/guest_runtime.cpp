// Carries out the guest's Linux system calls and runs its recompiled functions until it exits.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ps2_runtime.h"

namespace {

// The guest program ended through exit or exit_group.
struct ProgramExit {
    int status;
};

// The guest did something this runtime cannot carry out (a trap, a TLB operation, a jump to untranslated code).
struct GuestFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum LinuxCall : uint32_t { kExit = 4001, kRead = 4003, kWrite = 4004, kBrk = 4045, kExitGroup = 4246 };
constexpr uint64_t kNoSuchCall = 89;  // ENOSYS
constexpr uint64_t kBadDescriptor = 9;  // EBADF
constexpr uint32_t kV0 = 2, kA0 = 4, kA1 = 5, kA2 = 6, kA3 = 7;

// Recompiled functions call each other as the guest's functions do, so the host's stack grows with the guest's
// recursion, by a frame of a few hundred bytes for each guest frame of a few dozen. The guest runs on a thread whose
// stack holds any recursion that the guest's own stack area allows; its pages are only taken as they are used.
constexpr size_t kHostStackBytes = size_t{1} << 30;

// Runs the body on a thread with that stack, or where it is when no such thread can be made.
template <typename Body>
void runOnLargeStack(Body& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        body();
        return;
    }
    const auto start = [](void* argument) -> void* {
        (*static_cast<Body*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kHostStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, start, &body) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
    } else {
        body();
    }
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

uint32_t argument(const R5900Context* ctx, uint32_t reg) { return static_cast<uint32_t>(ctx->gpr[reg][0]); }

// o32 returns a 32-bit value sign-extended into v0, and a3 = 1 with a positive error number on failure.
void setResult(R5900Context* ctx, int32_t value, bool failed) {
    ctx->gpr[kV0][0] = static_cast<uint64_t>(static_cast<int64_t>(value));
    ctx->gpr[kA3][0] = failed ? 1u : 0u;
}

// A byte count, or an error number negated, as the o32 result.
void setCountResult(R5900Context* ctx, int64_t count) {
    setResult(ctx, static_cast<int32_t>(count < 0 ? -count : count), count < 0);
}

int64_t writeGuestBytes(uint8_t* rdram, uint32_t descriptor, uint32_t address, uint32_t length) {
    std::FILE* stream = descriptor == 1 ? stdout : descriptor == 2 ? stderr : nullptr;
    if (stream == nullptr) {
        return -static_cast<int64_t>(kBadDescriptor);
    }
    for (uint32_t i = 0; i < length; ++i) {
        std::fputc(ps2_test::readGuest<uint8_t>(rdram, address + i), stream);
    }
    return length;
}

// Descriptor 0 is the runner's standard input. Like read(2), one call returns what is there, up to the length, so an
// interactive guest sees each line as it is typed.
int64_t readGuestBytes(uint8_t* rdram, uint32_t descriptor, uint32_t address, uint32_t length) {
    if (descriptor != 0) {
        return -static_cast<int64_t>(kBadDescriptor);
    }
    char buffer[65536];
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, buffer, std::min<size_t>(length, sizeof buffer));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return -static_cast<int64_t>(errno);
    }
    for (ssize_t i = 0; i < got; ++i) {
        ps2_test::writeGuest<uint8_t>(rdram, address + static_cast<uint32_t>(i), static_cast<uint8_t>(buffer[i]));
    }
    return got;
}

// Code at an address where no translated function has an entry: a jump into the middle of a function that the
// translation did not foresee, or a jump or call through a pointer that holds no code.
[[noreturn]] void stopWithoutEntry(uint32_t address, const std::string& where) {
    throw GuestFault("no entry at " + hex(address) + where +
                     " (a jump the translation did not foresee, or a call through a pointer that is not code)");
}

}  // namespace

void PS2Runtime::handleSyscall(uint8_t* rdram, R5900Context* ctx, uint32_t) {
    switch (argument(ctx, kV0)) {
        case kExit:
        case kExitGroup:
            throw ProgramExit{static_cast<int>(argument(ctx, kA0) & 0xFFu)};
        case kRead:
            setCountResult(ctx, readGuestBytes(rdram, argument(ctx, kA0), argument(ctx, kA1), argument(ctx, kA2)));
            return;
        case kWrite:
            setCountResult(ctx, writeGuestBytes(rdram, argument(ctx, kA0), argument(ctx, kA1), argument(ctx, kA2)));
            return;
        case kBrk:
            setResult(ctx, static_cast<int32_t>(setBreak(argument(ctx, kA0))), false);
            return;
        default:
            setResult(ctx, static_cast<int32_t>(kNoSuchCall), true);
    }
}

// Like Linux, a request outside [heap start, stack area) leaves the break where it was.
uint32_t PS2Runtime::setBreak(uint32_t requested) {
    constexpr uint32_t kStackReserve = 1u << 20;
    if (requested >= heapStart_ && requested < ps2_diff::kStackTop - kStackReserve) {
        programBreak_ = requested;
    }
    return programBreak_;
}

void PS2Runtime::SignalException(R5900Context* ctx, int code) {
    constexpr int kAddressErrorOnFetch = 4;  // what the exact mode raises where a function has no entry
    if (code == kAddressErrorOnFetch) {
        stopWithoutEntry(ctx->pc, "");
    }
    throw GuestFault("exception " + std::to_string(code) + " at " + hex(ctx->pc));
}

void PS2Runtime::handleBreak(uint8_t*, R5900Context* ctx) { throw GuestFault("break at " + hex(ctx->pc)); }

void PS2Runtime::handleTrap(uint8_t*, R5900Context* ctx) { throw GuestFault("trap at " + hex(ctx->pc)); }

void PS2Runtime::unsupported(const R5900Context* ctx, const char* what) {
    throw GuestFault(std::string(what) + " is not supported (at " + hex(ctx->pc) + ")");
}

void PS2Runtime::noEntryAt(R5900Context* ctx, uint32_t function) {
    stopWithoutEntry(ctx->pc, " in the function at " + hex(function));
}

void PS2Runtime::recordRoutineCall(const char* qualifiedName) {
    throw GuestFault(std::string("the runtime routine ") + qualifiedName + " is not provided");
}

struct PS2Runtime::FunctionTable {
    std::vector<Start> starts;
    std::vector<uint32_t> blocks;
};

PS2Runtime::PS2Runtime() : functions_(new FunctionTable) {}

PS2Runtime::~PS2Runtime() { delete functions_; }

void PS2Runtime::registerFunction(uint32_t address, GuestFunction function) {
    functions_->starts.push_back({address, function});
}

// Sorts the starts (a later registration of an address wins) and notes, per block, the last start at or before it.
void PS2Runtime::buildIndex() {
    std::vector<Start>& starts = functions_->starts;
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.address < b.address; });
    const auto later = std::unique(starts.rbegin(), starts.rend(),
                                   [](const Start& a, const Start& b) { return a.address == b.address; });
    starts.erase(starts.begin(), later.base());
    std::vector<uint32_t>& blocks = functions_->blocks;
    blocks.clear();
    if (!starts.empty()) {
        firstStart_ = starts.front().address;
        blocks.resize(((starts.back().address - firstStart_) >> kBlockShift) + 1);
        uint32_t index = 0;
        for (uint32_t block = 0; block < blocks.size(); ++block) {
            const uint32_t blockStart = firstStart_ + (block << kBlockShift);
            while (index + 1 < starts.size() && starts[index + 1].address <= blockStart) {
                ++index;
            }
            blocks[block] = index;
        }
    }
    starts_ = starts.data();
    startCount_ = static_cast<uint32_t>(starts.size());
    blocks_ = blocks.data();
    blockCount_ = static_cast<uint32_t>(blocks.size());
}

GuestFunction PS2Runtime::noCodeAt(uint32_t address) { throw GuestFault("no recompiled code at " + hex(address)); }

// Writes the argument strings just below the stack top, then the start-up words below them; returns the new sp.
uint32_t PS2Runtime::pushStartupStack(uint8_t* rdram, int argumentCount, const char* const* arguments) {
    uint32_t top = ps2_diff::kStackTop;
    std::vector<uint32_t> pointers;
    for (int n = 0; n < argumentCount; ++n) {
        const std::string_view argument = arguments[n];
        top -= static_cast<uint32_t>(argument.size() + 1);
        for (size_t i = 0; i <= argument.size(); ++i) {
            ps2_test::writeGuest<uint8_t>(rdram, top + static_cast<uint32_t>(i),
                                          i < argument.size() ? static_cast<uint8_t>(argument[i]) : 0);
        }
        pointers.push_back(top);
    }
    // argc, argv[0..n-1], null, envp null, AT_NULL with its value.
    std::vector<uint32_t> words = {static_cast<uint32_t>(argumentCount)};
    words.insert(words.end(), pointers.begin(), pointers.end());
    words.insert(words.end(), {0, 0, 0, 0});
    uint32_t sp = (top - static_cast<uint32_t>(words.size() * 4)) & ~7u;
    for (size_t i = 0; i < words.size(); ++i) {
        ps2_test::writeGuest<uint32_t>(rdram, sp + static_cast<uint32_t>(i * 4), words[i]);
    }
    return sp;
}

int PS2Runtime::run(uint8_t* rdram, R5900Context* ctx, uint32_t entry, int argumentCount,
                    const char* const* arguments) {
    buildIndex();
    ctx->pc = entry;
    ctx->gpr[29][0] = pushStartupStack(rdram, argumentCount, arguments);
    int status = 0;
    std::exception_ptr fault;
    auto guest = [&] {
        try {
            for (;;) {
                lookupFunction(ctx->pc)(rdram, ctx, this);
            }
        } catch (const ProgramExit& exit) {
            status = exit.status;
        } catch (...) {
            fault = std::current_exception();
        }
    };
    runOnLargeStack(guest);
    std::fflush(stdout);
    if (fault) {
        std::rethrow_exception(fault);
    }
    return status;
}
