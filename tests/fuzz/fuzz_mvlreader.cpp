// "main.xml" texts through the repair pass that every own-format document goes through before it
// is parsed. It never crashes, never grows a document beyond a small multiple of its size, and
// what it gives back is stable: repairing the repaired text again keeps it readable.
#include "FuzzInput.h"
#include "MvMvlRepair.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace {

// Attribute escaping is the largest growth a repaired text may show ("\"" becomes "&quot;").
constexpr qsizetype GrowthFactor = 6;
constexpr qsizetype GrowthSlack = 4096;

// Walks the text to its end; true when it is well-formed.
bool parses(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray merged = input;
    MvMvlRepair::mergeSplitCharacters(merged);
    FuzzInput::require(merged.size() <= input.size(), "merging never grows the text");

    const QByteArray repaired = MvMvlRepair::prepare(QByteArray(input));
    if (repaired.isEmpty())
        return 0;
    FuzzInput::require(repaired.size() <= GrowthFactor * input.size() + GrowthSlack,
                       "repair stays within a small multiple of the input");
    if (parses(repaired)) {
        const QByteArray again = MvMvlRepair::prepare(QByteArray(repaired));
        FuzzInput::require(!again.isEmpty(), "a repaired text repairs again");
    }
    return 0;
}
