// Any bytes as a classic feature data file: the reader never reads past the
// buffer; every whole record is either read or reported damaged, a cut last
// record is reported, and every record read writes and reads back the same.
#include "fFeatureFiles.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

bool SameAngle(const DmsTextRec& a, const DmsTextRec& b) {
    return a.Sign.view() == b.Sign.view() && a.Degrees.view() == b.Degrees.view() &&
           a.Minutes.view() == b.Minutes.view() && a.Seconds.view() == b.Seconds.view();
}

bool Same(const FeatureFileRec& a, const FeatureFileRec& b) {
    return a.Name.view() == b.Name.view() && SameAngle(a.Latitude, b.Latitude) &&
           SameAngle(a.Longitude, b.Longitude) && a.Diameter == b.Diameter && a.Comment.view() == b.Comment.view();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FeatureFileContents read = ReadFeatureRecords(std::span<const std::uint8_t>(data, size));
    std::size_t damagedRecords = 0;
    bool partial = false;
    for (const FeatureFileDamage& d : read.Damage) {
        if (d.Fault == FeatureFileFault::PartialRecord) partial = true;
        else ++damagedRecords;
    }
    if (read.Records.size() + damagedRecords != size / kFeatureFileRecSize) std::abort();
    if (partial != (size % kFeatureFileRecSize != 0)) std::abort();

    const std::vector<std::uint8_t> written = EncodeFeatureRecords(read.Records);
    if (written.size() != read.Records.size() * kFeatureFileRecSize) std::abort();
    const FeatureFileContents back = ReadFeatureRecords(written);
    if (back.Damaged() || back.Records.size() != read.Records.size()) std::abort();
    for (std::size_t i = 0; i < read.Records.size(); ++i)
        if (!Same(read.Records[i], back.Records[i])) std::abort();
    return 0;
}
