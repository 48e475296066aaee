#pragma once

#include <QString>

#include <atomic>

// Copies of the register made and checked through SQLite itself: the online
// backup API reads a live file consistently (a plain file copy of a database
// that is being written can tear), and quick_check tells a good copy from a
// damaged one. Every failure raises AppError with a Russian text.
namespace Backup {

// Required: a copy that fails quick_check is removed and refused. Keep: the
// copy stays whatever its state (the register as it was, kept before a restore).
enum class CopyCheck { Required, Keep };

// Copies the database source into the new file target from a read-only
// connection of its own, a few pages at a time, so a writer of the source
// waits a moment at most; a write between steps starts the copy again, so the
// copy is always one state of the source. The copy must pass quick_check; a
// copy that fails, stops or is interrupted by stop is removed again, and
// target never exists half made (it is written under another name and renamed).
void Copy(const QString &source, const QString &target, const std::atomic<bool> *stop = nullptr,
          CopyCheck check = CopyCheck::Required);

// Empty when the file opens as a database and passes PRAGMA quick_check;
// otherwise what is wrong, in the engine's words.
QString QuickCheck(const QString &file);

// Writes the database copy over the database target through the backup API,
// in one step under the target's write lock, so the target is either the
// copy or, on any failure, untouched.
void Restore(const QString &copy, const QString &target);

// The number of felling sites and acts in a database file, read from it;
// -1 for a count that cannot be read.
struct RowCounts {
    int cuts = -1;
    int acts = -1;
};
RowCounts CountRows(const QString &file);

} // namespace Backup
