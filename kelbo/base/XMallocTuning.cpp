#include "XMallocTuning.h"

#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {

const char TunablesVariable[] = "GLIBC_TUNABLES";
const char HugePagesTunable[] = "glibc.malloc.hugetlb";
// Set only across the restart: how GLIBC_TUNABLES was before it ("unset", or "set:" and the
// value), for the restarted process to put back.
const char BeforeVariable[] = "MIRVALE_TUNABLES_BEFORE";
const char UnsetMark[] = "unset";
const char SetPrefix[] = "set:";

void restoreTunables(const QByteArray &before)
{
    if (before.startsWith(SetPrefix))
        setenv(TunablesVariable, before.mid(int(sizeof(SetPrefix)) - 1).constData(), 1);
    else
        unsetenv(TunablesVariable);
    unsetenv(BeforeVariable);
}

QByteArray readEnabledSetting()
{
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray XMallocTuning::tunablesWithHugePages(const QByteArray &current)
{
    // Tunables are "name=value" pairs separated by colons.
    for (const QByteArray &pair : current.split(':')) {
        if (pair.split('=').constFirst().trimmed() == HugePagesTunable)
            return current;
    }
    // glibc stops reading at an empty pair, so a trailing colon must not come before ours.
    QByteArray others = current;
    while (others.endsWith(':'))
        others.chop(1);
    const QByteArray wanted = QByteArray(HugePagesTunable) + "=1";
    return others.isEmpty() ? wanted : others + ':' + wanted;
}

bool XMallocTuning::hugePagesOnRequest(const QByteArray &enabledSetting)
{
    // The chosen mode is the bracketed one: "always [madvise] never".
    return enabledSetting.contains("[madvise]");
}

void XMallocTuning::restartWithHugePages(char **argv)
{
    if (const char *before = getenv(BeforeVariable)) {
        restoreTunables(QByteArray(before));
        return;
    }
#ifdef __GLIBC__
    if (!argv || !argv[0] || !hugePagesOnRequest(readEnabledSetting()))
        return;
    const char *current = getenv(TunablesVariable);
    const QByteArray currentValue(current);
    const QByteArray wanted = tunablesWithHugePages(currentValue);
    if (wanted == currentValue)
        return;
    const QByteArray before = current ? QByteArray(SetPrefix) + currentValue : QByteArray(UnsetMark);
    setenv(BeforeVariable, before.constData(), 1);
    setenv(TunablesVariable, wanted.constData(), 1);
    execv("/proc/self/exe", argv);
    // Only reached when the program could not start again (its file replaced meanwhile, no
    // /proc): it goes on with the usual pages.
    restoreTunables(before);
#else
    Q_UNUSED(argv);
#endif
}
