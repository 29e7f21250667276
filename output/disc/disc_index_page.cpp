/*
 * Builds the HTML index page of a burnt disc from a template and prepares the icon and autorun.inf
 * that go with it. CreateIndexEntries picks temporary files and enters them in the disc's name
 * list; the page's own file is not written until TDiscIndexPage::Save. A page goes through
 * Prepare, then AddEntry for the documents, then Save, and without a successful Prepare the later
 * two return at once. In between, m_lines holds the page so far, m_loop the block to repeat and
 * m_loopPos the line where the next copy goes.
 */
#include "output/disc/disc_index_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>

#include "archive/cached_documents.h"
#include "database/module_links.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/disc/disc_names.h"

namespace zv {

ZV_RESTEXT(rsDiscIdxApplName, "Dokumenttyp");
ZV_RESTEXT(rsDiscIdxProject, "Projekt");
ZV_RESTEXT(rsDiscIdxContact, "Kontakt");
ZV_RESTEXT(rsDiscIdxName, "Name");
ZV_RESTEXT(rsDiscIdxNumber, "Nummer");
ZV_RESTEXT(rsDiscIdxFileName, "Datei");
ZV_RESTEXT(rsDiscIdxDocManagement, "Dokumentenmanagement");

namespace {

// Holds a reference to the text, not a copy, so an entry must name a text that lives as long as
// the table.
struct ResToken {
    const char* token;
    const ResText& text;
};

// The resource texts a template names outside its loop.
const ResToken kResTokens[] = {
    {"{resstr:rsdfcApplName}", rsDiscIdxApplName},   {"{resstr:rsdfcProject}", rsDiscIdxProject},
    {"{resstr:rsdfcContact}", rsDiscIdxContact},     {"{resstr:rsdfcName}", rsDiscIdxName},
    {"{resstr:rsdfcNumber}", rsDiscIdxNumber},       {"{resstr:rsdfcFileName}", rsDiscIdxFileName},
    {"{resstr:rsDocManagement}", rsDiscIdxDocManagement},
};

const QString kBeginLoop = QStringLiteral("{BeginLoop}");
const QString kEndLoop = QStringLiteral("{EndLoop}");

// A cheap test before the token work. It doesn't look at the order or pairing of the braces, so a
// style rule written on one line passes too, while a token broken over two lines is not seen.
bool holdsBraces(const QString& line)
{
    return line.contains(u'{') && line.contains(u'}');
}

// With the developer switch on, the intermediate texts are shown.
void showForDeveloper(const QString& text)
{
    if (DevActive)
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The temporary name "~sendcdindex." + extension in the work folder, made unique.
QString temporaryName(const char* extension)
{
    QString name = GetProgramTempDir() + QStringLiteral("~sendcdindex.") + QLatin1String(extension);
    MakeFileNameUnique(name);
    return name;
}

// An address that a page may link to.
bool isWebAddress(const QString& address)
{
    // An address without a scheme yields an empty one and fails here; AddEntry then keeps the name
    // on the disc as the link.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

// Works in one pass over the characters, so the "&" of a reference just written is not escaped
// again: "{x}" becomes "&#123;x&#125;".
QString HtmlEscapedValue(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': result += QStringLiteral("&amp;"); break;
        case u'<': result += QStringLiteral("&lt;"); break;
        case u'>': result += QStringLiteral("&gt;"); break;
        case u'"': result += QStringLiteral("&quot;"); break;
        case u'\'': result += QStringLiteral("&#39;"); break;
        // AddEntry puts the file name into the line before the macro tokens are expanded. With its
        // braces left in, a file called "{Doc:Name}.pdf" would be taken for a token.
        case u'{': result += QStringLiteral("&#123;"); break;
        case u'}': result += QStringLiteral("&#125;"); break;
        default: result += c;
        }
    }
    return result;
}

// The fallback name is returned without a look at the disk; Prepare reports it when the file is
// missing. Without a configuration the folder is empty and the name is relative to the current
// directory.
QString GetIndexTemplateFileName()
{
    const TConfiguration* config = Configuration();
    const QString folder = config ? config->CommonFilesPath : QString();
    const QString localised = folder + QStringLiteral("sendcd_") + LoadResString(rsLanguageExt) + QStringLiteral(".html");
    if (QFileInfo::exists(localised))
        return localised;
    return folder + QStringLiteral("sendcd.html");
}

// ---------------------------------------------------------------- the three entries

void TDiscIndexFiles::Remove() const
{
    // Works after a burn that stopped at any point: an empty name means the step was not reached,
    // a missing file that its name was chosen but nothing was written.
    for (const QString* file : {&page, &icon, &autorun})
        if (!file->isEmpty() && QFileInfo::exists(*file))
            QFile::remove(*file);
}

void CreateIndexEntries(TDiscNames& names, TDiscIndexFiles& files, const std::function<void()>& step)
{
    // Just the name is settled here. The entry already points to this file, so Save must have
    // written the page before the disc's contents are read.
    files.page = temporaryName("html");
    names.AddFixed(QLatin1String(kDiscIndexPageName), files.page);
    if (step)
        step();

    files.icon = temporaryName("ico");
    const TConfiguration* config = Configuration();
    const QString commonIcon = (config ? config->CommonFilesPath : QString()) + QStringLiteral("sendcd.ico");
    const QString programIcon = QCoreApplication::applicationDirPath() + QStringLiteral("/ixaFolder.ico");
    if (QFileInfo::exists(commonIcon))
        CopyFileShowError(commonIcon, files.icon, false, true);
    else if (QFileInfo::exists(programIcon))
        CopyFileShowError(programIcon, files.icon, false, true);
    else
        QApplication::windowIcon().pixmap(32, 32).save(files.icon, "ICO");
    names.AddFixed(QLatin1String(kDiscIconName), files.icon);
    if (step)
        step();

    files.autorun = temporaryName("inf");
    // The two names must match the entries in the root, hence the shared constants. The path
    // starts with ".\" because the drive letter of the disc is not known here.
    const QString autorun = QStringLiteral("[autorun]\r\nOPEN=explorer .\\") + QLatin1String(kDiscIndexPageName) +
                            QStringLiteral("\r\nICON=") + QLatin1String(kDiscIconName) + QStringLiteral("\r\n");
    WriteAnsiStringToFile(EncodeText(autorun, TTextEncoding::Ansi), files.autorun, true);
    names.AddFixed(QLatin1String(kDiscAutorunName), files.autorun);
    if (step)
        step();
}

// ---------------------------------------------------------------- the page

void TDiscIndexPage::drop()
{
    // Leaves m_encoding and m_lineEnd alone, as the next Prepare sets both from its template
    // before they are used.
    m_exists = false;
    m_lines.clear();
    m_loop.clear();
    m_loopPos = 0;
}

// Reads the template line by line, expands what lies outside the loop in place and collects the
// loop block in m_loop, then cuts the block out of m_lines. The old page is dropped first, so a
// failure doesn't leave an earlier page behind.
bool TDiscIndexPage::Prepare()
{
    drop();
    const QString templateFile = GetIndexTemplateFileName();
    try {
        QFile file(templateFile);
        if (!file.exists())
            throw EZeError(SafeFormat(LoadResString(rsFileNotFound), {templateFile}));
        if (!file.open(QIODevice::ReadOnly))
            throw EZeError(file.errorString());
        const QByteArray bytes = file.readAll();
        // The encoding found here is kept for Save, which writes the page in the same one.
        const QString text = DecodeTextFile(bytes, &m_encoding);
        // A single CR LF in the template makes CR LF the line end of the whole page, since the
        // split below accepts both kinds and forgets which one a line had.
        m_lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        m_lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        // A text ending in a line break splits into one empty line too many ("a\nb\n" gives "a",
        // "b" and ""). Save puts a line end after the last line, so keeping it would add a blank
        // line to the page.
        if (text.endsWith(u'\n'))
            m_lines.removeLast();
        showForDeveloper(text);

        bool inLoop = false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            QString& line = m_lines[i];
            if (holdsBraces(line)) {
                const QString trimmed = line.trimmed();
                if (trimmed.compare(kBeginLoop, Qt::CaseInsensitive) == 0) {
                    inLoop = true;
                    m_loopPos = i;
                } else if (trimmed.compare(kEndLoop, Qt::CaseInsensitive) == 0) {
                    if (!inLoop)
                        throw EZeError(SafeFormat(LoadResString(rsDiscWithout), {kEndLoop, kBeginLoop}));
                    inLoop = false;
                } else if (!inLoop) {
                    // The resource tokens are replaced before the macro language sees the line, so
                    // it gets the finished texts instead of "{resstr:" tokens.
                    for (const ResToken& token : kResTokens)
                        line.replace(QLatin1String(token.token), LoadResString(token.text), Qt::CaseInsensitive);
                    line = ExecuteZeMacroLine(line);
                }
                if (line.toLower().contains(QLatin1String("{doc:"))) {
                    const int answer = MessageDlgText(
                        nullptr, SafeFormat(LoadResString(rsDiscDocVariable), {"{Doc:FieldName}"}),
                        TMsgDlgType::mtWarning, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp},
                        kDiscIndexHelpContext, TMsgDlgBtn::mbCancel);
                    // A box closed without a choice counts as Cancel as well; with Ignore the
                    // token stays in the line as it is.
                    if (answer != mrIgnore)
                        throw EUserCancel();
                }
            }
            // The line with "{BeginLoop}" is collected as the first element, the one with
            // "{EndLoop}" is not, because inLoop is already false there. An empty m_loop therefore
            // means that no loop was opened, even if the block has no lines.
            if (inLoop)
                m_loop << line;
        }
        if (m_loop.isEmpty()) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsDiscWithout), {templateFile, kBeginLoop}),
                           TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
            throw EZeError(SafeFormat(LoadResString(rsDiscWithout), {templateFile, kBeginLoop}));
        }
        if (inLoop)
            throw EZeError(SafeFormat(LoadResString(rsDiscWithout), {kBeginLoop, kEndLoop}));
        m_lines.remove(m_loopPos, m_loop.size() + 1);
        m_loop.removeFirst();
        showForDeveloper(m_lines.join(m_lineEnd));
        showForDeveloper(m_loop.join(m_lineEnd));
        // Set last, so that AddEntry and Save don't work on a half-read template.
        m_exists = true;
        return true;
    } catch (const EUserCancel&) {
        // A cancel is passed on for the caller to end its work, whereas the failures below are
        // reported here and turned into false. Both leave no page.
        drop();
        throw;
    } catch (const EZeError& e) {
        drop();
        ShowErrorMessage(StripAccelerators(LoadResString(rsDiscIndexCaption)) + u'\r' + e.message());
        return false;
    }
}

void TDiscIndexPage::AddEntry(const TCachedDocument& document, const QString& nameOnDisc)
{
    if (!m_exists)
        return;
    // Each line is taken by value, as the tokens are filled in the copy and m_loop must stay
    // unchanged for the next document.
    for (QString line : m_loop) {
        if (holdsBraces(line)) {
            if (line.toLower().contains(QLatin1String("{filenameoncd}"))) {
                QString value = nameOnDisc;
                if (IsUrlFile(document.FileName)) {
                    const QString address = ReadUrlShortcut(document.FileName);
                    if (isWebAddress(address))
                        value = address;
                }
                line.replace(QStringLiteral("{FileNameOnCD}"), HtmlEscapedValue(value), Qt::CaseInsensitive);
            }
            // Tested again because the file name may have been the line's last token. The escaped
            // name adds no brace, so the copy of the document is made just for lines that still
            // need it.
            if (line.contains(u'{')) {
                const TCachedDocument escaped = document.MappedCopy(&HtmlEscapedValue);
                // The macro language now points to a local object. The previous document must be
                // put back on both ways out, or the pointer would outlive the copy.
                const TCachedDocument* previous = SetMacroCachedDocument(&escaped);
                try {
                    line = ExecuteZeMacroLine(line);
                } catch (...) {
                    SetMacroCachedDocument(previous);
                    throw;
                }
                SetMacroCachedDocument(previous);
            }
        }
        m_lines.insert(m_loopPos++, line);
    }
}

namespace {

// The text with each character that Windows-1252 cannot hold written as a numeric character
// reference, which a browser shows as the character.
QString withCharacterReferences(const QString& text)
{
    // Encoding and decoding again shows whether something was lost; most texts pass as a whole and
    // skip the slow way below.
    if (DecodeText(EncodeText(text, TTextEncoding::Ansi), TTextEncoding::Ansi) == text)
        return text;
    QString result;
    result.reserve(text.size());
    // Goes by code points, not QChar units, so that a character stored as a surrogate pair gives
    // one reference instead of two invalid ones. U+0416 becomes "&#1046;".
    for (const char32_t point : text.toUcs4()) {
        const QString character = QString::fromUcs4(&point, 1);
        if (DecodeText(EncodeText(character, TTextEncoding::Ansi), TTextEncoding::Ansi) == character)
            result += character;
        else
            result += QStringLiteral("&#%1;").arg(static_cast<uint>(point));
    }
    return result;
}

}  // namespace

void TDiscIndexPage::Save(const QString& pageFile)
{
    if (!m_exists)
        return;
    m_loop.clear();
    QString text = m_lines.join(m_lineEnd) + m_lineEnd;
    // The other encodings are Unicode and hold the characters themselves, so just an ANSI page
    // needs references.
    if (m_encoding == TTextEncoding::Ansi)
        text = withCharacterReferences(text);
    showForDeveloper(text);
    WriteAnsiStringToFile(ByteOrderMark(m_encoding) + EncodeText(text, m_encoding), pageFile, true);
    // Ends the page: Exists is false from here on, and a further AddEntry or Save does nothing
    // until the next Prepare.
    drop();
}

}  // namespace zv
