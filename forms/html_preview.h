#pragma once

// The web page view of the preview, on a text browser that never runs scripts. What a page
// may load besides itself depends on where it came from: a local page the files of its folder
// (never anything from the network), a saved web archive (".mht", ".mhtml") only its own parts,
// a page fetched from a web address nothing at all ("data:" addresses aside, which hold their
// content themselves).
//
// Thread rule: the view on the main thread only; ReadMhtPage and DecodeHtml on any thread.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace zv {

// The HTML part of a web archive and the parts it shows, by their Content-Location (as given,
// and by their last path segment in lower case) and by "cid:" + Content-ID.
struct TMhtPage {
    QString html;
    QUrl base;  // the HTML part's Content-Location
    QHash<QString, QByteArray> resources;
};

// Reads a web archive with GMime. Raises EZeError "Fehler beim Lesen der Datei "<file>"." when
// it cannot be read or holds no HTML part.
TMhtPage ReadMhtPage(const QString& fileName);

// The text of HTML bytes: the character set the page (or `charset`, when given) names, else
// the rule of text files from outside.
QString DecodeHtml(const QByteArray& bytes, const QByteArray& charset = {});

class THtmlPreview : public QTextBrowser {
    Q_OBJECT

public:
    explicit THtmlPreview(QWidget* parent = nullptr);

    // A local page; it shows the files in its folder and below it that it names (regular files
    // only, of at most 32 MB), nothing else.
    void ShowLocalPage(const QString& html, const QString& fileName);
    void ShowPlainText(const QString& text);
    void ShowMhtPage(const TMhtPage& page);
    // A page fetched from a web address: nothing else is loaded for it.
    void ShowWebPage(const QString& html, const QUrl& address);
    void ClearPage();

    // Resources the page asked for and did not get, each once (for tests and diagnostics).
    const QList<QUrl>& RefusedResources() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    enum class Source { None, Local, Mht, Web };
    Source m_source = Source::None;
    QString m_localFolder;  // a local page's folder, canonical, with a trailing slash
    TMhtPage m_mht;
    QList<QUrl> m_refused;
};

}  // namespace zv
