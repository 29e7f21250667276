#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "archive/archive_db.h"
#include "archive/cached_documents.h"
#include "database/module_links.h"
#include "tests/archive/archive_support.h"

namespace zv::test {

// An open SQLite archive whose work folder and common files lie in the place, with documents
// whose files are made in the place's folder "Dateien/".
class DiscPlace {
public:
    DiscPlace();
    ~DiscPlace();
    DiscPlace(const DiscPlace&) = delete;
    DiscPlace& operator=(const DiscPlace&) = delete;

    bool ready() const { return m_ready; }
    // Adds a document row and its file "Dateien/<n>/<fileName>" holding the content; returns the
    // file's path.
    QString addDocument(int docID, const QString& project, const QString& fileName, const QByteArray& content,
                        const QString& name = {});
    // Copies of every document, in docid order, with all their fields.
    TCachedDocuments& documents();
    // Writes the index template "sendcd.html" of the common files.
    void writeTemplate(const QByteArray& text) const;
    // The names of the temporary index files in the work folder.
    QStringList temporaryFiles() const;
    // The "sent to" protocol entries as "<docid>:<text>", sorted.
    QStringList sentToProtocols();

    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive;

private:
    std::unique_ptr<TCachedDocuments> m_documents;
    bool m_ready = false;
};

// While it lives, macro lines are expanded by a small expander: "{cacheddoc:<field>}" gives the
// field of the macro language's current cached document ("<none>" when none is set), every
// other token stays as it is.
class CachedDocExpander {
public:
    CachedDocExpander();
    ~CachedDocExpander();
    CachedDocExpander(const CachedDocExpander&) = delete;
    CachedDocExpander& operator=(const CachedDocExpander&) = delete;

private:
    TMacroLineExpander m_previous;
};

}  // namespace zv::test
