/*
 * Exposes a participant to QML, under the type name MVLMember, as a set of bindable properties.
 * Each property joins an inline getter, a setter defined in the .cpp file and a notify signal, and
 * the signal is what makes bindings read the getter again. State arrives through the setters and
 * is held in plain private fields, so writing a field directly would leave bindings showing the
 * old value. The member id stands apart: it has no property and reaches QML through objectName.
 */
#pragma once

#include "XQmlDataModel.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One participant of a room: name, picture, role and live state. The member id is the object's
// name, so that lists find members by it. Setters emit only on a change.
class MvMember : public XQmlDataModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMember)
    Q_PROPERTY(bool isSelf READ isSelf WRITE setIsSelf NOTIFY isSelfChanged)
    Q_PROPERTY(bool isHost READ isHost WRITE setIsHost NOTIFY isHostChanged)
    Q_PROPERTY(bool isTeacher READ isTeacher WRITE setIsTeacher NOTIFY isTeacherChanged)
    Q_PROPERTY(bool isOnline READ isOnline WRITE setIsOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(bool isMicOpened READ isMicOpened WRITE setIsMicOpened NOTIFY isMicOpenedChanged)
    Q_PROPERTY(bool isCamOpened READ isCamOpened WRITE setIsCamOpened NOTIFY isCamOpenedChanged)
    Q_PROPERTY(bool isHandRaised READ isHandRaised WRITE setIsHandRaised NOTIFY isHandRaisedChanged)
    Q_PROPERTY(bool isPinned READ isPinned WRITE setIsPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(bool isEditable READ isEditable WRITE setIsEditable NOTIFY isEditableChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(QUrl clientImageUrl READ clientImageUrl WRITE setClientImageUrl NOTIFY clientImageUrlChanged)
    Q_PROPERTY(bool canOpenMic READ canOpenMic WRITE setCanOpenMic NOTIFY canOpenMicChanged)
    Q_PROPERTY(bool canOpenCam READ canOpenCam WRITE setCanOpenCam NOTIFY canOpenCamChanged)
    Q_PROPERTY(bool canRaiseHand READ canRaiseHand WRITE setCanRaiseHand NOTIFY canRaiseHandChanged)
    Q_PROPERTY(QString raiseHandTime READ raiseHandTime WRITE setRaiseHandTime NOTIFY raiseHandTimeChanged)
    Q_PROPERTY(int raiseHandOrder READ raiseHandOrder WRITE setRaiseHandOrder NOTIFY raiseHandOrderChanged)
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY markColorChanged)

public:
    explicit MvMember(QObject *parent = nullptr);

    // Neither a property nor invokable, so QML cannot call it; there the id is read as objectName.
    QString memberId() const;
    // Also the object name.
    void setMemberId(const QString &id);

    bool isSelf() const { return m_isSelf; }
    void setIsSelf(bool value);
    bool isHost() const { return m_isHost; }
    void setIsHost(bool value);
    bool isTeacher() const { return m_isTeacher; }
    void setIsTeacher(bool value);
    bool isOnline() const { return m_isOnline; }
    void setIsOnline(bool value);
    bool isMicOpened() const { return m_isMicOpened; }
    void setIsMicOpened(bool value);
    bool isCamOpened() const { return m_isCamOpened; }
    void setIsCamOpened(bool value);
    bool isHandRaised() const { return m_isHandRaised; }
    void setIsHandRaised(bool value);
    bool isPinned() const { return m_isPinned; }
    void setIsPinned(bool value);
    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool value);
    QString clientName() const { return m_clientName; }
    void setClientName(const QString &value);
    QUrl clientImageUrl() const { return m_clientImageUrl; }
    void setClientImageUrl(const QUrl &value);
    // Kept apart from isMicOpened: setting this to false leaves that flag as it is.
    bool canOpenMic() const { return m_canOpenMic; }
    void setCanOpenMic(bool value);
    bool canOpenCam() const { return m_canOpenCam; }
    void setCanOpenCam(bool value);
    bool canRaiseHand() const { return m_canRaiseHand; }
    void setCanRaiseHand(bool value);
    QString raiseHandTime() const { return m_raiseHandTime; }
    void setRaiseHandTime(const QString &value);
    int raiseHandOrder() const { return m_raiseHandOrder; }
    void setRaiseHandOrder(int value);
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &value);

Q_SIGNALS:
    // The signals carry no value; a slot calls the matching getter, which already returns the new
    // one.
    void isSelfChanged();
    void isHostChanged();
    void isTeacherChanged();
    void isOnlineChanged();
    void isMicOpenedChanged();
    void isCamOpenedChanged();
    void isHandRaisedChanged();
    void isPinnedChanged();
    void isEditableChanged();
    void clientNameChanged();
    void clientImageUrlChanged();
    void canOpenMicChanged();
    void canOpenCamChanged();
    void canRaiseHandChanged();
    void raiseHandTimeChanged();
    void raiseHandOrderChanged();
    void markColorChanged();

private:
    QString m_memberId;
    // The state flags start false, so setting one to false on a new member emits nothing.
    bool m_isSelf = false;
    bool m_isHost = false;
    bool m_isTeacher = false;
    bool m_isOnline = false;
    bool m_isMicOpened = false;
    bool m_isCamOpened = false;
    bool m_isHandRaised = false;
    bool m_isPinned = false;
    bool m_isEditable = false;
    QString m_clientName;
    QUrl m_clientImageUrl;
    // The three "can" flags start true, unlike the state flags: a new member may do these things
    // until a setter says otherwise, and a first call with false does emit.
    bool m_canOpenMic = true;
    bool m_canOpenCam = true;
    bool m_canRaiseHand = true;
    // Kept as given text, neither parsed nor checked here.
    QString m_raiseHandTime;
    // Starts at 0, so a first setRaiseHandOrder(0) is silent while setRaiseHandOrder(1) stores 1
    // and emits.
    int m_raiseHandOrder = 0;
    // Black rather than a default QColor, which would be invalid; markColor therefore returns a
    // valid colour before the first call to setMarkColor.
    QColor m_markColor = Qt::black;
};
