#pragma once

#include <QObject>

// The on-screen keyboard: Qt's virtual keyboard, drawn in our own root window (its InputPanel in
// MVLKeyboardPanel.qml). It runs inside the process, so there is nothing to start, end or keep
// above a full-screen window, and it works the same on X11, Wayland and offscreen.
//
// When enabled, the panel follows text focus: it comes up for a focused text field and goes
// when the focus leaves. The input method is chosen at start (prepareEnvironment); a user who
// set QT_IM_MODULE to something else keeps it, and then open() does nothing but say so.
class MvKeyboard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)

public:
    static constexpr const char *InputMethod = "qtvirtualkeyboard";

    explicit MvKeyboard(QObject *parent = nullptr);

    // Before the application object exists: selects the virtual keyboard unless QT_IM_MODULE
    // is set already.
    static void prepareEnvironment();
    // Whether the process runs with the virtual keyboard as its input method.
    static bool isAvailable();

    bool isEnabled() const { return m_enabled; }
    void open();
    // Hides the panel and stops it following text focus.
    void reset();

Q_SIGNALS:
    void enabledChanged();

private:
    void setEnabled(bool enabled);
    void followFocus(QObject *focus);

    bool m_enabled = false;
};
