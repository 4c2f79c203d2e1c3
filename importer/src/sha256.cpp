// SHA-256 behind OpenSSL's EVP digest interface.
#include "orvane/importer/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <new>

namespace orvane::importer {

// Owns the OpenSSL context for one message. The constructor starts the digest, update feeds it
// bytes in order over as many calls as needed, and finishHex ends it, so nothing may be added
// afterwards.
struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    // When this throws, state_ is already built, so its destructor still frees the context.
    if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const std::size_t piece = std::min(length, kMaxPiece);
        EVP_DigestUpdate(state_->context, bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

std::string Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_DigestFinal_ex(state_->context, digest, &digestLength);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High half first: byte 0xA7 becomes "a7", and the 32 digest bytes become 64 characters.
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

}  // namespace orvane::importer
