#pragma once

#include <QtQml/qqmlregistration.h>

#include "MvSolidShapeModel.h"

// A rectangle, optionally with rounded corners; also the base of the table. Hit tests are the
// item's box.
class MvRectModel : public MvSolidShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLRectModel)

    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool isRevealer READ isRevealer WRITE setIsRevealer NOTIFY isRevealerChanged)

public:
    explicit MvRectModel(QObject *parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool isRevealer() const { return m_isRevealer; }
    void setIsRevealer(bool on);

    // Copies the corner radius and the revealer flag after the fill; false unless `model` is a
    // rectangle.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void cornerRadiusChanged();
    void isRevealerChanged();

private:
    double m_cornerRadius = 0;
    bool m_isRevealer = false;
};
