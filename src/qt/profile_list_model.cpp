// SPDX-License-Identifier: MIT
#include "qt/profile_list_model.h"

#include "qt/shown_text.h"
#include "qt/visible_controls.h"

void ProfileListModel::SetNames(std::vector<std::string> names)
{
    // A full model reset makes attached views drop their current index and reread every row. The
    // names are moved in, not copied.
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int ProfileListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(names_.size()))
        return {};
    const std::string& name = names_[static_cast<std::size_t>(index.row())];
    // Display and Edit give the same text, so the box's field matches its list. UserRole carries
    // the raw folder-name bytes.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return VisibleControls(ShownText(name)); // one entry, one line
    if (role == Qt::UserRole)
        return QByteArray::fromStdString(name);
    return {};
}
