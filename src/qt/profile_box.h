// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

#include <functional>
#include <utility>

// The profile box: a combo box that says when its list is about to open, so that the list can be
// read afresh before the user sees it. The main window's design (main_window.ui) uses it in place
// of a plain QComboBox.
class ProfileBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // `opening` runs each time the list is about to drop, before it is shown.
    void OnOpening(std::function<void()> opening) { opening_ = std::move(opening); }

    void showPopup() override
    {
        if (opening_)
            opening_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> opening_;
};
