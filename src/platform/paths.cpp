/*
 * Gives the program's folder as file-name bytes ending in "/", and turns backslashes into "/"
 * except on Windows.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace optswitch {

std::string ProgramFolder()
{
    std::string folder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    // An empty folder name becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string NativePath(std::string path)
{
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

} // namespace optswitch
