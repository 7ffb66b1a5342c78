/*
 * Brings up the program's main window for a test and drives it by script and mouse. The
 * constructor prepares folders and settings, open() then loads the QML, waits for focus and gets
 * hold of the editor through a small helper object. Scripts and input rely on what open() stored,
 * so they belong after an open() that returned true. Searches by name walk the tree of visible
 * items afresh on each call and keep nothing. The destructor takes things down in the reverse
 * direction, helper first.
 */
#include "AppWindow.h"

#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlComponent>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

AppWindow::AppWindow(const QString &homePath) : m_home(homePath)
{
    // On Linux QSettings finds its folder through this variable, so it is set before the settings
    // are opened; clear() below then empties the test's file.
    qputenv("XDG_CONFIG_HOME", QDir(homePath).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("MIRVALE_HOME", QDir(homePath).filePath(QStringLiteral("home")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    // The first-start questions are answered, so the editor is what the window shows.
    QSettings settings;
    settings.clear();
    // The stored date is the one the environment reports for the current agreement, so
    // XEnvironment::initialize() has to run first.
    settings.setValue(QStringLiteral("EULAUpdatedDate"),
                      XEnvironment::var(QStringLiteral("EULA.updatedDate"), QString()).toString());
    settings.setValue(QStringLiteral("agreePrivacyPolicy"), 2);
    settings.sync();
    m_engine.addImportPath(QStringLiteral("qrc:///qml"));
}

AppWindow::~AppWindow()
{
    // The helper goes before the window whose editor it refers to, and "release" is called while
    // the window still exists. The engine is declared before both and so is destroyed after them.
    m_reacher.reset();
    if (m_window)
        QMetaObject::invokeMethod(m_window.get(), "release");
    m_window.reset();
}

bool AppWindow::open(const QSize &size)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/main.qml")));
    if (!component.isReady()) {
        m_error = component.errorString();
        return false;
    }
    // The initial property is set before the object is completed, so showsSplash is already false
    // when the QML's own start-up handlers run.
    m_window.reset(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("showsSplash"), false}})));
    if (!m_window) {
        m_error = QStringLiteral("main.qml gave no window");
        return false;
    }
    m_window->resize(size);
    m_window->show();
    m_window->requestActivate();
    // Input reaches the canvas once the window is active. On a busy machine the X server's focus
    // change can take longer than QTest's usual five seconds.
    if (!QTest::qWaitForWindowActive(m_window.get(), 30000)) {
        m_error = QStringLiteral("the window did not become active");
        return false;
    }
    // The editor that the workspace made, reached as the rest of the QML reaches it.
    QQmlComponent reach(&m_engine);
    // The editor belongs to a QML singleton, which this one-property object reads for C++. Its
    // property is a binding, so it follows when the workspace sets the editor later. Its context
    // also lends eval() the imports.
    reach.setData("import QtQml\nimport QtQuick\nimport Mirvale\n"
                  "QtObject { readonly property var editor: Mirvale.editor }",
                  QUrl(QStringLiteral("qrc:/AppWindow/Reach.qml")));
    m_reacher.reset(reach.create());
    if (!m_reacher) {
        m_error = reach.errorString();
        return false;
    }
    // The order matters: the second wait calls eval(), which uses m_editor as its scope, so it
    // starts only once the first has stored an editor. The single "=" in the first lambda is that
    // assignment.
    if (!QTest::qWaitFor([this] { return (m_editor = m_reacher->property("editor").value<QObject *>()); })
        || !QTest::qWaitFor([this] { return eval(QStringLiteral("canvas.pageModel !== null")).toBool(); })) {
        m_error = QStringLiteral("the editor showed no page");
        return false;
    }
    return true;
}

// The helper's context supplies the imported modules and the editor supplies unqualified names. A
// script that fails gives an invalid QVariant besides the warning.
QVariant AppWindow::eval(const QString &script) const
{
    QQmlExpression expression(qmlContext(m_reacher.get()), m_editor, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "script failed:" << script << expression.error().toString();
    return result;
}

// Depth first, with a child tested before its own children. A hidden item is skipped together with
// its whole subtree, and `root` itself is not tested.
static QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = AppWindow::searchableChildren(root);
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> AppWindow::searchableChildren(const QQuickItem *item)
{
    // Checked by class name, which needs no link to the web engine's library.
    if (item->inherits("QQuickWebEngineView"))
        return {};
    return item->childItems();
}

QQuickItem *AppWindow::item(const QString &name, QQuickItem *within) const
{
    QQuickItem *root = within ? within : (m_window ? m_window->contentItem() : nullptr);
    return root ? findShown(root, name) : nullptr;
}

QQuickItem *AppWindow::readyItem(const QString &name, QString *why, int timeoutMs) const
{
    QQuickItem *found = nullptr;
    QString waitingFor;
    // Looks the item up again on each poll, since QML may create or replace it in the meantime.
    // waitingFor keeps the reason of the last failed poll.
    const auto ready = [&] {
        found = item(name);
        if (!found)
            waitingFor = QStringLiteral(" does not show");
        else if (!found->isEnabled())
            waitingFor = QStringLiteral(" is disabled");
        else if (found->mapRectToScene(QRectF(0, 0, found->width(), found->height())).width() < found->width() - 0.5)
            waitingFor = QStringLiteral(" is still growing");
        else
            return true;
        return false;
    };
    if (QTest::qWaitFor(ready, timeoutMs))
        return found;
    if (why)
        *why = name + waitingFor;
    return nullptr;
}

QPointF AppWindow::centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void AppWindow::press(QPointF at)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

void AppWindow::release(QPointF at)
{
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

void AppWindow::click(QPointF at)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// A single point gives a press and a release in the same place. With more, the last point gets a
// move before the release, so handlers see the pointer arrive there.
void AppWindow::drag(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return;
    press(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(m_window.get(), points[i].toPoint());
    release(points.last());
}

QImage AppWindow::grab() const
{
    return m_window ? m_window->grabWindow() : QImage();
}
