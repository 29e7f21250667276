#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "archive/archive_db.h"
#include "database/dmodul_services.h"
#include "tests/archive/archive_support.h"

namespace zv::test {

// An open SQLite archive with an application database of four document types: "Brief" (files,
// ".odt" and ".ott"), "Link" (internet links), "Notiz" (notes) and "Mail" (e-mails). Administrator
// mode is off and no administrator password is set while it lives.
class TemplatePlace {
public:
    TemplatePlace();
    ~TemplatePlace();
    TemplatePlace(const TemplatePlace&) = delete;
    TemplatePlace& operator=(const TemplatePlace&) = delete;

    bool ready() const { return m_ready; }
    // Writes a template row; the lines go into the columns they name.
    void addTemplate(TArchiveDB& target, const QString& name, const QString& secVisible = {},
                     const QStringList& fields = {}, const QString& macroAfterPost = {});
    void addTemplate(const QString& name, const QString& secVisible = {}, const QStringList& fields = {})
    {
        addTemplate(*archive, name, secVisible, fields);
    }
    // "name|secvisible|showdlg|applname|template|project|mcafterpost" of every template row,
    // sorted.
    QStringList rows(TArchiveDB& target) const;
    QStringList rows() const { return rows(*archive); }
    // The four macro columns of the open archive's template, from "mcbeforeappend" to
    // "mcafterpost".
    QStringList macros(const QString& name) const;
    // A second archive "Quelle.zesl" in the place, created and closed.
    QString createSourceArchive(const std::function<void(TArchiveDB&)>& fill);
    // Requires the administrator password ("geheim") from now on.
    void requireAdminPassword() { place.config.FCryptAdminPass = QStringLiteral("geheim"); }
    // Texts of every message dialog seen.
    QStringList dialogTexts() const;

    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive;

private:
    bool m_ready = false;
    bool m_previousAdmin = false;
};

// Answers the file dialog with a fixed file (empty: cancelled) and filter entry, and keeps every
// request, while it lives.
class ScriptedFileDialog {
public:
    explicit ScriptedFileDialog(QString answer = {});
    ~ScriptedFileDialog();
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;

    QString answer;
    int answerFilter = 1;
    std::vector<TOpenFileDialogRequest> requests;

private:
    OpenFileDialogHandler m_previous;
};

}  // namespace zv::test
