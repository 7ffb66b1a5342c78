/*
 * Builds the document around one page list and sends edits down two routes: metadata setters go
 * through MvUndoable::assign, page operations through the list. The page operations open no
 * transaction themselves, so a caller who wants undo creates one first. Inserting and copying
 * finish the page before adding it to the list, whose itemInserted signal then links it to this
 * scene; the revision is bumped last. The shorter overloads only fill in -1, meaning append, and
 * empty properties.
 */
#include "MvSceneModel.h"

#include <QQmlProperty>

#include "MvModelFactory.h"
#include "MvUndoable.h"
#include "XS.h"
#include "XTransaction.h"

MvSceneModel::MvSceneModel(QObject *parent)
    : XQmlDataModel(parent),
      XTransactionHost(this),
      XTransactionStub(this),
      m_pages(new MvPageModelList(this))
{
    // The scene is the transaction source for itself and for the list, so metadata and page edits
    // made together join the same open transaction.
    setTransactionSource(this);
    m_pages->setTransactionSource(this);
    withDelegate(m_pages);
    connect(m_pages, &MvPageModelList::modelDataChanged, this, &MvSceneModel::pagesChanged);
    connect(m_pages, &MvPageModelList::countChanged, this, &MvSceneModel::pageCountChanged);
    // Driving the scene pointer from the list's signals also covers pages that QML adds or removes
    // directly on the list, bypassing the methods below.
    connect(m_pages, &MvPageModelList::itemInserted, this,
            [this](MvPageModel *page) { page->setScene(this); });
    connect(m_pages, &MvPageModelList::itemRemoved, this,
            [](MvPageModel *page) { page->setScene(nullptr); });
}

MvSceneModel::~MvSceneModel() = default;

void MvSceneModel::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    // The member is a QPointer: it turns null by itself when the module is destroyed, and
    // moduleChanged is not emitted then.
    m_module = module;
    Q_EMIT moduleChanged();
}

// ---- metadata ---------------------------------------------------------------------------------

void MvSceneModel::setSourceUrl(const QUrl &url)
{
    // The setter neither compares nor emits; the helper receives the member and its signal as
    // pointers and does the work for each metadata property in the same way.
    MvUndoable::assign(this, QStringLiteral("sourceUrl"), &MvSceneModel::m_sourceUrl, url,
                       &MvSceneModel::sourceUrlChanged, MvUndoable::Keep);
}

void MvSceneModel::setDataFolder(const QUrl &url)
{
    // The normal form of an empty URL would be "/", the file-system root: media names resolved
    // against it would leave the document. An empty folder stays empty.
    const QUrl folder = url.isEmpty() ? QUrl() : XS::baseUrl(url, true);
    MvUndoable::assign(this, QStringLiteral("dataFolderUrl"), &MvSceneModel::m_dataFolder, folder,
                       &MvSceneModel::dataDirUrlChanged, MvUndoable::Keep);
}

void MvSceneModel::setAuthor(const QString &author)
{
    MvUndoable::assign(this, QStringLiteral("author"), &MvSceneModel::m_author, author,
                       &MvSceneModel::authorChanged, MvUndoable::Keep);
}

void MvSceneModel::setCreator(const QString &creator)
{
    MvUndoable::assign(this, QStringLiteral("creator"), &MvSceneModel::m_creator, creator,
                       &MvSceneModel::creatorChanged, MvUndoable::Keep);
}

void MvSceneModel::setDescription(const QString &description)
{
    MvUndoable::assign(this, QStringLiteral("description"), &MvSceneModel::m_description,
                       description, &MvSceneModel::descriptionChanged, MvUndoable::Keep);
}

void MvSceneModel::setViewport(const QSizeF &viewport)
{
    MvUndoable::assign(this, QStringLiteral("viewport"), &MvSceneModel::m_viewport, viewport,
                       &MvSceneModel::viewportChanged, MvUndoable::Keep);
}

void MvSceneModel::setCommandStack(XCommandStack *stack)
{
    // Without the qualifier this would call itself. The change signal is left to
    // onCommandStackChanged, the host's hook.
    XTransactionHost::setCommandStack(stack);
}

void MvSceneModel::onCommandStackChanged()
{
    Q_EMIT commandStackChanged();
}

void MvSceneModel::bumpRevision()
{
    MvUndoable::bump(m_revision);
}

XTransaction *MvSceneModel::transaction() const
{
    return XTransactionHost::transaction();
}

XTransaction *MvSceneModel::createTransaction(const QString &title)
{
    return XTransactionHost::createTransaction(title);
}

// ---- pages ------------------------------------------------------------------------------------

int MvSceneModel::indexOfPage(MvPageModel *page) const
{
    return m_pages->indexOf(page);
}

MvPageModel *MvSceneModel::page(int at) const
{
    return m_pages->at(at);
}

MvPageModel *MvSceneModel::findPage(const QString &name) const
{
    return m_pages->findObject(name);
}

MvPageModel *MvSceneModel::insertPage(int at, const QVariantMap &props)
{
    // Null here means that no module was set or that it has since been destroyed.
    MvModelFactory *factory = m_module.data();
    if (!factory)
        return nullptr;
    MvPageModel *page = factory->createPageModel(this, props);
    if (!page)
        return nullptr;
    // With 3 pages, at = 1 inserts at index 1, while 3 or -1 appends; in an empty scene every
    // index appends.
    if (at < 0 || at >= pageCount())
        m_pages->append(page);
    else
        m_pages->insert(at, page);
    bumpRevision();
    return page;
}

MvPageModel *MvSceneModel::insertPage(int at)
{
    return insertPage(at, {});
}

MvPageModel *MvSceneModel::insertPage()
{
    return insertPage(-1, {});
}

QString MvSceneModel::renamed(const QString &name, const QString &pageName)
{
    // With page name "p2", both "title@p1" and plain "title" become "title@p2", and "a@b@c"
    // becomes "a@p2". An empty name would become "@p2".
    return name.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') + pageName;
}

MvPageModel *MvSceneModel::copyPage(int from, int to, const QVariantMap &props)
{
    MvPageModel *source = page(from);
    if (!source)
        return nullptr;
    // The copies are paired with their sources as they are made: an item whose copy fails is
    // left out without shifting the names of the ones after it.
    QList<MvPageModel::ItemPair> pairs;
    MvPageModel *copy = source->clone(this, &pairs);
    if (!copy)
        return nullptr;
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        QQmlProperty::write(copy, it.key(), it.value());
    // Read only after the properties are written: an objectName in props renames the copy, and its
    // items must carry that new name.
    const QString pageName = copy->objectName();
    for (const auto &[item, itemCopy] : pairs) {
        itemCopy->setObjectName(renamed(item->objectName(), pageName));
        // Ungrouped items must stay so: renaming an empty group would put them all into one group
        // called "@" plus the page name.
        if (!item->groupName().isEmpty())
            itemCopy->setGroupName(renamed(item->groupName(), pageName));
    }
    // The copy joins the list only now, so receivers of itemInserted see its final names. It is
    // not yet in pageCount: with 3 pages, to = 3 appends.
    if (to < 0 || to >= pageCount())
        m_pages->append(copy);
    else
        m_pages->insert(to, copy);
    bumpRevision();
    return copy;
}

MvPageModel *MvSceneModel::copyPage(int from, int to)
{
    return copyPage(from, to, {});
}

MvPageModel *MvSceneModel::copyPage(int from)
{
    return copyPage(from, -1, {});
}

MvPageModel *MvSceneModel::movePage(int from, int to)
{
    MvPageModel *moved = page(from);
    // Stricter than inserting: with 3 pages, to = 2 is the last valid target and 3 is refused
    // instead of meaning the end. Equal indexes pass and still count as a change.
    if (!moved || to < 0 || to >= pageCount())
        return nullptr;
    m_pages->move(from, to);
    bumpRevision();
    return moved;
}

void MvSceneModel::deletePage(int at)
{
    m_pages->removeAt(at);
    bumpRevision();
}

void MvSceneModel::reset()
{
    m_pages->clear();
    // Zeroed after the clear, so a bump made by a receiver of the list's signals is wiped too.
    // Revision values may recur after a reset and can be compared only between resets.
    m_revision = 0;
}
