/*
 * Captures a rectangle of the screen, turns its light background transparent and stores the
 * picture as a file whose URL goes back to the caller. screenshot() runs the steps in order: find
 * the screen, grab, clean with cleanPreview(), pick a path, save. The opened state is a stored
 * flag with a change signal, which show() and hide() do not touch.
 */
#include "MvMathInputControl.h"

#include <algorithm>

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QtDebug>

#include "KelboContext.h"
#include "MvImageHelpers.h"

namespace {

QScreen *mainWindowScreen()
{
    if (KelboContext::hasInstance()) {
        if (QQuickWindow *window = KelboContext::instance()->window(); window && window->screen())
            return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

QDir temporaryFolder()
{
    return KelboContext::hasInstance() ? KelboContext::instance()->tempDir() : QDir::temp();
}

} // namespace

MvMathInputControl::MvMathInputControl(QObject *parent) : QObject(parent)
{
}

void MvMathInputControl::setIsOpened(bool opened)
{
    if (m_isOpened == opened)
        return;
    m_isOpened = opened;
    emit isOpenedChanged();
}

void MvMathInputControl::show(int, int, int, int)
{
    qInfo().noquote() << "[SKIP] math input panel: no formula recogniser on this platform";
}

void MvMathInputControl::hide()
{
}

QUrl MvMathInputControl::screenshot(double x, double y, double width, double height, const QUrl &url)
{
    QScreen *screen = mainWindowScreen();
    // The caller's coordinates span the desktop, while the grab counts from the screen's own
    // corner: on a screen whose left edge is at 1920, x = 2000 becomes 80.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const QRect area(int(x) - origin.x(), int(y) - origin.y(), int(width), int(height));
    const QImage grab = MvImageHelpers::grabScreen(screen, area);
    if (grab.isNull()) {
        qWarning().noquote() << "[FAIL] can not take screenshot";
        return {};
    }
    const QImage formula = cleanPreview(grab);
    const QString path = url.isLocalFile()
        ? url.toLocalFile()
        : MvImageHelpers::reserveFile(temporaryFolder(), MvImageHelpers::timedStem(QStringLiteral("screenshot")),
                                      QStringLiteral("png"));
    if (path.isEmpty() || !MvImageHelpers::saveImage(formula, path)) {
        qWarning().noquote() << "[FAIL] can not save screenshot to:" << path;
        return {};
    }
    return QUrl::fromLocalFile(path);
}

QImage MvMathInputControl::cleanPreview(const QImage &preview)
{
    constexpr QRgb stopColor = 0xFFFEFDE1;
    constexpr QRgb opaqueBlack = 0xFF000000;
    // Four bytes a pixel, so the scan lines can be read and written as QRgb.
    QImage image = preview.convertToFormat(QImage::Format_ARGB32);
    int lastColumn = 0;
    int lastRow = 0;
    bool stopped = false;
    for (int row = 0; row < image.height() && !stopped; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const QRgb pixel = line[column];
            if (qRed(pixel) > 99 && qGreen(pixel) > 99 && qBlue(pixel) > 99) {
                // The stop colour is itself light, so it is tested before the pixel is cleared.
                // Rows below it stay as grabbed, and the crop at lastRow cuts them off.
                if (pixel == stopColor) {
                    lastRow = row;
                    stopped = true;
                    break;
                }
                // Only alpha is cleared: 0xFFFFFFFF becomes 0x00FFFFFF.
                line[column] = pixel & 0x00FFFFFF;
            } else if (pixel == opaqueBlack) {
                lastColumn = std::max(lastColumn, column);
                lastRow = std::max(lastRow, row);
            }
        }
    }
    // The extra columns may reach past the right edge; copy() fills them with transparent pixels.
    return image.copy(0, 0, lastColumn + 5, lastRow);
}
