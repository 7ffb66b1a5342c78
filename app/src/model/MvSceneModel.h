#pragma once

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "XCommandStack.h"
#include "XQmlDataModel.h"
#include "XTransactionHost.h"
#include "XTransactionStub.h"

class XTransaction;

// The document: its pages (in `pages`, also the scene's default QML list), metadata, the
// viewport pages are shown in, and the transaction host through which every edit of the
// document is recorded on the command stack. Items and pages find the open transaction through
// the chain item -> item list -> page -> page list -> scene.
//
// Page operations go through the transactional page list, so they are recorded while a
// transaction is open; the scene revision is counted after each insert, copy, move and delete
// (not on their undo and redo) and set back to 0 by reset().
//
// Bad indexes, a missing registry or a failed creation give null (or do nothing); an index past
// the end appends where inserting is asked for.
class MvSceneModel : public XQmlDataModel, public XTransactionHost, public XTransactionStub
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSceneModel)

    Q_PROPERTY(MvModule *module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(MvPageModelList *pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
    Q_PROPERTY(QUrl sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(QUrl dataFolder READ dataFolder WRITE setDataFolder NOTIFY dataDirUrlChanged)
    Q_PROPERTY(QString author READ author WRITE setAuthor NOTIFY authorChanged)
    Q_PROPERTY(QString creator READ creator WRITE setCreator NOTIFY creatorChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QSizeF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(XCommandStack *commandStack READ commandStack WRITE setCommandStack NOTIFY commandStackChanged)

public:
    explicit MvSceneModel(QObject *parent = nullptr);
    ~MvSceneModel() override;

    MvModule *module() const { return m_module; }
    void setModule(MvModule *module);
    MvPageModelList *pages() const { return m_pages; }
    int pageCount() const { return m_pages->count(); }

    QUrl sourceUrl() const { return m_sourceUrl; }
    void setSourceUrl(const QUrl &url);
    QUrl dataFolder() const { return m_dataFolder; }
    // Stored with exactly one trailing "/" (an empty URL stays empty).
    void setDataFolder(const QUrl &url);
    QString author() const { return m_author; }
    void setAuthor(const QString &author);
    QString creator() const { return m_creator; }
    void setCreator(const QString &creator);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    // (-1, -1) until the scene loader gives its viewport (1920 x 1080 in the editor).
    QSizeF viewport() const { return m_viewport; }
    void setViewport(const QSizeF &viewport);

    // The host's stack; setting another one hands it to the host.
    using XTransactionHost::commandStack;
    void setCommandStack(XCommandStack *stack);

    // Change counter of the page list (internal to the document model).
    quint32 revision() const { return m_revision; }
    void bumpRevision();

    Q_INVOKABLE XTransaction *transaction() const;
    Q_INVOKABLE XTransaction *createTransaction(const QString &title);

    // ---- pages --------------------------------------------------------------------------------

    // -1 when absent.
    Q_INVOKABLE int indexOfPage(MvPageModel *page) const;
    // Null outside 0..pageCount-1.
    Q_INVOKABLE MvPageModel *page(int at) const;
    Q_INVOKABLE MvPageModel *findPage(const QString &name) const;

    // A new page from the registry with `props`, inserted at `at` (appended when out of range).
    Q_INVOKABLE MvPageModel *insertPage(int at, const QVariantMap &props);
    Q_INVOKABLE MvPageModel *insertPage(int at);
    Q_INVOKABLE MvPageModel *insertPage();
    // A copy of page `from` (items with valid content), `props` written to it, its items and
    // groups renamed "<name before the first @>@<new page name>", inserted at `to` (appended
    // when out of range).
    Q_INVOKABLE MvPageModel *copyPage(int from, int to, const QVariantMap &props);
    Q_INVOKABLE MvPageModel *copyPage(int from, int to);
    Q_INVOKABLE MvPageModel *copyPage(int from);
    // Moves page `from` to index `to`; null (and nothing moved or counted) when either index is
    // outside 0..pageCount-1.
    Q_INVOKABLE MvPageModel *movePage(int from, int to);
    // Removes page `at` (kept by the transaction for undo when one is open); the revision counts
    // the call even when nothing was removed.
    Q_INVOKABLE void deletePage(int at);
    // Removes every page (recorded when a transaction is open) and sets the revision to 0.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void moduleChanged();
    void pagesChanged();
    void pageCountChanged();
    void sourceUrlChanged();
    void dataDirUrlChanged();
    void authorChanged();
    void creatorChanged();
    void descriptionChanged();
    void viewportChanged();
    void commandStackChanged();

protected:
    void onCommandStackChanged() override;

private:
    static QString renamed(const QString &name, const QString &pageName);

    QPointer<MvModule> m_module;
    MvPageModelList *m_pages;
    QUrl m_sourceUrl;
    QUrl m_dataFolder;
    QString m_author;
    QString m_creator;
    QString m_description;
    QSizeF m_viewport{-1, -1};
    quint32 m_revision = 0;
};
