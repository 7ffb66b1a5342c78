#pragma once

#include "KelboAppUpdate.h"

#include <QJsonObject>
#include <QtQml/qqmlregistration.h>

// The application's update check: asks the update service, with the update channel and the
// version code, whether a newer installer exists, and turns the answer into an offered version
// or a state for the updater. Statuses, download and hand-over are the updater's.
class MvAppUpdate : public KelboAppUpdate
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLAppUpdate)

public:
    // Results of the service besides errors.
    static constexpr int ResultUpToDate = 1;
    static constexpr int ResultNewVersion = 9906;

    explicit MvAppUpdate(QObject *parent = nullptr);

    // The result field of a reply: "result_code", else "ResultCode", else 0; a value that is not
    // a whole number counts as -1.
    static int resultOf(const QJsonObject &reply);

protected:
    void onCheckUpdate(AvailableCallback onAvailable, StateCallback onState) override;

private:
    static void decide(int code, const QString &error, const QJsonObject &reply,
                       const AvailableCallback &onAvailable, const StateCallback &onState);
};
