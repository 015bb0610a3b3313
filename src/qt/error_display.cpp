// SPDX-License-Identifier: MIT
#include "qt/error_display.h"

#include "window/application_title.h"
#include "qt/shown_text.h"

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
    // The text often holds a folder name, which may look like markup ("Z<h1>Big"): it is shown
    // as the characters it is, never as rich text.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString ApplicationTitleText()
{
    const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return ShownText(ApplicationTitle(QFile::encodeName(programFile).toStdString()));
}

void ShowDefaultError(QWidget* owner, const std::string& errorText)
{
    ShowErrorBox(owner, ApplicationTitleText(), ShownText(DefaultErrorText(errorText)));
}

} // namespace optswitch
