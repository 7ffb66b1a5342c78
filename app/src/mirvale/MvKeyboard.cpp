/*
 * Raises and lowers Qt's input panel as text focus moves, but only while m_enabled is set. open()
 * sets it when QT_IM_MODULE names the virtual keyboard, and reset() clears it. In between, a
 * change of the focus object reaches followFocus(), which asks the new object whether it accepts
 * input.
 */
#include "MvKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QtDebug>

namespace {

// Whether the object takes text: a text field or area with input enabled.
bool takesText(QObject *object)
{
    // Focus can move to no object at all; that counts as no text, so followFocus() hides the
    // panel.
    if (!object)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(object, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

MvKeyboard::MvKeyboard(QObject *parent)
    : QObject(parent)
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &MvKeyboard::followFocus);
}

void MvKeyboard::followFocus(QObject *focus)
{
    if (!m_enabled || !qGuiApp->inputMethod())
        return;
    if (takesText(focus))
        qGuiApp->inputMethod()->show();
    else
        qGuiApp->inputMethod()->hide();
}

void MvKeyboard::prepareEnvironment()
{
    // An empty value counts as unset and is replaced too.
    if (qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
        qputenv("QT_IM_MODULE", InputMethod);
}

bool MvKeyboard::isAvailable()
{
    return qgetenv("QT_IM_MODULE") == InputMethod;
}

void MvKeyboard::open()
{
    if (!isAvailable()) {
        qInfo() << "[SKIP] on-screen keyboard: the input method is the user's choice"
                << qgetenv("QT_IM_MODULE");
        return;
    }
    // Enabled first, since followFocus() returns early while m_enabled is false.
    setEnabled(true);
    // A text field that has the focus already gets the keyboard at once.
    if (qGuiApp)
        followFocus(QGuiApplication::focusObject());
}

void MvKeyboard::reset()
{
    qInfo() << "resetKeyboard()";
    setEnabled(false);
    if (qGuiApp && qGuiApp->inputMethod())
        qGuiApp->inputMethod()->hide();
}

void MvKeyboard::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}
