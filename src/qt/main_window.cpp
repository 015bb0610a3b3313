// SPDX-License-Identifier: MIT
#include "qt/main_window.h"

#include "qt/error_display.h"
#include "qt/file_follower.h"
#include "core/errors.h"
#include "qt/profile_box_accessible.h"
#include "qt/profile_list_model.h"
#include "qt/shown_text.h"
#include "qt/visible_controls.h"
#include "ui_main_window.h"
#include "window/window_design.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSessionManager>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>

using namespace optswitch;

namespace {

using design::RowHeight;
using design::RowLeft;
using design::RowTop;
using design::RowWidth;
// How long the window waits for its first drawing before it finishes its start without it.
constexpr int FinishStartMs = 250;
// The rows the panel shows before it is scrolled.
constexpr int FirstRows = (design::OptionPanel.height - RowTop + RowHeight - 1) / RowHeight;

// A text of several lines, each decoded on its own: a fixed message in UTF-8 may stand above a
// path written on Windows.
QString ShownLines(const std::string& text)
{
    QStringList lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.append(ShownText(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines.join('\n');
}

QRect Rect(const design::Box& box)
{
    return QRect(box.left, box.top, box.width, box.height);
}

} // namespace

MainWindow::MainWindow(const std::string& appDir, const std::string& notFoundHelp, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::MainWindow>())
{
    // config.ini and the profile folder are read while the controls are made.
    controller_.BeginStart(appDir);
    // The profile box's accessible interface, before anything asks for it.
    static const bool boxAccessible = [] {
        QAccessible::installFactory(ProfileBoxAccessible);
        return true;
    }();
    (void)boxAccessible;
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The form holds the controls; their places, sizes and captions come from the design both
    // windows draw.
    QFont windowFont = font();
    windowFont.setPixelSize(design::FontPixels);
    setFont(windowFont);
    setFixedSize(design::ClientWidth, design::ClientHeight);
    move(design::WindowLeft, design::WindowTop);
    setWindowTitle(QString::fromUtf8(design::Title));
    // Tests and probes find the controls by the names the design gives them.
    ui_->profileBox->setObjectName(QString::fromUtf8(design::object_name::ProfileBox));
    ui_->saveButton->setObjectName(QString::fromUtf8(design::object_name::SaveButton));
    ui_->optionPanel->setObjectName(QString::fromUtf8(design::object_name::OptionPanel));
    ui_->logFrame->setObjectName(QString::fromUtf8(design::object_name::LogFrame));
    ui_->logList->setObjectName(QString::fromUtf8(design::object_name::LogList));
    ui_->profileBox->setGeometry(Rect(design::ProfileBox));
    ui_->profileBox->setAccessibleName(QString::fromUtf8(design::ProfileBoxName));
    ui_->saveButton->setGeometry(Rect(design::SaveButton));
    ui_->saveButton->setText(QString::fromUtf8(design::SaveCaption));
    ui_->optionPanel->setGeometry(Rect(design::OptionPanel));
    ui_->logFrame->setGeometry(Rect(design::LogFrame));
    ui_->logFrame->setTitle(QString::fromUtf8(design::LogCaption));
    ui_->logList->setGeometry(Rect(design::LogList));

    // The box reads its entries from the list of profile names itself: a thousand profiles cost
    // one list, not a thousand items.
    profileNames_ = new ProfileListModel(this);
    ui_->profileBox->setModel(profileNames_);
    ui_->profileBox->installEventFilter(this);
    ui_->profileBox->lineEdit()->installEventFilter(this);
    // Where a platform names the box by its edit field, the field carries the name too.
    ui_->profileBox->lineEdit()->setAccessibleName(ui_->profileBox->accessibleName());
    // A profile is applied whenever the box's text changes by other means than typing (typed
    // characters are dropped), when its entry changes, and on every pick from the list, even of
    // the entry already shown: a user who picks a profile sees that profile's file.
    connect(ui_->profileBox, &QComboBox::editTextChanged, this, [this] { ProfileBoxSignal(); });
    connect(ui_->profileBox, &QComboBox::currentIndexChanged, this, [this] { ProfileBoxSignal(); });
    connect(ui_->profileBox, &QComboBox::activated, this, [this] { ProfileBoxSignal(); });
    // The list is read afresh each time it opens: a folder that appeared where no change notice
    // reaches us (a network share, a link whose target came into being) is offered all the same.
    ui_->profileBox->OnOpening([this] { controller_.ProfileListOpened(); });
    connect(ui_->saveButton, &QPushButton::clicked, this, [this] { controller_.SaveClicked(); });
    // The session's end asks like a close. The manager waits for the answer; Cancel holds the
    // session back.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!controller_.Unsaved())
            return;
        const bool mayAsk = manager.allowsInteraction();
        if (!SessionMayEnd(mayAsk))
            manager.cancel();
        if (mayAsk)
            manager.release();
    });

    // Another program's changes to the shown file, the profile root and config.ini reach the logic
    // through the system's change notices: nothing is looked at while nothing changes.
    follower_ = new FileFollower(this);
    connect(follower_, &FileFollower::Changed, this, [this] { FilesChanged(); });

    // The panel's content grows with each row.
    ui_->optionPanel->widget()->resize(RowLeft + RowWidth, 0);
    startupFailed_ = !controller_.Start(appDir, notFoundHelp);
    PutGatheredLog();

    // The keyboard starts in the profile box; Tab goes on through the rows (each built row takes
    // its place after the one before), to "Mentés" and the log.
    setTabOrder(ui_->profileBox, ui_->saveButton);
    setTabOrder(ui_->saveButton, ui_->logList);
    BuildRows(std::min(rowCount_, FirstRows));
    // Scrolling shows the rows below: they are all there by then.
    connect(ui_->optionPanel->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { BuildRows(rowCount_); });
    // A window that is not drawn soon (started hidden or minimised) finishes its start all the same.
    QTimer::singleShot(FinishStartMs, this, [this] { FinishStart(); });
    ui_->profileBox->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateRow(int slot, const std::string& caption)
{
    rows_[slot] = Row {VisibleControls(ShownText(caption))};
    rowCount_ = slot + 1;
    ui_->optionPanel->widget()->resize(RowLeft + RowWidth, RowTop + RowHeight * rowCount_);
    if (started_)
        BuildRows(rowCount_); // the window is up: no first drawing to wait for
}

void MainWindow::BuildRows(int end)
{
    while (builtRows_ < end)
        BuildRow(builtRows_++);
}

void MainWindow::BuildRow(int slot)
{
    const Row& row = rows_[slot];
    // A caption is data: an "&" in it is shown, not taken as a keyboard shortcut.
    auto* frame = new QGroupBox(QString(row.caption).replace('&', QStringLiteral("&&")), ui_->optionPanel->widget());
    // A caption longer than its row is cut on screen; the whole of it is at hand as the row's tip
    // (eventFilter shows it). A screen reader reads the whole caption as the row's name; a tip set
    // as the frame's tool tip would be read again as its description.
    if (frame->fontMetrics().horizontalAdvance(row.caption) > RowWidth - 20)
        frame->installEventFilter(this);
    frame->setGeometry(RowLeft, RowTop + RowHeight * slot, RowWidth, RowHeight);
    optionFrames_[slot] = frame;
    auto* on = new QRadioButton(QString::fromUtf8(design::OnCaption), frame);
    on->setGeometry(Rect(design::OnButton));
    auto* off = new QRadioButton(QString::fromUtf8(design::OffCaption), frame);
    off->setGeometry(Rect(design::OffButton));
    optionButtons_[slot] = {on, off};
    if (row.state != 0)
        optionButtons_[slot][row.state == 1 ? 0 : 1]->setChecked(true);
    frame->setEnabled(row.enabled);
    // A click changes what the next save writes: a later pick of the same profile applies it again.
    // Every way the user checks a button counts: the mouse, the keyboard and a screen reader's
    // Toggle action (which checks it without a click signal). A state the controller sets does not.
    for (QRadioButton* button : optionButtons_[slot])
        connect(button, &QRadioButton::toggled, this, [this, slot](bool checked) {
            if (!checked || settingRows_)
                return;
            justApplied_ = false;
            sessionAgreed_ = false;
            controller_.OptionClicked(slot);
        });
    setTabOrder(slot == 0 ? static_cast<QWidget*>(ui_->profileBox) : optionButtons_[slot - 1][1], on);
    setTabOrder(on, off);
    // Tab enters the row at its checked button (eventFilter).
    on->installEventFilter(this);
    off->installEventFilter(this);
    if (isVisible())
        frame->show();
}

QGroupBox* MainWindow::OptionFrame(int slot)
{
    BuildRows(slot + 1);
    return optionFrames_[slot];
}

QRadioButton* MainWindow::OnButton(int slot)
{
    BuildRows(slot + 1);
    return optionButtons_[slot][0];
}

QRadioButton* MainWindow::OffButton(int slot)
{
    BuildRows(slot + 1);
    return optionButtons_[slot][1];
}

bool MainWindow::event(QEvent* event)
{
    // The window's first drawing is on its way: the rest of the start waits until it is out.
    if (event->type() == QEvent::Paint && !finishScheduled_) {
        finishScheduled_ = true;
        QTimer::singleShot(0, this, [this] { FinishStart(); });
    }
    return QWidget::event(event);
}

void MainWindow::FinishStart()
{
    if (started_)
        return;
    started_ = true;
    // The rows out of sight are built, and the files watched: watching a folder costs the system a
    // walk over its entries, which ten thousand profiles make long. Whatever changed before the
    // watch began is looked for right after it.
    BuildRows(rowCount_);
    Watch(controller_.WatchedPaths());
    controller_.ShownFileMayHaveChanged();
    controller_.ProfileRootMayHaveChanged();
}

void MainWindow::SetOn(int slot)
{
    rows_[slot].state = 1;
    if (slot < builtRows_) {
        const QScopedValueRollback quiet(settingRows_, true);
        optionButtons_[slot][0]->setChecked(true);
    }
}

void MainWindow::SetOff(int slot)
{
    rows_[slot].state = 2;
    if (slot < builtRows_) {
        const QScopedValueRollback quiet(settingRows_, true);
        optionButtons_[slot][1]->setChecked(true);
    }
}

void MainWindow::SetNone(int slot)
{
    rows_[slot].state = 0;
    if (slot >= builtRows_)
        return;
    // Exclusive radio buttons cannot be unchecked one by one.
    const QScopedValueRollback quiet(settingRows_, true);
    for (QRadioButton* button : optionButtons_[slot]) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

bool MainWindow::IsOn(int slot) const
{
    return slot < builtRows_ ? optionButtons_[slot][0]->isChecked() : rows_[slot].state == 1;
}

void MainWindow::EnableRow(int slot, bool enabled)
{
    rows_[slot].enabled = enabled;
    if (slot < builtRows_)
        optionFrames_[slot]->setEnabled(enabled);
}

void MainWindow::FillProfiles(const std::vector<std::string>& names)
{
    const QSignalBlocker quiet(ui_->profileBox);
    profileNames_->SetNames(names);
    ui_->profileBox->setCurrentIndex(0);
}

void MainWindow::ShowProfileEntry(int entry)
{
    const QSignalBlocker quiet(ui_->profileBox);
    ui_->profileBox->setCurrentIndex(entry);
}

void MainWindow::Watch(const std::vector<std::string>& paths)
{
    if (started_) // the watch begins after the window's first drawing
        follower_->Follow(paths);
}

void MainWindow::FilesChanged()
{
    controller_.ShownFileMayHaveChanged();
    controller_.ProfileRootMayHaveChanged();
    Watch(controller_.WatchedPaths());
}

int MainWindow::PickedProfile() const
{
    // The entry shown as the box's current one is the folder it was listed from, whatever other
    // entry shows the same text; text put in by other means is the logic's to read.
    const int current = ui_->profileBox->currentIndex();
    return current >= 0 && ui_->profileBox->itemText(current) == ui_->profileBox->currentText() ? current : -1;
}

std::string MainWindow::ShownProfileText() const
{
    return ui_->profileBox->currentText().toStdString();
}

void MainWindow::ProfileBoxSignal()
{
    const ProfileChoice choice {PickedProfile(), ShownProfileText()};
    if (justApplied_ && choice == applied_)
        return; // the same change, seen through another of the box's signals
    applied_ = choice;
    justApplied_ = true;
    // A pick reaches us while the dropped list is still open, holding the keyboard and the mouse:
    // a question about unsaved clicks must come after it has closed.
    if (controller_.Unsaved())
        ui_->profileBox->hidePopup();
    controller_.ProfilePicked();
    // The logic may have put the earlier entry back (the user kept unsaved clicks): the box's
    // other signals for this change then see it as the change already handled.
    applied_ = ProfileChoice {PickedProfile(), ShownProfileText()};
    EndOfChange();
}

void MainWindow::EndOfChange()
{
    // The box's signals for one change come one after the other, before the event loop turns
    // again; after that, a pick of the same entry is a new choice. (Posted only once the handler
    // and any error box it showed are done: an error box runs an event loop of its own.)
    if (justApplied_)
        QMetaObject::invokeMethod(
            this, [this] { justApplied_ = false; }, Qt::QueuedConnection);
}

void MainWindow::AddLogLine(const std::string& timeStamp, const std::string& text)
{
    // Each piece is decoded on its own: a time stamp in the locale's encoding may stand beside
    // a name written on Windows.
    const QString line = ShownText(timeStamp) + VisibleControls(ShownText(text));
    if (gatheringLog_) {
        startLog_.append(line);
        return;
    }
    ui_->logList->addItem(line);
    // The newest line is the one to read (a reload, a wait, a failed save): the list scrolls to it.
    ui_->logList->scrollToItem(ui_->logList->item(ui_->logList->count() - 1));
}

void MainWindow::PutGatheredLog()
{
    if (!gatheringLog_)
        return;
    gatheringLog_ = false;
    if (startLog_.isEmpty())
        return;
    ui_->logList->addItems(std::exchange(startLog_, {}));
    ui_->logList->scrollToItem(ui_->logList->item(ui_->logList->count() - 1));
}

void MainWindow::ShowDefaultError(const std::string& text)
{
    PutGatheredLog(); // a box or a turn of the event loop shows the log as it stands
    optswitch::ShowDefaultError(this, text);
}

void MainWindow::ShowStartupError(const std::string& caption, const std::string& text)
{
    PutGatheredLog(); // a box or a turn of the event loop shows the log as it stands
    // The text names files and folders, in whatever bytes their names have.
    ShowErrorBox(this, ShownText(caption), ShownLines(text));
}

void MainWindow::ShowUnsaved(bool unsaved)
{
    setWindowTitle(QString::fromUtf8(unsaved ? design::UnsavedTitle : design::Title));
}

UnsavedAnswer MainWindow::AskAboutUnsaved(const std::string& text)
{
    PutGatheredLog(); // a box or a turn of the event loop shows the log as it stands
    // The text holds a profile's name, which may look like markup: it is shown as it stands.
    QMessageBox box(QMessageBox::Warning, ApplicationTitleText(), VisibleControls(ShownText(text)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    // A letter of each answer takes it from the keyboard, as in the system's own boxes.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

void MainWindow::KeepAnsweringWhileWaiting()
{
    PutGatheredLog(); // a box or a turn of the event loop shows the log as it stands
    if (!waitCursor_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    // Paints, timers and the window system's requests go on; clicks and keys wait until the save
    // is done, so none starts a second save or changes a row in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::WaitEnded()
{
    if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

bool MainWindow::SessionMayEnd(bool mayAsk)
{
    sessionAgreed_ = !controller_.Unsaved() || !mayAsk || controller_.CloseRequested();
    return sessionAgreed_;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The session's end, once agreed to, closes the window without a second question about the
    // same clicks (another program may have held the session back: a new click asks again).
    if (startupFailed_ || sessionAgreed_ || controller_.CloseRequested())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::TypedIntoProfileBox(const QKeyEvent& key)
{
    // Keys without a character (arrows, page keys) still move through the list, and Tab still
    // moves the focus; every typed character goes to the logic, which drops it.
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.text().isEmpty())
        return false;
    const QList<uint> characters = key.text().toUcs4();
    bool dropped = true;
    for (const uint character : characters) {
        char32_t typed = character;
        controller_.FilterTypedKey(typed);
        dropped = dropped && typed == 0;
    }
    return dropped;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        for (int slot = 0; slot < builtRows_; ++slot)
            if (watched == optionFrames_[slot]) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), rows_[slot].caption, optionFrames_[slot]);
                return true;
            }
    // A row is one stop for Tab and Shift+Tab, entered as a radio group is: at its checked button,
    // where the arrow keys go on from. Qt enters it at the first button in the focus chain.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            for (int slot = 0; slot < builtRows_; ++slot)
                for (int which = 0; which < 2; ++which)
                    if (watched == optionButtons_[slot][which] && !optionButtons_[slot][which]->isChecked()
                        && optionButtons_[slot][1 - which]->isChecked()) {
                        optionButtons_[slot][1 - which]->setFocus(reason);
                        return false;
                    }
    }
    if ((watched == ui_->profileBox || watched == ui_->profileBox->lineEdit())
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress)
            return TypedIntoProfileBox(*key);
        // Editing shortcuts (Ctrl+V, Ctrl+Z ...) are typed characters too: keep them from the box.
        if (!key->text().isEmpty())
            return true;
    }
    // The wheel over a box the user is not working in scrolls past it: it never switches profile.
    if (watched == ui_->profileBox && event->type() == QEvent::Wheel && !ui_->profileBox->hasFocus()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
