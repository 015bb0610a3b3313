// SPDX-License-Identifier: MIT
#include "core/save/save_transaction.h"

#include "core/errors.h"
#include "core/save/rollback_journal.h"

#include <algorithm>
#include <thread>

namespace optswitch {

namespace {

using Clock = std::chrono::steady_clock;

// How often a file that does not hold still is looked at again: well inside the pauses of a
// writer that writes a file in pieces.
constexpr std::chrono::milliseconds LookAgain {5};

std::string DurationText(std::chrono::milliseconds duration)
{
    const auto count = duration.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds") : std::to_string(count) + " ms";
}

bool SameFile(const FileFingerprint& a, const FileFingerprint& b)
{
    return a.identity == b.identity && a.device == b.device && a.exists == b.exists;
}

SaveTiming& DefaultTiming()
{
    static SaveTiming timing;
    return timing;
}

} // namespace

SaveTiming DefaultSaveTiming()
{
    return DefaultTiming();
}

void SetDefaultSaveTiming(const SaveTiming& timing)
{
    DefaultTiming() = timing;
}

SaveTransaction::SaveTransaction(const std::string& path, SaveObserver& observer, files::System& system, Timing timing)
    : path_(path)
    , system_(system)
    , observer_(observer)
    , timing_(timing)
    , lock_(std::make_unique<FileLock>(path, observer, system))
{
    RecoverInterruptedSave(path, observer, system);
    target_ = system_.FollowLinks(path_);
    seen_ = HoldStill(Clock::now() + timing_.patience);
}

FileReplacement& SaveTransaction::Output()
{
    if (!output_)
        output_ = std::make_unique<FileReplacement>(path_, system_);
    return *output_;
}

void SaveTransaction::Restart()
{
    output_.reset(); // the first new content is discarded before another is made
    Output();
}

void SaveTransaction::Commit()
{
    if (!TryCommit()) {
        output_.reset();
        ThrowCreateError(path_, "Another program changed this file while it was being saved; it was left as that program wrote it");
    }
}

void SaveTransaction::Save(const std::function<bool()>& merge)
{
    const auto deadline = Clock::now() + timing_.patience;
    for (bool first = true;; first = false) {
        if (!first) {
            target_ = system_.FollowLinks(path_);
            if (!SameFile(system_.FingerprintOf(target_), seen_)) {
                // Another program put another file under the name: that file's lock is the one
                // that keeps this program's other saves out, and it may hold a journal of its own.
                lock_.reset();
                lock_ = std::make_unique<FileLock>(path_, observer_, system_);
                RecoverInterruptedSave(path_, observer_, system_);
                target_ = system_.FollowLinks(path_);
            }
            seen_ = HoldStill(deadline);
        }
        output_.reset();
        const bool write = merge();
        if (write ? TryCommit() : StillAsRead())
            return;
        // The file moved under the read or before the commit: nothing was put in place.
        output_.reset();
        Wait(deadline);
    }
}

bool SaveTransaction::StillAsRead()
{
    return IsTheFileRead(target_);
}

bool SaveTransaction::IsTheFileRead(const std::string& at)
{
    FileFingerprint now = system_.FingerprintOf(at);
    if (at != target_)
        now.changeTime = seen_.changeTime;
    return now == seen_;
}

bool SaveTransaction::TryCommit()
{
    // The read is used only when the file did not change under it; the same holds at the very
    // last moment, checked by the replacement right before the rename or the first overwrite.
    if (!StillAsRead())
        return false;
    return Output().Commit([this](const std::string& at) { return IsTheFileRead(at); });
}

FileFingerprint SaveTransaction::HoldStill(Clock::time_point deadline)
{
    FileFingerprint seen = system_.FingerprintOf(target_);
    auto watchedSince = Clock::now();
    while (seen.exists) {
        // A file cut to nothing is how most programs begin to write a file again in place, and a
        // busy machine may hold such a writer back for a while before its first piece: an empty
        // file must be quiet for ten times as long.
        const auto period = seen.size == 0 ? timing_.quietPeriod * 10 : timing_.quietPeriod;
        // The file's own times tell how long it has been quiet; where they lie ahead of our clock
        // (a file server's clock), watching it for the quiet period tells instead.
        const long long quietFor = FingerprintClockNow() - std::max(seen.writeTime, seen.changeTime);
        if (quietFor >= std::chrono::duration_cast<std::chrono::nanoseconds>(period).count() || Clock::now() - watchedSince >= period)
            break;
        Wait(deadline);
        const FileFingerprint again = system_.FingerprintOf(target_);
        if (!(again == seen)) {
            seen = again;
            watchedSince = Clock::now();
        }
    }
    return seen;
}

void SaveTransaction::Wait(Clock::time_point deadline)
{
    const auto now = Clock::now();
    if (now >= deadline)
        ThrowKeepsChanging();
    if (waitStart_ == Clock::time_point {})
        waitStart_ = now;
    if (!toldWaiting_ && now - waitStart_ >= std::chrono::seconds(1)) {
        observer_.Notice("Waiting for another program to finish writing \"" + path_ + "\" ...");
        toldWaiting_ = true;
    }
    observer_.Waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - waitStart_));
    std::this_thread::sleep_for(LookAgain);
}

void SaveTransaction::ThrowKeepsChanging()
{
    ThrowCreateError(path_, "Another program kept changing this file for " + DurationText(timing_.patience) + "; it was left as that program wrote it");
}

} // namespace optswitch
