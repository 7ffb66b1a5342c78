#include "MvItemModel.h"

MvItemModel::MvItemModel(QObject *parent) : QObject(parent), XTransactionStub(this) {}
