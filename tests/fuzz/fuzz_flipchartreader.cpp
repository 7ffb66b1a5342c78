// Flipchart files read by the flipchart reader into a real document model: the container, its
// node trees and object streams, the page containers it copies into a temporary data folder and
// the resources it extracts there. The read never crashes, never hangs, never expands past its
// caps, and ends in exactly one outcome.
#include "ReaderFuzzHarness.h"

#include <QQmlExtensionPlugin>

#include "MvFlipchartReader.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

ReaderFuzzHarness *makeHarness()
{
    return new ReaderFuzzHarness("fuzz_flipchartreader", {{"TypePolyline", "MVLPolylineModel"},
                                                          {"TypePolygon", "MVLPolygonModel"},
                                                          {"TypeLine", "MVLLineModel"},
                                                          {"TypeText", "MVLTextModel"},
                                                          {"TypeVideo", "MVLVideoModel"},
                                                          {"TypeImage", "MVLImageModel"},
                                                          {"TypeAudio", "MVLAudioModel"}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReaderFuzzHarness &harness = ReaderFuzzHarness::instance(makeHarness);
    harness.writeDocumentFile(QStringLiteral("input.flipchart"),
                              QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Caps well inside the target's memory limit: a small input can still claim gigabytes.
    harness.read<MvFlipchartReader>(harness.folder + QStringLiteral("/input.flipchart"),
                                    [](MvFlipchartReader &reader) {
                                        reader.setInflateLimits(qint64(16) << 20, qint64(64) << 20);
                                    });
    return 0;
}
