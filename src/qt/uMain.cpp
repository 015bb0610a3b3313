#include "uMain.h"

#include "error_display.h"
#include "platform/date_time_text.h"
#include "platform/errors.h"
#include "profile_list_model.h"
#include "profiles.h"
#include "ui_uMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <iostream>

using namespace optswitch;

namespace {

constexpr int RowLeft = 10;
constexpr int RowTop = 10;
constexpr int RowWidth = 400;
constexpr int RowHeight = 40;

QString Shown(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const QString StartupErrorCaption = QStringLiteral("Hiba");
const QString StartupErrorText = QString::fromUtf8("A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!");

} // namespace

TfMain::TfMain(const std::string& appDir, QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::TfMain>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setFixedSize(553, 289);
    move(198, 199);

    // The box reads its entries from the list of profile names itself: a thousand profiles cost
    // one list, not a thousand items.
    profileNames_ = new ProfileListModel(this);
    ui_->Profiles->setModel(profileNames_);
    ui_->Profiles->installEventFilter(this);
    ui_->Profiles->lineEdit()->installEventFilter(this);
    connect(ui_->Profiles, &QComboBox::editTextChanged, this, [this] { Guarded([this] { ProfilesChange(ui_->Profiles); }); });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(ui_->Button1); }); });

    config_.AppDir = appDir;
    try {
        FormCreate(this);
    } catch (const std::exception& error) {
        std::cerr << "optswitch: " << Describe(error) << std::endl;
        ShowErrorBox(this, StartupErrorCaption, StartupErrorText);
        startupFailed_ = true;
    }
}

TfMain::~TfMain() = default;

template <class Handler>
void TfMain::Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        std::cerr << "optswitch: " << Describe(error) << std::endl;
        ShowDefaultError(this, error.what());
    }
}

void TfMain::FormCreate(QObject*)
{
    LoadConfiguration(config_, config_.AppDir);
    InitOptions();
}

void TfMain::InitOptions()
{
    ScanConfiguration(config_, *this);
    ui_->SB->widget()->resize(RowLeft + RowWidth, config_.Options.OptionCount == 0 ? 0 : RowTop + RowHeight * config_.Options.OptionCount);

    AddLogEntry(NowText() + " : Log Started");
    AddLogEntry(NowText() + " : Root = \"" + config_.RootDir + "\"");
    for (const auto& name : config_.OptionNames)
        AddLogEntry(NowText() + " : New Option Added (\"" + name + "\")");

    {
        const QSignalBlocker quiet(ui_->Profiles);
        profileNames_->SetNames(ListProfiles(config_));
        ui_->Profiles->setCurrentIndex(0);
    }
    ProfilesChange(this);
}

void TfMain::AddLogEntry(const std::string& text)
{
    ui_->Log->addItem(Shown(text));
}

void TfMain::CreateRow(int slot, const std::string& caption)
{
    auto* frame = new QGroupBox(Shown(caption), ui_->SB->widget());
    frame->setGeometry(RowLeft, RowTop + RowHeight * slot, RowWidth, RowHeight);
    OptionGroups[slot] = frame;
    auto* on = new QRadioButton(QStringLiteral("Be"), frame);
    on->setGeometry(10, 20, 113, 17);
    auto* off = new QRadioButton(QStringLiteral("Ki"), frame);
    off->setGeometry(200, 20, 113, 17);
    OptionButtons[slot] = {on, off};
    // Rows are built before the window is first shown and appear with it.
}

void TfMain::SetOn(int slot)
{
    OptionButtons[slot][0]->setChecked(true);
}

void TfMain::SetOff(int slot)
{
    OptionButtons[slot][1]->setChecked(true);
}

bool TfMain::IsOn(int slot) const
{
    return OptionButtons[slot][0]->isChecked();
}

std::string TfMain::CurrentProfileName() const
{
    // A listed profile keeps the exact bytes of its folder's name, whatever the locale makes of them.
    const QString text = ui_->Profiles->currentText();
    const int index = ui_->Profiles->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        return ui_->Profiles->itemData(index).toByteArray().toStdString();
    return text.toLocal8Bit().toStdString();
}

void TfMain::ProfilesChange(QObject*)
{
    ApplyProfile(config_, CurrentProfileName(), *this);
}

void TfMain::Button1Click(QObject*)
{
    SaveProfile(config_, CurrentProfileName(), *this);
}

bool TfMain::ProfilesKeyPress(QObject*, const QKeyEvent& key)
{
    // Every typed character is dropped, so the box's text is only ever set by choosing an entry.
    // Keys without a character (arrows, page keys) still move through the list, and Tab still
    // moves the focus.
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return false;
    return !key.text().isEmpty();
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ui_->Profiles || watched == ui_->Profiles->lineEdit())
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress)
            return ProfilesKeyPress(watched, *key);
        // Editing shortcuts (Ctrl+V, Ctrl+Z ...) are typed characters too: keep them from the box.
        if (!key->text().isEmpty())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
