#include "MvPageModel.h"

MvPageModel::MvPageModel(QObject *parent) : QObject(parent), XTransactionStub(this) {}
