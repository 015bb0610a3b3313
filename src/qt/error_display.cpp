#include "error_display.h"

#include "platform/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace optswitch {

namespace {

ErrorBoxRecorder& Recorder()
{
    static ErrorBoxRecorder recorder;
    return recorder;
}

} // namespace

void SetErrorBoxRecorder(ErrorBoxRecorder recorder)
{
    Recorder() = std::move(recorder);
}

void ShowErrorBox(QWidget* owner, const QString& caption, const QString& text)
{
    if (Recorder()) {
        Recorder()(caption, text);
        return;
    }
    QMessageBox::critical(owner, caption, text, QMessageBox::Ok);
}

std::string DefaultErrorText(const std::string& errorText)
{
    if (!errorText.empty() && static_cast<unsigned char>(errorText.back()) > '.')
        return errorText + ".";
    return errorText;
}

void ShowDefaultError(QWidget* owner, const std::string& errorText)
{
    const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const std::string title = ApplicationTitle(QFile::encodeName(programFile).toStdString());
    ShowErrorBox(owner, QString::fromLocal8Bit(title), QString::fromLocal8Bit(DefaultErrorText(errorText)));
}

} // namespace optswitch
