#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "MvTextModel.h"

// A sticky note: a text item on a coloured note background chosen by `memoStyle` (the views
// show "qrc:/image/memo/<style>.svg", so any name stays inside the resources), with the name of
// its owner shown while a cloud room is in use. Notes keep their size. Both properties are
// recorded under their own names and bump the revision.
class MvMemoModel : public MvTextModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMemoModel)

    Q_PROPERTY(QString memoStyle READ memoStyle WRITE setMemoStyle NOTIFY memoStyleChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit MvMemoModel(QObject *parent = nullptr);

    // Any text is accepted; the style picker offers "cool_grey", "snow", "sky_blue",
    // "pale_green", "pale_yellow", "orange", "pink" and "lilac".
    QString memoStyle() const { return m_memoStyle; }
    void setMemoStyle(const QString &style);
    QString name() const { return m_name; }
    void setName(const QString &name);

    // The text step, then memoStyle and name; false for a target that is no memo.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void memoStyleChanged();
    void nameChanged();

private:
    QString m_memoStyle;
    QString m_name;
};
