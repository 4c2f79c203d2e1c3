// The importer's choice of format: by extension first, then by the file's first bytes.
#include <gtest/gtest.h>
#include <tessrin/disc/open_source.h>
#include <sys/stat.h>

#include "fixtures.h"

namespace disc_test {
namespace {

using tessrin::disc::detail::openSource;

// Runs openSource over files whose names and contents agree, disagree or are broken, and checks
// which of them open. Content says what is written, Case pairs it with a file name and the
// expected outcome, and the first test builds each file in a fresh scratch folder before opening
// it. A source that opens must return the original image whatever container held it. The second
// test covers the opposite priority: under a plain-image extension, even a foreign signature is
// served as ordinary sector data.
enum class Content { Iso, Zso, Raw, RawMode2, Cue, Chd, ZsoBadHeader, Cso, Dax, Fifo, Short, Missing };

struct Case {
    const char* name;
    Content content;
    bool opens;
};

// Every source that opens must serve the xorriso image.
TEST(DiscOpenSource, ChoosesByExtensionThenByFirstBytes) {
    // Names recur with different contents, so a row is identified by both. "disc.zso" opens with
    // Zso and also with Iso, by falling back to the content, but not with ZsoBadHeader.
    const Case cases[] = {
        {"disc.iso", Content::Iso, true},
        {"disc.ISO", Content::Iso, true},
        {"disc.zso", Content::Zso, true},
        {"disc.ZsO", Content::Zso, true},
        {"disc.bin", Content::Raw, true},
        {"disc.cue", Content::Cue, true},
        {"disc.img", Content::Iso, true},
        {"disc", Content::Iso, true},
        {"disc.img", Content::Raw, true},
        {"disc.bin", Content::RawMode2, true},
        {"disc", Content::RawMode2, true},
        // Found by its first bytes whatever the name.
        {"disc.dat", Content::Zso, true},
        {"disc.iso.part", Content::Zso, true},
        {"disc.chd", Content::Zso, true},
        // The extension's format fails, the content decides.
        {"disc.zso", Content::Iso, true},
        {"disc.cue", Content::Iso, true},
        {"disc.chd", Content::Iso, true},
        // Nothing can read these.
        {"disc.zso", Content::ZsoBadHeader, false},
        {"disc.dat", Content::ZsoBadHeader, false},
        {"disc.dat", Content::Chd, false},
        {"disc.iso", Content::Short, false},
        {"disc.dat", Content::Short, false},
        {"disc.iso", Content::Missing, false},
        {"disc.dat", Content::Missing, false},
        // Compressed formats that are not read, under the name of one that is.
        {"disc.zso", Content::Cso, false},
        {"disc.zso", Content::Dax, false},
        // Never opened, so nothing waits for a writer.
        {"disc.iso", Content::Fifo, false},
        {"disc.zso", Content::Fifo, false},
        {"disc.cue", Content::Fifo, false},
        {"disc.dat", Content::Fifo, false},
    };
    const Bytes image = readFile(fixture("xorriso.iso"));
    const Bytes zso = readFile(fixture("maxcso.zso"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << static_cast<int>(c.content));
        ScratchFolder scratch;
        const auto path = scratch / c.name;
        switch (c.content) {
            case Content::Iso: writeFile(path, image); break;
            case Content::Zso: writeFile(path, zso); break;
            case Content::Raw: writeFile(path, rawTrack(image, RawMode::Mode1_2352)); break;
            case Content::RawMode2: writeFile(path, rawTrack(image, RawMode::Mode2_2352)); break;
            case Content::Cue:
                // The 150 pregap frames match INDEX 01 00:02:00 in the sheet, so sector 0 of the
                // source is sector 0 of the image.
                writeFile(scratch / "track.bin", rawTrack(image, RawMode::Mode2_2352, 150));
                writeText(path, "FILE \"track.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:02:00\n");
                break;
            case Content::Chd: {
                // Only the first eight bytes change; the rest is still a readable image. A refusal
                // under "disc.dat" therefore comes from the signature and not from damaged
                // contents.
                Bytes chd = image;
                std::copy_n("MComprHD", 8, chd.begin());
                writeFile(path, chd);
                break;
            }
            case Content::ZsoBadHeader: {
                Bytes bad = zso;
                // Byte 21 lies in the header, which ends at kZsoIndexOffset, 24. The signature at
                // the front stays intact, so the file is still recognised as ZSO and then refused,
                // under either name.
                bad[21] = 17;
                writeFile(path, bad);
                break;
            }
            case Content::Cso:
            case Content::Dax: {
                Bytes other = zso;
                // Four bytes are copied in both cases: "CISO" has four letters, and "DAX" has
                // three followed by the literal's terminating zero.
                std::copy_n(c.content == Content::Cso ? "CISO" : "DAX", 4, other.begin());
                writeFile(path, other);
                break;
            }
            case Content::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            // Three bytes are one short of the four-byte ZSO signature, so the check of the first
            // bytes has to cope with a file that ends early.
            case Content::Short: writeFile(path, Bytes{'Z', 'I', 'S'}); break;
            case Content::Missing: break;
        }
        Result result;
        auto source = openSource(path.string(), result);
        ASSERT_EQ(source != nullptr, c.opens);
        // The assertion above has already established that a null source was expected here, so the
        // row is done.
        if (!source) continue;
        ASSERT_EQ(source->sectorCount(), image.size() / kSector);
        Bytes all(image.size());
        // Reads the whole image in one call, whereas the cue sheet tests fetch single sectors
        // through readSector.
        ASSERT_TRUE(source->readSectors(0, source->sectorCount(), all.data()));
        EXPECT_EQ(all, image);
    }
}

// A plain-image extension that opens is final: a CHD or ZSO signature behind it is never looked at.
TEST(DiscOpenSource, SignatureUnderPlainImageExtensionOpensAsPlainImage) {
    Bytes chd = readFile(fixture("xorriso.iso"));
    std::copy_n("MComprHD", 8, chd.begin());
    for (const Bytes& content : {chd, readFile(fixture("maxcso.zso"))}) {
        ScratchFolder scratch;
        writeFile(scratch / "disc.iso", content);
        Result result;
        auto source = openSource((scratch / "disc.iso").string(), result);
        ASSERT_NE(source, nullptr);
        // The division drops a partial last sector: 5000 bytes would count as 2 sectors. The count
        // follows the stored file, not the image packed inside the ZSO.
        EXPECT_EQ(source->sectorCount(), content.size() / kSector);
        Bytes sector(kSector);
        ASSERT_TRUE(source->readSector(0, sector.data()));
        // Sector 0 contains the signature itself, so equality shows that the bytes are passed
        // through without decoding.
        EXPECT_EQ(sector, sectorOf(content, 0));
    }
}

}  // namespace
}  // namespace disc_test
