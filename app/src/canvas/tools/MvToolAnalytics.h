#pragma once

#include <QList>
#include <QString>

#include <functional>  // for the reporters

class MvItemModel;

// The usage events of the canvas tools. The canvas layer knows nothing of the analytics
// service: the application installs the reporters (and so the service's consent gate); without
// them the events are dropped. Main thread only.
class MvToolAnalytics
{
public:
    // The selection gestures' events.
    enum SelectAction { SelectResize, SelectRotate };

    // A hotkey or shortcut use: "ctrl+select", "longclick".
    using HotkeyReporter = std::function<void(const QString &name)>;
    // A finished resize or rotation with the selected items and the value as text.
    using SelectReporter =
        std::function<void(const QList<MvItemModel *> &items, SelectAction action, const QString &value)>;

    MvToolAnalytics() = delete;

    static void setHotkeyReporter(HotkeyReporter reporter);
    static void setSelectReporter(SelectReporter reporter);

    static void hotkey(const QString &name);
    static void select(const QList<MvItemModel *> &items, SelectAction action, const QString &value);
};
