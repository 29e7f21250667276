#pragma once

// The import items besides ordinary files: e-mail files, web addresses and new internal notes.
// Each uses the shared steps of TCustomImportItem and differs in its constructor, its display
// name, how it finds its document type and, for web addresses and notes, its pipeline.
//
// Thread rule: as import_item.h.

#include <QString>
#include <QStringList>

#include "capture/import/import_item.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsImpNoUrl, "\"%s\" ist keine URL.");

// An e-mail file (".eml", ".nws", ".msg"). It runs the file pipeline; duplicates are found by
// Message-ID too, and a mail saved into the work folder is a temporary file that is moved.
class TImportEMail : public TCustomImportFile {
public:
    // The source kind ipsFileContens becomes ipsEMailPaste; the item is temporary when the file
    // lies directly in the work folder.
    TImportEMail(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
        TCustomImportSetting* setting, const QStringList* fieldValues);

    // The named type when it is an e-mail type or a file type with the file's extension; else
    // the first e-mail type with the extension; else the type of the extension; else the
    // built-in e-mail type, registered now. Not zero when found.
    int FindApplication(QString& applName) override;
};

// A web address, given as the address or as an Internet shortcut file (".url").
class TImportURL : public TCustomImportItem {
public:
    // The source name becomes the address (the one stored in a shortcut file). Raises EZeError
    // ""<address>" ist keine URL." when it is no web address. Without a profile the dialog
    // follows the configuration's ImpDlgCaptureUrl.
    TImportURL(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
        TCustomImportSetting* setting, const QStringList* fieldValues);

    // The name the item was made from: the address or the shortcut file.
    const QString& MacroSourceName() const { return m_macroSource; }

    // The named web-link type; else the first one; else the built-in one, registered now.
    int FindApplication(QString& applName) override;
    // Tests, before-append macro, document type, posting with "filename" = the address, the
    // macro after posting and the history entry "Dokument importiert". No file is copied.
    int ImportDocument() override;

protected:
    // For an address, what follows its last colon without extension ("//example.com/seite" for
    // "https://example.com/seite.html"); for a shortcut file its name without extension.
    QString DefaultDocumentName(const QString& fileName) const override;

private:
    QString m_macroSource;
};

// A new internal note, named "(internes Dokument)".
class TImportNote : public TCustomImportItem {
public:
    TImportNote(TImportItemOwner& owner, TImpSource impSource, const QStringList* fieldValues);

    // The named note type; else the first one; else the built-in one, registered now.
    int FindApplication(QString& applName) override;
    // As the web-address pipeline without the presence and duplicate tests.
    int ImportDocument() override;
};

} // namespace zv
