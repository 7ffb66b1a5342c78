#pragma once

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "MvItemModel.h"
#include "MvModelFactory.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// A registry stand-in: makes plain pages and items, names them uniquely, and can be told to fail
// for chosen source items (by the name the copy would be made for) to exercise failed copies.
class FakeModule : public QObject, public MvModelFactory
{
public:
    MvPageModel *createPageModel(QObject *parent, const QVariantMap &props) override
    {
        auto *page = new MvPageModel(parent);
        page->setObjectName(QStringLiteral("page%1").arg(++m_made));
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            page->setProperty(it.key().toUtf8().constData(), it.value());
        page->setModule(this);
        return page;
    }

    MvItemModel *createItemModel(int type, QObject *parent, const QVariantMap &) override
    {
        if (m_failTypes.contains(type))
            return nullptr;
        auto *item = new MvItemModel(parent);
        item->setObjectName(QStringLiteral("item%1").arg(++m_made));
        item->setType(type);
        item->setModule(this);
        return item;
    }

    // Items of these types cannot be made.
    QSet<int> m_failTypes;

private:
    int m_made = 0;
};

// A scene with a 1920 x 1080 viewport, a command stack and one page, the way the editor sets
// one up; items are made directly with their geometry.
class SceneFixture
{
public:
    SceneFixture()
    {
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(&module);
        page = scene.insertPage();
    }

    MvItemModel *addItem(const QRectF &rect, double z = 0, const QString &name = QString())
    {
        auto *item = new MvItemModel;
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setZ(z);
        item->setObjectName(name);
        page->items()->append(item);
        return item;
    }

    // Runs `edit` inside one committed transaction.
    template <typename F>
    void inTransaction(F edit, const QString &title = QStringLiteral("Edit"))
    {
        XTransaction *t = scene.createTransaction(title);
        edit();
        t->commit();
    }

    FakeModule module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
};
