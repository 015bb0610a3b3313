// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The profile box's entries: the folder names as the file system gives them (NameAt, and
// Qt::UserRole as bytes) and as the window shows them (ShownText of those bytes, made only when
// asked for). Two names may show alike: the entry, never its shown text, says which folder it is.
class ProfileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void SetNames(std::vector<std::string> names);
    const std::string& NameAt(int row) const { return names_.at(static_cast<std::size_t>(row)); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> names_;
};
