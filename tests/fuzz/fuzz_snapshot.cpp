// Room snapshot files (gzip or plain JSON) read by the room event processor on its real "MvCloud"
// queue, with the page actions applied to a real scene. Reading never crashes or hangs, always
// ends with its completion, and the signals carry parallel lists and page indexes of the scene.
#include "FuzzInput.h"
#include "OffscreenFuzzApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvSqsProcessor.h"

namespace {

// Pages p0..p3, p1 with the items a1, a2 and b1; page additions and deletions are applied, so
// that later actions see the board they would see in the room.
class Board
{
public:
    Board()
    {
        for (int i = 0; i < 4; ++i)
            addPage(i, QStringLiteral("p%1").arg(i));
        for (const char *name : {"a1", "a2", "b1"}) {
            auto *item = new MvItemModel;
            item->setType(MvModuleItem::TypeRect);
            item->setObjectName(QLatin1String(name));
            scene.page(1)->items()->append(item);
        }
        processor.setSceneModel(&scene);
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddPage, [this](int at, const QVariantMap &props) {
            FuzzInput::require(at >= 0 && at <= scene.pageCount(), "pages are added within the scene");
            addPage(at, props.value(QStringLiteral("objectName")).toString());
        });
        QObject::connect(&processor, &MvSqsProcessor::aboutToDeletePage, [this](int at) {
            FuzzInput::require(at >= 0 && at < scene.pageCount(), "deleted pages lie in the scene");
            scene.deletePage(at);
        });
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddItems,
                         [](MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props) {
                             FuzzInput::require(page && types.size() == props.size(), "added items come with their types");
                         });
        QObject::connect(&processor, &MvSqsProcessor::aboutToGroupItems,
                         [](const QList<MvItemModel *> &items, const QString &) {
                             FuzzInput::require(!items.isEmpty(), "groups name found items");
                         });
    }

    void addPage(int at, const QString &name)
    {
        auto *page = new MvPageModel(&scene);
        page->setObjectName(name);
        scene.pages()->insert(at, page);
    }

    MvSceneModel scene;
    MvSqsProcessor processor;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OffscreenFuzzApp::start(argc, argv);
    return 0;
}

// Input: the file, whole (so that seeds stay valid gzip); its length chooses the page to insert
// after.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir *folder = new QTemporaryDir;
    static const QStringList anchors{QString(), QStringLiteral("p0"), QStringLiteral("p3"), QStringLiteral("zz")};
    const QString path = folder->filePath(QStringLiteral("snapshot.gzip"));
    const QString afterPageId = anchors.at(qsizetype(size % size_t(anchors.size())));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    // A board of its own per input: snapshots add pages.
    auto board = std::make_unique<Board>();
    bool done = false;
    board->processor.parseSnapshot(QUrl::fromLocalFile(path), afterPageId, [&done](bool) { done = true; });
    while (!done) {
        QCoreApplication::processEvents();
        if (!done)
            QThread::usleep(50);
    }
    while (board->processor.runOneAction()) {
    }
    return 0;
}
