// The code and sentence of each failure in the disc library's closed list.
#include "tessrin/disc/sector_source.h"

#include <array>

namespace tessrin::disc {
namespace {

struct Report {
    int32_t code;
    const char* sentence;
};

#define TESSRIN_DISC_FAILURE_REPORT(name, code, sentence) Report{code, sentence},
constexpr std::array kReports{TESSRIN_DISC_FAILURES(TESSRIN_DISC_FAILURE_REPORT)};
#undef TESSRIN_DISC_FAILURE_REPORT

}  // namespace

Result resultOf(Failure failure) {
    const Report& report = kReports[static_cast<size_t>(failure)];
    return {report.code, report.sentence};
}

}  // namespace tessrin::disc
