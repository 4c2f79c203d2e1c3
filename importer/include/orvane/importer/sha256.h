// Streaming SHA-256 (FIPS 180-4) with a lower-case hexadecimal result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::importer {

// One running digest: construct, feed any number of update calls, then finishHex once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds `length` bytes. Any length is accepted; the hash library is fed pieces of at most 2^30 bytes.
    void update(const void* data, std::size_t length);

    // Finishes the digest: 64 characters from "0123456789abcdef", first digest byte first, high nibble first.
    std::string finishHex();

    // The largest piece handed to the hash library in one call.
    static constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvane::importer
