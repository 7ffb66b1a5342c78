#include "MvKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QtDebug>

MvKeyboard::MvKeyboard(QObject *parent)
    : QObject(parent)
{
}

void MvKeyboard::prepareEnvironment()
{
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
    setEnabled(true);
    // A text field that has the focus already gets the keyboard at once.
    if (QGuiApplication::focusObject() && qGuiApp->inputMethod())
        qGuiApp->inputMethod()->show();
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
