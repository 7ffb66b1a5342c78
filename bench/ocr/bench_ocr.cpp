// Text recognition of a generated A4 page at 300 dpi (50 lines of 12 pt text) in English:
// - through MvOcrTool (an image item's request, the file read and recognised on a worker
//   thread, the text signalled back on the main thread), in wall time from the request to the
//   signal, with the longest time the main thread was kept from its event loop meanwhile;
// - through the `tesseract` command on the same file, language, page layout mode and thread
//   limit, in wall time from start to exit.
// Each runs --runs times (3 by default), alternating; the medians are compared. Both run with
// OMP_THREAD_LIMIT=1 unless it is set: the program starts itself again with it, since the
// recogniser's thread library reads it when loaded.
// Goals: the tool within 1.15x of the command; the longest stall under 1/20 of the recognition.

#include "BenchStallClock.h"
#include "MvImageModel.h"
#include "MvOcrTool.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kDpi = 300;
const QSize kA4(2480, 3508);

// The page: black text on white, 50 px type (12 pt at 300 dpi), with its resolution in the file.
QString writePage(const QString &folder)
{
    QImage page(kA4, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 50; ++line)
        painter.drawText(QPointF(200, 260 + line * 64),
                         QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog").arg(line + 1));
    painter.end();
    const QString path = folder + QStringLiteral("/page.png");
    return page.save(path) ? path : QString();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int wordCount(const QString &text)
{
    return int(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT")) {
        qputenv("OMP_THREAD_LIMIT", "1");
        execv("/proc/self/exe", argv);
        std::perror("bench_ocr: could not start again with OMP_THREAD_LIMIT=1");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_ocr"));
    QStandardPaths::setTestModeEnabled(true);
    int runs = 3;
    const QStringList arguments = app.arguments();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < arguments.size())
        runs = std::max(1, arguments.at(runsAt + 1).toInt());

    QTemporaryDir folder;
    const QString page = folder.isValid() ? writePage(folder.path()) : QString();
    if (page.isEmpty()) {
        std::fprintf(stderr, "bench_ocr: the page could not be written\n");
        return 1;
    }
    MvOcrTool tool;
    const int english = int(tool.availableRecognizers().indexOf(QStringLiteral("English")));
    if (english < 0) {
        std::printf("[SKIP] bench_ocr: no English recognition data (tesseract-ocr-eng)\n");
        return 0;
    }
    tool.setRecognizerIndex(english);
    MvImageModel item;
    item.setUrl(QUrl::fromLocalFile(page));
    item.setSize(QSizeF(kA4));

    std::vector<double> toolSeconds, stallSeconds, commandSeconds;
    QString toolText, commandText;
    QObject::connect(&tool, &MvOcrTool::ocrResultChanged, [&](const QString &text) { toolText = text; });
    for (int run = 0; run < runs; ++run) {
        const auto [seconds, stall] = BenchStallClock::run(&tool, &MvOcrTool::ocrResultChanged,
                                                           [&] { tool.performOcr(&item); });
        toolSeconds.push_back(seconds);
        stallSeconds.push_back(stall);

        QProcess command;
        QElapsedTimer clock;
        clock.start();
        command.start(QStringLiteral("tesseract"), {page, QStringLiteral("stdout"), QStringLiteral("-l"),
                                                    QStringLiteral("eng"), QStringLiteral("--psm"), QStringLiteral("3")});
        if (!command.waitForFinished(600000) || command.exitCode() != 0) {
            std::fprintf(stderr, "bench_ocr: the tesseract command failed: %s\n",
                         command.readAllStandardError().constData());
            return 1;
        }
        commandSeconds.push_back(clock.nsecsElapsed() / 1e9);
        commandText = QString::fromUtf8(command.readAllStandardOutput());
        std::printf("run %d: tool %.3f s (longest stall %.4f s), command %.3f s\n", run + 1, seconds, stall,
                    commandSeconds.back());
    }
    std::printf("words recognised: tool %d, command %d\n", wordCount(toolText), wordCount(commandText));
    const double toolMedian = median(toolSeconds);
    const double commandMedian = median(commandSeconds);
    const double longestStall = *std::max_element(stallSeconds.begin(), stallSeconds.end());
    std::printf("ratio tool / tesseract command: %.3f (goal <= 1.15)\n", toolMedian / commandMedian);
    std::printf("ratio longest GUI stall / recognition: %.4f (goal < 0.05)\n", longestStall / toolMedian);
    return 0;
}
