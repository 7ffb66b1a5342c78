// Queue notification bodies from the room (and, when the input holds a "data" array, the entries
// of a delta reply) read by the room event processor on its real "MvCloud" queue, with the
// actions run against a real scene. Reading never crashes or hangs, every batch ends with the
// delta's completion, and the signals carry parallel lists and page indexes of the scene.
#include "FuzzInput.h"
#include "OffscreenFuzzApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvSqsProcessor.h"

namespace {

// Pages p0..p3; on p1 the items a1, a2 (group g1) and b1. The seeds speak of these.
class Room
{
public:
    Room()
    {
        for (int i = 0; i < 4; ++i) {
            auto *page = new MvPageModel(&scene);
            page->setObjectName(QStringLiteral("p%1").arg(i));
            scene.pages()->append(page);
        }
        for (const char *name : {"a1", "a2", "b1"}) {
            auto *item = new MvItemModel;
            item->setType(MvModuleItem::TypeRect);
            item->setObjectName(QLatin1String(name));
            if (name[0] == 'a')
                item->setGroupName(QStringLiteral("g1"));
            scene.page(1)->items()->append(item);
        }
        processor.setRoom(QStringLiteral("C1"), QStringLiteral("t1"), QStringLiteral("me"));
        processor.setHostId(QStringLiteral("host"));
        processor.setSceneModel(&scene);
        processor.setActive(true);
        checkSignals();
    }

    void checkSignals()
    {
        auto pageIndex = [this](int at, int extra) {
            FuzzInput::require(at >= 0 && at < scene.pageCount() + extra, "page indexes lie in the scene");
        };
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddItems,
                         [](MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props) {
                             FuzzInput::require(page && !props.isEmpty() && types.size() == props.size(),
                                                "added items come with their types");
                         });
        QObject::connect(&processor, &MvSqsProcessor::aboutToUpdateItems,
                         [](const QList<MvItemModel *> &items, const QList<QVariantMap> &props) {
                             FuzzInput::require(!items.isEmpty() && items.size() == props.size(),
                                                "updated items come with their maps");
                         });
        QObject::connect(&processor, &MvSqsProcessor::aboutToUngroupItems,
                         [](const QList<MvItemModel *> &items, const QList<qreal> &zs) {
                             FuzzInput::require(!items.isEmpty() && items.size() == zs.size(),
                                                "ungrouped items come with their z orders");
                         });
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddPage,
                         [pageIndex](int at, const QVariantMap &) { pageIndex(at, 1); });
        QObject::connect(&processor, &MvSqsProcessor::aboutToCopyPage, [pageIndex](int from, int to, const QVariantMap &) {
            pageIndex(from, 0);
            pageIndex(to, 1);
        });
        QObject::connect(&processor, &MvSqsProcessor::aboutToMovePage, [pageIndex](int from, int to) {
            pageIndex(from, 0);
            pageIndex(to, 0);
        });
        QObject::connect(&processor, &MvSqsProcessor::aboutToDeletePage, [pageIndex](int at) { pageIndex(at, 0); });
    }

    MvSceneModel scene;
    MvSqsProcessor processor;
};

// Input: queue bodies separated by NUL bytes.
QStringList bodiesOf(const QByteArray &bytes)
{
    QStringList bodies;
    for (const QByteArray &part : bytes.split('\0'))
        bodies.append(QString::fromUtf8(part));
    return bodies;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OffscreenFuzzApp::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Room *room = new Room;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Every input starts from the same number, so that its own numbers count.
    room->processor.setLastSequenceNumber(QStringLiteral("0"));
    room->processor.processSqsMessages(bodiesOf(bytes));
    // The delta's job follows the batch's on the queue: its completion ends the input.
    QJsonArray entries = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("data")).toArray();
    entries.append(QJsonObject{{QStringLiteral("sequence_number"), QStringLiteral("0")}});
    bool done = false;
    room->processor.applyDelta(entries, [&done](bool ok) { done = ok; });
    while (!done) {
        if (!room->processor.runOneAction() && !done)
            QThread::usleep(50);
    }
    while (room->processor.runOneAction()) {
    }
    return 0;
}
