// Shrinking a 20-megapixel photograph for import: time, and the peak memory of one shrink
// against one full decode of the same file. The peaks are measured in child processes (each
// does one operation and exits; its maximum resident size minus that of a child doing nothing).
// With an X display (run it under xvfb-run), also the colour picker's 1 x 1 grab against a
// full-screen grab.
#include "BenchRatioReporter.h"
#include "MvImageHelpers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

QTemporaryDir *workDir = nullptr;
QString photoPath;

// About 20 megapixels with detail everywhere, as a camera gives.
void writePhoto(const QString &path)
{
    QImage image(5480, 3650, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 200, 220));
        painter.drawEllipse(QPointF((i * 7919) % image.width(), (i * 104729) % image.height()), 40, 25);
    }
    painter.end();
    image.save(path, "jpeg", 90);
}

void fullDecode()
{
    const QImage image(photoPath);
    benchmark::DoNotOptimize(image.constBits());
}

void compressToFullHd()
{
    const QString out = MvImageHelpers::compressImage(photoPath, QSizeF(1920, 1080), 0,
                                                      QDir(workDir->path()));
    QFile::remove(out);
}

// Maximum resident size, in kB, of a child process that runs `work` and exits.
long childPeakKb(const std::function<void()> &work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (work)
            work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void BM_FullDecode(benchmark::State &state)
{
    for (auto _ : state)
        fullDecode();
}
BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond);

void BM_CompressImageToFullHd(benchmark::State &state)
{
    for (auto _ : state)
        compressToFullHd();
}
BENCHMARK(BM_CompressImageToFullHd)->Unit(benchmark::kMillisecond);

void BM_GrabOnePixel(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MvImageHelpers::grabScreenColor(QPoint(10, 10)));
}

void BM_GrabFullScreen(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(MvImageHelpers::grabScreen(screen, screen->geometry()));
}

} // namespace

int main(int argc, char **argv)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (display) {
        benchmark::RegisterBenchmark("BM_GrabOnePixel", BM_GrabOnePixel)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_GrabFullScreen", BM_GrabFullScreen)->Unit(benchmark::kMicrosecond);
    }
    QTemporaryDir dir;
    workDir = &dir;
    photoPath = dir.filePath(QStringLiteral("photo.jpg"));
    writePhoto(photoPath);

    const long idle = childPeakKb({});
    const long decode = childPeakKb(fullDecode) - idle;
    const long compress = childPeakKb(compressToFullHd) - idle;

    const auto times = BenchRatioReporter::runWithMedians(argc, argv);
    const double ratio = decode > 0 ? double(compress) / double(decode) : 0.0;
    std::printf("\npeak memory over an idle process: full decode %ld kB, compressImage to 1920 x 1080 %ld kB\n",
                decode, compress);
    std::printf("compressImage peak / full decode peak: %.3f (goal < 0.25) %s\n", ratio,
                ratio < 0.25 ? "MET" : "MISSED");
    if (display && times.count("BM_GrabOnePixel") && times.count("BM_GrabFullScreen")) {
        const double grab = times.at("BM_GrabOnePixel") / times.at("BM_GrabFullScreen");
        std::printf("1 x 1 grab / full-screen grab: %.4f (goal < 0.05) %s\n", grab,
                    grab < 0.05 ? "MET" : "MISSED");
    } else {
        std::printf("grab ratio: no X display (run under xvfb-run -a -s \"-screen 0 1920x1080x24\")\n");
    }
    return 0;
}
