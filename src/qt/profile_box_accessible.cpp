// SPDX-License-Identifier: MIT
#include "qt/profile_box_accessible.h"

#include "qt/profile_box.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

#include <cstddef>
#include <vector>

namespace {

// Gives a ProfileBox the ComboBox role, with the box's accessible name as its name and the text it
// shows as its value.
class ProfileBoxInterface final : public QAccessibleWidget {
public:
    explicit ProfileBoxInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // Only Name and Value are answered here; every other kind of text falls through to
        // QAccessibleWidget.
        if (kind == QAccessible::Name)
            return Box()->accessibleName();
        if (kind == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // The list of entries first, then the field, as Qt's own combo box has them.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto children = Children();
        // Children() is rebuilt on each call, so an index past the end, or the field's index on a
        // box without a line edit, gives null instead of reading out of range.
        return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Matched by pointer against the list's and the field's interfaces; any other interface
        // gives -1.
        const auto children = Children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i] == child)
                return static_cast<int>(i);
        return -1;
    }

    // Opening the list, as the keyboard's Alt+Down does; the focus as any widget takes it.
    QStringList actionNames() const override { return QStringList {showMenuAction(), pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        // Both action names toggle the list: if the view is visible it closes, otherwise it opens.
        // showPopup is virtual, so on a ProfileBox its opening callback runs before the list
        // shows.
        if (name == showMenuAction() || name == pressAction()) {
            if (Box()->view()->isVisible())
                Box()->hidePopup();
            else
                Box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    // The list always comes first. The field is added only when the box has a line edit, so there
    // are zero to two children.
    std::vector<QAccessibleInterface*> Children() const
    {
        std::vector<QAccessibleInterface*> children;
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Box()->view()))
            children.push_back(list);
        if (Box()->lineEdit())
            if (QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Box()->lineEdit()))
                children.push_back(field);
        return children;
    }
};

} // namespace

// The class name is ignored and the dynamic_cast decides. Subclasses of ProfileBox get this
// interface too, and any other object gets null, which leaves Qt to its other factories.
QAccessibleInterface* ProfileBoxAccessible(const QString&, QObject* object)
{
    if (auto* box = dynamic_cast<ProfileBox*>(object))
        return new ProfileBoxInterface(box);
    return nullptr;
}
