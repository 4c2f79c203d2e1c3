// Sha256 against the standard test vectors, and the splitting of very large updates.
#include "orvane/importer/sha256.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

namespace {

using orvane::importer::Sha256;

std::string digestOf(const std::string& text) {
    Sha256 digest;
    digest.update(text.data(), text.size());
    return digest.finishHex();
}

TEST(ImporterSha256, MatchesStandardVectors) {
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(ImporterSha256, PiecesGiveTheSameDigestAsOneUpdate) {
    const std::string text(100000, 'a');
    Sha256 pieces;
    for (std::size_t at = 0; at < text.size(); at += 777) {
        pieces.update(text.data() + at, std::min<std::size_t>(777, text.size() - at));
    }
    EXPECT_EQ(pieces.finishHex(), digestOf(text));
}

// One update of more than 2^30 bytes must hash every byte: the reference digest is that of the same bytes.
TEST(ImporterSha256, UpdateLargerThanOnePieceHashesEverything) {
    const std::size_t length = Sha256::kMaxPiece + 4097;
    void* memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(memory);
    bytes[0] = 1;
    bytes[Sha256::kMaxPiece] = 2;
    bytes[length - 1] = 3;

    Sha256 whole;
    whole.update(bytes, length);
    EXPECT_EQ(whole.finishHex(), "dd81137d106333341cba33c55f44d4ddcb0c85666f24e216bbdf2d0f97272ef1");
    ::munmap(memory, length);
}

}  // namespace
