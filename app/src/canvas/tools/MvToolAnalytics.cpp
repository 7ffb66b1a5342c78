/*
 * Keeps one callback per kind of event in a function-local static; the setters replace it and the
 * event functions pass their arguments straight on.
 */
#include "MvToolAnalytics.h"

namespace {

MvToolAnalytics::HotkeyReporter &hotkeyReporter()
{
    // Built on first use, so a reporter can be installed even during static initialisation.
    static MvToolAnalytics::HotkeyReporter reporter;
    return reporter;
}

MvToolAnalytics::SelectReporter &selectReporter()
{
    static MvToolAnalytics::SelectReporter reporter;
    return reporter;
}

} // namespace

void MvToolAnalytics::setHotkeyReporter(HotkeyReporter reporter)
{
    hotkeyReporter() = std::move(reporter);
}

void MvToolAnalytics::setSelectReporter(SelectReporter reporter)
{
    selectReporter() = std::move(reporter);
}

void MvToolAnalytics::hotkey(const QString &name)
{
    // Calling an empty std::function throws, hence the test.
    if (hotkeyReporter())
        hotkeyReporter()(name);
}

void MvToolAnalytics::select(const QList<MvItemModel *> &items, SelectAction action,
                             const QString &value)
{
    if (selectReporter())
        selectReporter()(items, action, value);
}
