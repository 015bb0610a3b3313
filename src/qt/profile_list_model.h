#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The profile box's entries: the folder names as the file system gives them (Qt::UserRole, bytes)
// and as the window shows them (the locale's reading of those bytes, made only when asked for).
class ProfileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void SetNames(std::vector<std::string> names);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> names_;
};
