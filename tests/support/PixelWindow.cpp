/*
 * Shows an item made from QML text in a window and grabs its frames: load() must have made the
 * root before show() can place it, and grab() gives a null image while there is no window.
 */
#include "PixelWindow.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

PixelWindow::PixelWindow()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qml"));
}

PixelWindow::~PixelWindow()
{
    close();
}

QQuickItem *PixelWindow::load(const QByteArray &qml, const QUrl &url)
{
    QQmlComponent component(&m_engine);
    component.setData(qml, url);
    if (!component.isReady()) {
        m_error = component.errorString();
        return nullptr;
    }
    QObject *object = component.create();
    m_root = qobject_cast<QQuickItem *>(object);
    // An object that is no item is deleted here, since no one else holds it; deleting null after a
    // failed create() does nothing.
    if (!m_root) {
        m_error = object ? QStringLiteral("the root object is not an item") : component.errorString();
        delete object;
    }
    return m_root;
}

bool PixelWindow::show(const QSize &size)
{
    if (!m_root)
        return false;
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void PixelWindow::close()
{
    // setParentItem() sets only the visual parent, so the root is deleted explicitly. Clearing the
    // pointer lets the destructor call close() again.
    delete m_root;
    m_root = nullptr;
    m_window.reset();
}

QImage PixelWindow::grab()
{
    return m_window ? m_window->grabWindow() : QImage();
}

bool colourNear(const QColor &seen, const QColor &want, int tolerance)
{
    return qAbs(seen.red() - want.red()) <= tolerance
        && qAbs(seen.green() - want.green()) <= tolerance
        && qAbs(seen.blue() - want.blue()) <= tolerance;
}
