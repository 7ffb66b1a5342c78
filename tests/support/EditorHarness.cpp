/*
 * Builds a window around the QML editor and gives tests the C++ objects behind it. load() drops
 * any earlier harness, fills in the QML template, shows the window, then reads the canvas and
 * command stack from the editor's properties and puts the recording coordinator on the canvas. The
 * other methods use these pointers without checking them, so they need a load() that returned
 * true. click() finds its target through itemNamed() and sends the mouse event through clickAt().
 */
#include "EditorHarness.h"

#include "MvCanvasView.h"
#include "RecordingCoordinator.h"
#include "XCommandStack.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

namespace {

// %1 extra imports, %2 the test's root members, %3 and %4 the size.
const char *const Harness = R"(
import QtQuick
import Mirvale
%1

Item {
    id: root
    width: %3
    height: %4
    property alias editor: _editor
    property alias module: _module

    MirvaleModule { id: _module }
    MVLEditor {
        id: _editor
        anchors.fill: parent
        module: _module
    }
    %2
    Component.onCompleted: {
        Mirvale.module = _module
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
    }
}
)";

// Searches depth first and does not test root itself. With shown set, a hidden match is passed
// over, but the search still goes on among its children.
QQuickItem *findNamed(QQuickItem *root, const QString &name, bool shown)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name && (!shown || child->isVisible()))
            return child;
        if (QQuickItem *found = findNamed(child, name, shown))
            return found;
    }
    return nullptr;
}

} // namespace

EditorHarness::EditorHarness() = default;

EditorHarness::~EditorHarness()
{
    unload();
}

bool EditorHarness::load(const QString &name, const QString &imports, const QString &rootMembers,
                         QSize size)
{
    unload();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(m_engine.get());
    // The first arg() call fills %1 and %2 together; the next two each fill the lowest marker
    // left, meant to be %3 and %4. The added imports and members must therefore hold no markers
    // like %1 of their own, or the width would land there.
    const QString qml = QString::fromLatin1(Harness)
                            .arg(imports, rootMembers)
                            .arg(size.width())
                            .arg(size.height());
    // The URL is also the base against which relative URLs in the added members are resolved.
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/%1/Harness.qml").arg(name)));
    if (!component.isReady())
        return fail(component.errorString());

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    m_root = component.create();
    auto *rootItem = qobject_cast<QQuickItem *>(m_root);
    if (!rootItem)
        return fail(component.errorString());
    // This sets only the visual parent. The window does not own the root, which is why unload()
    // deletes it.
    rootItem->setParentItem(m_window->contentItem());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return fail(QStringLiteral("the window was never exposed"));

    m_editor = m_root->property("editor").value<QQuickItem *>();
    m_canvas = m_editor ? qobject_cast<MvCanvasView *>(m_editor->property("canvas").value<QObject *>())
                        : nullptr;
    m_stack = m_editor
                  ? qobject_cast<XCommandStack *>(m_editor->property("commandStack").value<QObject *>())
                  : nullptr;
    if (!m_canvas || !m_stack)
        return fail(QStringLiteral("the editor has no canvas or no command stack"));
    m_coordinator = new RecordingCoordinator(m_canvas);
    m_canvas->setCoordinator(m_coordinator);
    return true;
}

void EditorHarness::unload()
{
    // The QML objects go first, while the window and engine they use still exist. Deleting null
    // does nothing, so unload() may run before the first load() or twice in a row.
    delete m_root;
    m_root = nullptr;
    m_editor = nullptr;
    m_canvas = nullptr;
    m_stack = nullptr;
    m_coordinator = nullptr;
    m_window.reset();
    m_engine.reset();
}

// What load() has built so far stays until the next unload(), so some pointers may be set after a
// failure. A later success does not clear the text: read it only after load() returned false.
bool EditorHarness::fail(const QString &error)
{
    m_error = error;
    return false;
}

QVariant EditorHarness::eval(const QString &script) const
{
    QQmlExpression expression(qmlContext(m_root), m_root, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "script failed:" << script << expression.error().toString();
    return result;
}

QQuickItem *EditorHarness::itemNamed(const QString &name, QQuickItem *under) const
{
    QQuickItem *root = under ? under : m_window->contentItem();
    // A hidden item is returned only when the whole tree has no shown one of that name, so callers
    // that need a visible item must check for it.
    if (QQuickItem *shown = findNamed(root, name, true))
        return shown;
    return findNamed(root, name, false);
}

void EditorHarness::click(const QString &name, QQuickItem *under)
{
    QQuickItem *item = nullptr;
    // Looks the item up again on each try, as it may be created or shown late. On a timeout the
    // macro returns from click() only; the calling test function runs on.
    QTRY_VERIFY2((item = itemNamed(name, under)) && item->isVisible() && item->opacity() > 0.99
                     && item->isEnabled(),
                 qPrintable(name));
    // The scene width includes the scale of the item and its parents: 40 wide at scale 0.9 maps to
    // 36, below 39.5, so the wait goes on.
    QTRY_VERIFY2(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).width()
                     >= item->width() - 0.5,
                 qPrintable(name));
    // A button that has just become visible moves its row only at the next polish: clicking
    // before it would hit where the row's buttons were.
    QVERIFY2(QQuickTest::qWaitForPolish(m_window.get()), qPrintable(name));
    clickAt(item, QPointF(item->width() / 2, item->height() / 2));
}

void EditorHarness::clickAt(QQuickItem *item, QPointF at)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

QStringList EditorHarness::notifications() const
{
    QStringList names;
    for (const QString &hook : m_coordinator->hooks()) {
        if (hook.startsWith(QLatin1String("notify")))
            names.append(hook);
    }
    return names;
}
