// SPDX-License-Identifier: MIT
#pragma once

#include "core/file_fingerprint.h"
#include "window/change_delay.h"

#include <QObject>

#include <map>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

// Follows files and folders by their paths, whatever comes to stand under those paths: a folder
// renamed away and another renamed in its place, a tree removed and made again, a symlink pointed
// elsewhere, a file that was for a moment a link to a folder. The system's change notices hold on
// to the file or folder they were set on, not to its name, so each path is watched together with
// its parent folder (which sees the name come and go), and after every look each path is armed
// again when the file or folder under it is another one (or when one came into being).
//
// A burst of notices is answered by one Changed() after the burst, and at least every
// ChangeDelay::MaxWait while it lasts. The owner looks at the files then and calls Follow() again.
class FileFollower : public QObject {
    Q_OBJECT

public:
    explicit FileFollower(QObject* parent = nullptr);

    // Follows these paths (bytes, a folder with or without its final separator) in place of those
    // followed before. A path that does not exist is followed through its parent until it does.
    // Costs a status call per path when nothing under them changed.
    void Follow(const std::vector<std::string>& paths);

    // The paths the system's notices are set on, for tests.
    QStringList Armed() const;

signals:
    // Something under the followed paths may have changed.
    void Changed();

private:
    void Noticed();

    // What a watched path stood for when its watch was set.
    struct Watched {
        QString name;
        optswitch::FileFingerprint at;
    };
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* delay_ = nullptr;
    optswitch::ChangeDelay rule_;
    std::map<std::string, Watched> watched_;
};
