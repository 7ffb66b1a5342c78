#pragma once

#include <QtQml/qqmlregistration.h>

#include "MvCloudCoordinator.h"
#include "MvCloudManager.h"
#include "MvCloudSnapshot.h"
#include "MvMember.h"
#include "MvMemberList.h"
#include "MvSqsProcessor.h"

// The room client's types in module "Mirvale": the room's coordinator of the canvas, the room
// client the room view makes, its members and their list, the event processor it holds, and the
// host's room snapshot.
struct MvRoomCloudCoordinatorForeign
{
    Q_GADGET
    QML_FOREIGN(MvCloudCoordinator)
    QML_NAMED_ELEMENT(MVLCloudCoordinator)
};

struct MvRoomCloudManagerForeign
{
    Q_GADGET
    QML_FOREIGN(MvCloudManager)
    QML_NAMED_ELEMENT(MVLCloudManager)
};

struct MvRoomMemberForeign
{
    Q_GADGET
    QML_FOREIGN(MvMember)
    QML_NAMED_ELEMENT(MVLMember)
};

struct MvRoomMemberListForeign
{
    Q_GADGET
    QML_FOREIGN(MvMemberList)
    QML_NAMED_ELEMENT(MvMemberList)
    QML_UNCREATABLE("the room client's member list")
};

struct MvRoomSqsProcessorForeign
{
    Q_GADGET
    QML_FOREIGN(MvSqsProcessor)
    QML_NAMED_ELEMENT(MVLSqsProcessor)
    QML_UNCREATABLE("owned by the room client")
};

struct MvRoomCloudSnapshotForeign
{
    Q_GADGET
    QML_FOREIGN(MvCloudSnapshot)
    QML_NAMED_ELEMENT(MVLCloudSnapshot)
};
