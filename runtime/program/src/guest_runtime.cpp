// Runs a guest program's recompiled functions from the start-up stack Linux gives a new process until it exits.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "guest_faults.h"
#include "linux_o32.h"
#include "ps2_runtime.h"

namespace ps2_diff {

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

}  // namespace ps2_diff

using ps2_diff::GuestFault;
using ps2_diff::hex;
using ps2_diff::ProgramExit;

namespace {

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

// Code at an address where no translated function has an entry: a jump into the middle of a function that the
// translation did not foresee, or a jump or call through a pointer that holds no code.
[[noreturn]] void stopWithoutEntry(uint32_t address, const std::string& where) {
    throw GuestFault("no entry at " + hex(address) + where +
                     " (a jump the translation did not foresee, or a call through a pointer that is not code)");
}

}  // namespace

// Like Linux, a request outside [heap start, stack area) leaves the break where it was.
uint32_t PS2Runtime::setBreak(uint32_t requested) {
    constexpr uint32_t kStackReserve = 1u << 20;
    if (requested >= heapStart_ && requested < stackTop_ - kStackReserve) {
        programBreak_ = requested;
    }
    return programBreak_;
}

void PS2Runtime::SignalException(R5900Context* ctx, int code) {
    constexpr int kAddressErrorOnFetch = 4;  // what the exact mode raises where a function has no entry
    constexpr int kReservedInstruction = 10;  // what an instruction the translators have no statement for raises
    if (code == kAddressErrorOnFetch) {
        stopWithoutEntry(ctx->pc, "");
    }
    if (code == kReservedInstruction) {
        throw GuestFault("an instruction the translation does not handle at " + hex(ctx->pc));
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

PS2Runtime::PS2Runtime(uint32_t memorySize) : functions_(new FunctionTable), stackTop_(memorySize - 0x10000u) {}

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

namespace {

// Builds the start-up stack downwards from the top: strings and the random bytes first, then the words.
class StackBuilder {
public:
    StackBuilder(uint8_t* rdram, uint32_t top) : rdram_(rdram), top_(top) {}

    uint32_t pushBytes(const uint8_t* bytes, size_t length) {
        top_ -= static_cast<uint32_t>(length);
        for (size_t i = 0; i < length; ++i) {
            ps2_test::writeGuest<uint8_t>(rdram_, top_ + static_cast<uint32_t>(i), bytes[i]);
        }
        return top_;
    }
    uint32_t pushString(std::string_view text) {
        pushBytes(reinterpret_cast<const uint8_t*>("\0"), 1);
        return pushBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Places the words at the new stack pointer, 16-byte aligned as the o32 ABI wants; returns it.
    uint32_t pushWords(const std::vector<uint32_t>& words) {
        const uint32_t sp = (top_ - static_cast<uint32_t>(words.size() * 4)) & ~15u;
        for (size_t i = 0; i < words.size(); ++i) {
            ps2_test::writeGuest<uint32_t>(rdram_, sp + static_cast<uint32_t>(i * 4), words[i]);
        }
        top_ = sp;
        return sp;
    }

private:
    uint8_t* rdram_;
    uint32_t top_;
};

}  // namespace

// As qemu-user lays it out: argc, argv, a null, envp, a null, then the auxiliary vector's pairs up to AT_NULL.
uint32_t PS2Runtime::pushStartupStack(uint8_t* rdram, const ProgramStart& start) const {
    StackBuilder stack(rdram, stackTop_);
    const uint32_t executable = stack.pushString(start.argumentCount > 0 ? start.arguments[0] : "");
    std::vector<uint32_t> environment;
    for (const char* const* entry = start.environment; entry != nullptr && *entry != nullptr; ++entry) {
        environment.push_back(stack.pushString(*entry));
    }
    std::vector<uint32_t> arguments;
    for (int n = 0; n < start.argumentCount; ++n) {
        arguments.push_back(stack.pushString(start.arguments[n]));
    }
    uint8_t random[16];
    std::random_device source;
    for (uint8_t& byte : random) {
        byte = static_cast<uint8_t>(source());
    }
    const uint32_t randomBytes = stack.pushBytes(random, sizeof random);

    std::vector<uint32_t> words = {static_cast<uint32_t>(start.argumentCount)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.push_back(0);
    words.insert(words.end(), environment.begin(), environment.end());
    words.push_back(0);
    const std::pair<uint32_t, uint32_t> auxiliary[] = {
        {LINUX_O32_AT_PHDR, start.programHeaders},
        {LINUX_O32_AT_PHENT, start.programHeaderSize},
        {LINUX_O32_AT_PHNUM, start.programHeaderCount},
        {LINUX_O32_AT_PAGESZ, 4096},
        {LINUX_O32_AT_BASE, 0},
        {LINUX_O32_AT_FLAGS, 0},
        {LINUX_O32_AT_ENTRY, start.entry},
        {LINUX_O32_AT_UID, static_cast<uint32_t>(getuid())},
        {LINUX_O32_AT_EUID, static_cast<uint32_t>(geteuid())},
        {LINUX_O32_AT_GID, static_cast<uint32_t>(getgid())},
        {LINUX_O32_AT_EGID, static_cast<uint32_t>(getegid())},
        {LINUX_O32_AT_HWCAP, 0},
        {LINUX_O32_AT_CLKTCK, static_cast<uint32_t>(sysconf(_SC_CLK_TCK))},
        {LINUX_O32_AT_RANDOM, randomBytes},
        {LINUX_O32_AT_SECURE, 0},
        {LINUX_O32_AT_EXECFN, executable},
        {LINUX_O32_AT_NULL, 0},
    };
    for (const auto& [key, value] : auxiliary) {
        words.insert(words.end(), {key, value});
    }
    return stack.pushWords(words);
}

int PS2Runtime::run(uint8_t* rdram, R5900Context* ctx, const ProgramStart& start) {
    buildIndex();
    ctx->pc = start.entry;
    ctx->gpr[29][0] = pushStartupStack(rdram, start);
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
