#pragma once

#include <QString>

namespace zv {

// The online backup of a SQLite database file into another file while the source may be in
// use. The copy of an encrypted file is encrypted with the same key. The target is written
// beside its final name and put in place only when the copy is complete.
class TFDSQLiteBackup {
public:
    // Source file and its key (empty = plain file).
    QString Database;
    QString Password;
    // Target file; an existing file is replaced.
    QString DestDatabase;
    // Wait while the source is locked by another connection (up to BusyTimeout ms per step).
    bool WaitForLocks = true;
    int BusyTimeout = 60000;
    // Pages copied per step; -1 copies all at once.
    int PagesPerStep = -1;

    // Copies the database. Raises EDatabaseError naming the file (source missing or locked,
    // wrong key, target not writable); the target is then left as it was.
    void Backup();
};

}  // namespace zv
