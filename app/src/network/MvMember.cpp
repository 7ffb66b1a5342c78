/*
 * Stores the state of one room participant and tells listeners about changes. Apart from
 * setMemberId, the setters share one pattern: an equal value returns early, otherwise the field is
 * stored first and the signal emitted after, so a slot or QML binding that reads the getter back
 * sees the new value. No setter touches another setter's field, so code that changes related state
 * calls several of them.
 */
#include "MvMember.h"

MvMember::MvMember(QObject *parent) : XQmlDataModel(parent) {}

QString MvMember::memberId() const
{
    return m_memberId;
}

void MvMember::setMemberId(const QString &id)
{
    // There is no signal of its own here; a changed id is announced through QObject's
    // objectNameChanged.
    m_memberId = id;
    setObjectName(id);
}

void MvMember::setIsSelf(bool value)
{
    if (m_isSelf == value)
        return;
    m_isSelf = value;
    Q_EMIT isSelfChanged();
}

void MvMember::setIsHost(bool value)
{
    if (m_isHost == value)
        return;
    m_isHost = value;
    Q_EMIT isHostChanged();
}

void MvMember::setIsTeacher(bool value)
{
    if (m_isTeacher == value)
        return;
    m_isTeacher = value;
    Q_EMIT isTeacherChanged();
}

void MvMember::setIsOnline(bool value)
{
    if (m_isOnline == value)
        return;
    m_isOnline = value;
    Q_EMIT isOnlineChanged();
}

void MvMember::setIsMicOpened(bool value)
{
    if (m_isMicOpened == value)
        return;
    m_isMicOpened = value;
    Q_EMIT isMicOpenedChanged();
}

void MvMember::setIsCamOpened(bool value)
{
    if (m_isCamOpened == value)
        return;
    m_isCamOpened = value;
    Q_EMIT isCamOpenedChanged();
}

// Lowering the hand leaves m_raiseHandTime and m_raiseHandOrder as they were; a caller that wants
// them cleared sets them itself.
void MvMember::setIsHandRaised(bool value)
{
    if (m_isHandRaised == value)
        return;
    m_isHandRaised = value;
    Q_EMIT isHandRaisedChanged();
}

void MvMember::setIsPinned(bool value)
{
    if (m_isPinned == value)
        return;
    m_isPinned = value;
    Q_EMIT isPinnedChanged();
}

void MvMember::setIsEditable(bool value)
{
    if (m_isEditable == value)
        return;
    m_isEditable = value;
    Q_EMIT isEditableChanged();
}

void MvMember::setClientName(const QString &value)
{
    // A null and an empty QString compare equal, so clearing an unset name emits nothing.
    if (m_clientName == value)
        return;
    m_clientName = value;
    Q_EMIT clientNameChanged();
}

void MvMember::setClientImageUrl(const QUrl &value)
{
    if (m_clientImageUrl == value)
        return;
    m_clientImageUrl = value;
    Q_EMIT clientImageUrlChanged();
}

void MvMember::setCanOpenMic(bool value)
{
    if (m_canOpenMic == value)
        return;
    m_canOpenMic = value;
    Q_EMIT canOpenMicChanged();
}

void MvMember::setCanOpenCam(bool value)
{
    if (m_canOpenCam == value)
        return;
    m_canOpenCam = value;
    Q_EMIT canOpenCamChanged();
}

void MvMember::setCanRaiseHand(bool value)
{
    if (m_canRaiseHand == value)
        return;
    m_canRaiseHand = value;
    Q_EMIT canRaiseHandChanged();
}

void MvMember::setRaiseHandTime(const QString &value)
{
    if (m_raiseHandTime == value)
        return;
    m_raiseHandTime = value;
    Q_EMIT raiseHandTimeChanged();
}

void MvMember::setRaiseHandOrder(int value)
{
    if (m_raiseHandOrder == value)
        return;
    m_raiseHandOrder = value;
    Q_EMIT raiseHandOrderChanged();
}

void MvMember::setMarkColor(const QColor &value)
{
    // QColor equality includes the colour spec, so the same shade given as HSV instead of RGB
    // counts as a change.
    if (m_markColor == value)
        return;
    m_markColor = value;
    Q_EMIT markColorChanged();
}
