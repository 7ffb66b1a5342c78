#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQmlComponent>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MvItemModel;
class MvModule;
class QQuickItem;

Q_MOC_INCLUDE("MvItemModel.h")
Q_MOC_INCLUDE("MvModule.h")
Q_MOC_INCLUDE(<QQuickItem>)

// One item kind of the registry: the kind's number and the two QML components that make its
// model and its view. The components are declarations; nothing is instantiated until a create
// call runs. An entry learns its module when a module's map takes it in. A view may instead be
// named by its file (`viewSource`): the file is then compiled by the first createView, so views
// that pull in heavy modules (multimedia, 3D) cost nothing until an item of their kind is shown.
//
// Declared in QML, an entry is added to its map before its properties are assigned (a compiled
// file assigns an enumeration-valued `type` late), so the map files it only once QML has
// completed it: isBeingBuilt() is true in between, and completed() marks the end.
class MvModuleItem : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(MVLModuleItem)
    Q_PROPERTY(MvModule *module READ module NOTIFY moduleChanged)
    Q_PROPERTY(Type type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QQmlComponent *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QUrl viewSource READ viewSource WRITE setViewSource NOTIFY viewSourceChanged)

public:
    // Item kinds. The numbers are stored in documents and room messages: never renumber, only
    // append. The fixed underlying type makes any number read from a file or a peer a valid
    // value to look up and reject, not just the ones the kinds happen to span.
    enum Type : int {
        TypeNone = 0,
        TypePolyline = 1,
        TypeCalligraphy = 2,
        TypePolygon = 3,
        TypeLine = 4,
        TypeRect = 5,
        TypeOval = 6,
        TypeText = 7,
        TypeVideo = 8,
        TypeImage = 9,
        TypeVectorImage = 10,
        TypeMemo = 11,
        TypeAudio = 12,
        TypeBookmark = 13,
        TypeYoutube = 14,
        TypeSlides = 15,
        TypeTable = 16,
        TypeThreeD = 17,
        TypeRevealer = 18,
    };
    Q_ENUM(Type)

    explicit MvModuleItem(QObject *parent = nullptr);
    ~MvModuleItem() override;

    // The module whose map holds this entry; a plain pointer the map keeps current.
    MvModule *module() const { return m_module; }
    // Called by the module when its map takes the entry in or lets it go.
    void setModule(MvModule *module);

    Type type() const { return m_type; }
    void setType(Type type);
    // Both read null once the component is destroyed.
    QQmlComponent *model() const { return m_model; }
    void setModel(QQmlComponent *model);
    QQmlComponent *view() const { return m_view; }
    void setView(QQmlComponent *view);
    // The view's file, resolved against the QML file that declares the entry. Used when `view`
    // is not set.
    QUrl viewSource() const { return m_viewSource; }
    void setViewSource(const QUrl &source);

    // A new model of this kind with `parent` and the initial properties `props` (written in
    // ascending name order; unknown names are ignored). It carries the entry's type and module
    // and a unique name, and its content is not rescaled while the initial size is written.
    // Null on failure, after a "[FAIL]" warning.
    Q_INVOKABLE MvItemModel *createModel(QObject *parent, const QVariantMap &props);
    Q_INVOKABLE MvItemModel *createModel(QObject *parent);
    // A new view of this kind, parented (also as an item) to `parent`. Null on failure.
    Q_INVOKABLE QQuickItem *createView(QQuickItem *parent);

    // Whether QML is still setting the entry up (between classBegin and componentComplete).
    bool isBeingBuilt() const { return m_isBeingBuilt; }

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    // QML has finished setting the entry up.
    void completed();
    void moduleChanged();
    void typeChanged();
    void modelChanged();
    void viewChanged();
    void viewSourceChanged();

private:
    // The view component, compiled from viewSource on first need. Null after a "[FAIL]" warning.
    QQmlComponent *viewComponent();

    MvModule *m_module = nullptr;
    Type m_type = TypeNone;
    bool m_isBeingBuilt = false;
    QPointer<QQmlComponent> m_model;
    QPointer<QQmlComponent> m_view;
    QUrl m_viewSource;
};
