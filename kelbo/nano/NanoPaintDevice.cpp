/*
 * Presents a Qt Quick item to QPainter as a paint device. Painting goes to the engine held by the
 * device, while metric() answers size and resolution queries from the item and its screen at the
 * time of the call. A null item has size 0 and takes its resolution from the primary screen.
 */
#include "NanoPaintDevice.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtDebug>

#include <cmath>  // for lround

namespace {

// Used when the item is in no window and the application has no screen.
constexpr double kFallbackDpi = 96.0;

// The dots per inch of the item's screen: logical (`physical` false) or physical, across or
// down.
double screenDpi(const QQuickItem *item, bool physical, bool across)
{
    const QScreen *screen = item && item->window() ? item->window()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kFallbackDpi;
    if (physical)
        return across ? screen->physicalDotsPerInchX() : screen->physicalDotsPerInchY();
    return across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

// Rounds to the nearest millimetre: 192 units at 96 dpi are 50.8 mm and give 51. A resolution of
// zero or less yields 0 instead of a division by zero.
int millimetres(double length, double dpi)
{
    return dpi > 0 ? int(std::lround(length * 25.4 / dpi)) : 0;
}

} // namespace

NanoPaintDevice::NanoPaintDevice(QQuickItem *item, QSGNode *root)
    : m_item(item), m_engine(item, root)
{
}

NanoPaintDevice::~NanoPaintDevice() = default;

QPaintEngine *NanoPaintDevice::paintEngine() const
{
    return &m_engine;
}

int NanoPaintDevice::metric(PaintDeviceMetric metric) const
{
    const double width = m_item ? m_item->width() : 0.0;
    const double height = m_item ? m_item->height() : 0.0;
    switch (metric) {
    case PdmWidth:
        return int(width);
    case PdmHeight:
        return int(height);
    case PdmWidthMM:
        // Uses the logical resolution, the same one PdmDpiX reports, so that width, millimetres
        // and dpi agree with each other.
        return millimetres(width, screenDpi(m_item, false, true));
    case PdmHeightMM:
        return millimetres(height, screenDpi(m_item, false, false));
    case PdmNumColors:
        return -1;
    case PdmDepth:
        return 32;
    case PdmDpiX:
        return int(screenDpi(m_item, false, true));
    case PdmDpiY:
        return int(screenDpi(m_item, false, false));
    case PdmPhysicalDpiX:
        return int(screenDpi(m_item, true, true));
    case PdmPhysicalDpiY:
        return int(screenDpi(m_item, true, false));
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects the ratio multiplied by this scale, so the bare scale stands for a ratio of 1
        // and matches PdmDevicePixelRatio.
        return int(devicePixelRatioFScale());
    }
    qWarning().nospace() << "[SKIP] NanoPaintDevice unhandled metric " << int(metric);
    return 0;
}
