#pragma once

// The index page of a burnt disc: an HTML page made from a template in the common files
// folder, whose loop block ("{BeginLoop}" to "{EndLoop}", lines of their own, any case) is
// repeated once per document with that document's values; with the page go the disc's icon
// "CD.ico" and "autorun.inf", which opens the page.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/files/text_encoding.h"
#include "foundation/res_text.h"

namespace zv {

class TCachedDocument;
class TDiscNames;

ZV_RESTEXT(rsDiscIndexCaption, "Dokumenten&index");
ZV_RESTEXT(rsDiscWithout, "%s ohne %s");
ZV_RESTEXT(rsDiscDocVariable, "Die Variable \"%s\" ist hier nicht erlaubt.");

// The help topic of the index page and its warnings.
inline constexpr int kDiscIndexHelpContext = 23005;

// The names of the three entries in the disc's root.
inline constexpr const char* kDiscIndexPageName = "Zevara-Index.html";
inline constexpr const char* kDiscIconName = "CD.ico";
inline constexpr const char* kDiscAutorunName = "autorun.inf";

// The template: "sendcd_" + the language code ("DEU") + ".html" in the common files folder when
// that file exists, else "sendcd.html" there.
QString GetIndexTemplateFileName();

// The three temporary files of one burn, in the work folder; empty names before they are made.
struct TDiscIndexFiles {
    QString page;
    QString icon;
    QString autorun;

    // Deletes the files that exist.
    void Remove() const;
};

// Makes the temporary names (each unique in the work folder), the icon (the common files'
// "sendcd.ico", else the program folder's "ixaFolder.ico", else the program's own icon) and
// "autorun.inf", and adds the three entries to the names: the page, "CD.ico", "autorun.inf".
// `step` is called after each entry. Each file's name is put into `files` before the file is
// made, so that a caller's clean-up also finds the files made before an error. A failing copy
// of the icon is shown and leaves the icon missing; a failing write of "autorun.inf" raises
// EZeError.
void CreateIndexEntries(TDiscNames& names, TDiscIndexFiles& files, const std::function<void()>& step);

class TDiscIndexPage {
public:
    // Reads the template and takes its loop block out; everything outside the loop is filled
    // once (the seven resource texts, then the macro tokens). A "{Doc:" token asks the user
    // (Cancel, Ignore, Help): Cancel raises EUserCancel. Any other failure (the template cannot
    // be read, "{EndLoop}" before "{BeginLoop}", a loop without end, no loop) is reported by the
    // central error routine as "Dokumentenindex", CR and the failure; then there is no page
    // and false is returned.
    bool Prepare();

    // Whether the page is being built.
    bool Exists() const { return m_exists; }

    // Inserts the document's copy of the loop block after the previous one: "{FileNameOnCD}" is
    // the name on the disc (the address for an Internet shortcut with an http or https address),
    // HTML-escaped; the other tokens are expanded with the document as the macro language's
    // current cached document, a copy whose values are HTML-escaped. Nothing without a page.
    void AddEntry(const TCachedDocument& document, const QString& nameOnDisc);

    // Writes the page to the file in the template's encoding and drops it. Raises EZeError naming
    // the file when it cannot be written. Nothing without a page.
    void Save(const QString& pageFile);

    // The page's lines as they stand.
    const QStringList& Lines() const { return m_lines; }

private:
    void drop();

    bool m_exists = false;
    QStringList m_lines;
    QStringList m_loop;
    qsizetype m_loopPos = 0;
    TTextEncoding m_encoding = TTextEncoding::Utf8NoMark;
    QString m_lineEnd = QStringLiteral("\r\n");
};

// The text with "&", "<", ">", the quotes and the braces written as HTML character references,
// so that it neither adds markup to a page nor forms a macro token.
QString HtmlEscapedValue(const QString& text);

}  // namespace zv
