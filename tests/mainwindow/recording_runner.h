#pragma once

// A document-type runner that records what the window hands to it, installed while it lives.

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "archive/archive_db.h"
#include "forms/ze_application.h"
#include "foundation/ze_error.h"

namespace zv::test {

// Records the command with the docid the archive stands on ("open:3") and the two flags; a run on
// the docid failOn (or any run with failAlways) raises "Programm nicht gefunden" after recording.
class RecordingRunner final : public TZeApplication {
public:
    explicit RecordingRunner(TArchiveDB& archive) : m_archive(archive) { m_previous = SetZeApplication(this); }
    ~RecordingRunner() override { SetZeApplication(m_previous); }
    RecordingRunner(const RecordingRunner&) = delete;
    RecordingRunner& operator=(const RecordingRunner&) = delete;

    void Execute(const QString& cmdName, bool readOnly, bool auditProof) override
    {
        const int docID = m_archive.CurrDocID();
        runs << QStringLiteral("%1:%2").arg(cmdName).arg(docID);
        flags << std::make_pair(readOnly, auditProof);
        if (failAlways || docID == failOn)
            throw EZeError(QStringLiteral("Programm nicht gefunden"));
    }
    void ExecuteDocVersion(int, const QString&, bool, bool) override {}
    void ExecuteAssociatedFile(const QString&, const QString&, bool, bool) override {}
    QString ExecInfo() const override { return {}; }

    QStringList runs;
    QList<std::pair<bool, bool>> flags;
    int failOn = -1;
    bool failAlways = false;

private:
    TArchiveDB& m_archive;
    TZeApplication* m_previous = nullptr;
};

}  // namespace zv::test
