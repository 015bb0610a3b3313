// SPDX-License-Identifier: MIT
#include "qt/file_follower.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

using namespace optswitch;

namespace {

// The path without its final separators ("/" stays "/").
std::string WithoutFinalSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder that holds the entry `path` names, by the path's text: the name that another program
// renames or removes lives there.
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a watch set when the path stood for `at` still watches what the path stands for now.
bool SameEntry(const FileFingerprint& at, const FileFingerprint& now)
{
    return at.exists && now.exists && at.identity == now.identity && at.device == now.device;
}

} // namespace

FileFollower::FileFollower(QObject* parent)
    : QObject(parent)
    , watcher_(new QFileSystemWatcher(this))
    , delay_(new QTimer(this))
{
    delay_->setSingleShot(true);
    connect(delay_, &QTimer::timeout, this, [this] {
        rule_.Looked();
        emit Changed();
    });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Noticed(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Noticed(); });
}

void FileFollower::Noticed()
{
    delay_->start(rule_.Noticed(ChangeDelay::Clock::now()));
}

void FileFollower::Follow(const std::vector<std::string>& paths)
{
    std::vector<std::string> wanted;
    for (const auto& given : paths) {
        for (const std::string& path : {WithoutFinalSeparator(given), ParentOf(WithoutFinalSeparator(given))})
            if (std::find(wanted.begin(), wanted.end(), path) == wanted.end())
                wanted.push_back(path);
    }

    // Watches of paths no longer wanted, and of paths that now stand for another entry (or for
    // none), are dropped first: the system's watch of the old entry tells nothing of the new one.
    QStringList dropped;
    for (auto it = watched_.begin(); it != watched_.end();) {
        const bool keep = std::find(wanted.begin(), wanted.end(), it->first) != wanted.end()
            && SameEntry(it->second.at, FingerprintOf(it->first));
        if (keep) {
            ++it;
            continue;
        }
        dropped << it->second.name;
        it = watched_.erase(it);
    }
    if (!dropped.isEmpty())
        watcher_->removePaths(dropped);

    // A watch the system ended by itself (its entry deleted) is set again too.
    const QStringList armed = Armed();
    bool armedAny = false;
    for (const auto& path : wanted) {
        const auto known = watched_.find(path);
        if (known != watched_.end() && armed.contains(known->second.name))
            continue;
        const FileFingerprint now = FingerprintOf(path);
        if (!now.exists)
            continue; // its parent tells when it comes
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        if (known != watched_.end())
            watcher_->removePath(name);
        if (watcher_->addPath(name)) {
            watched_[path] = Watched {name, now};
            armedAny = true;
        }
    }
    // What changed before a new watch began (between the old one's end, or the owner's last look,
    // and now) is told as a change: the owner looks once more, which costs a status call per file
    // when nothing changed.
    if (armedAny)
        Noticed();
}

QStringList FileFollower::Armed() const
{
    return watcher_->files() + watcher_->directories();
}
