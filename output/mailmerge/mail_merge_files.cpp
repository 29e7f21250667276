#include "output/mailmerge/mail_merge_files.h"

#include <memory>
#include <optional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>

#include "capture/text/office_program.h"
#include "forms/app_exec.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "output/mailmerge/mail_merge.h"

namespace zv {

namespace {

QString suffixOf(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

QString officeWorkFolder()
{
    QString folder = GetProgramTempDir();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Where the relative addresses of a template (pictures beside it) point: its folder.
QUrl baseUrlOf(const QString& fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + u'/');
}

[[noreturn]] void raiseFor(const QString& fileName, const QString& message)
{
    throw EZeError(fileName + QStringLiteral(": ") + message);
}

QString decodeHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(bytes);
}

// The office program's filter that writes the kind of the file name.
QString officeFilterFor(const QString& suffix)
{
    if (suffix == QStringLiteral("docx"))
        return QStringLiteral("docx:MS Word 2007 XML");
    if (suffix == QStringLiteral("doc"))
        return QStringLiteral("doc:MS Word 97");
    if (suffix == QStringLiteral("rtf"))
        return QStringLiteral("rtf:Rich Text Format");
    return QStringLiteral("odt:writer8");
}

// Runs one conversion, turning a missing office program and its failures into the file's error.
void convert(const QString& source, const QString& filter, const QString& target, const QString& fileName,
             const QString& missingText, const QString& failedText)
{
    // The program takes seconds (its first run with a new profile longer), with no sign of its own.
    const WaitCursor wait;
    bool done = false;
    try {
        done = ConvertFileByOfficeProgram(source, filter, officeWorkFolder(), kMailMergeOfficeTimeoutMs, target);
    } catch (const EAppExecWinExec&) {
        raiseFor(fileName, missingText);
    } catch (const EZeError& error) {
        raiseFor(fileName, error.message());
    }
    if (!done)
        throw EZeError(failedText);
}

}  // namespace

bool IsOfficeMailMergeTemplate(const QString& fileName)
{
    const QString suffix = suffixOf(fileName);
    return suffix == QStringLiteral("docx") || suffix == QStringLiteral("doc") || suffix == QStringLiteral("rtf") ||
           suffix == QStringLiteral("odt");
}

void LoadMailMergeTemplate(QTextDocument& document, const QString& fileName)
{
    const QString suffix = suffixOf(fileName);
    const QString notOpened = SafeFormat(LoadResString(rsMailMergeTemplateNotOpened), {fileName});
    if (suffix == QStringLiteral("txt")) {
        QString text;
        if (!LoadTextFromFile(fileName, text))
            throw EZeError(notOpened);
        document.setBaseUrl(baseUrlOf(fileName));
        document.setPlainText(text);
        RestoreMergeFields(document);
        return;
    }
    QString htmlFile = fileName;
    std::optional<QTemporaryDir> scratch;
    if (IsOfficeMailMergeTemplate(fileName)) {
        scratch.emplace(officeWorkFolder() + QStringLiteral("MailMergeTemplate-XXXXXX"));
        if (!scratch->isValid())
            throw EZeError(notOpened);
        htmlFile = scratch->filePath(QStringLiteral("template.html"));
        // Pictures go into the page as data addresses: it is the only file that is read.
        convert(fileName, QStringLiteral("html:HTML (StarWriter):EmbedImages"), htmlFile, fileName,
                LoadResString(rsMailMergeNoLibreOffice), notOpened);
    }
    QFile file(htmlFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(notOpened);
    QString html = decodeHtml(file.readAll());
    // The office program breaks its lines between inline elements, where the HTML reader would
    // drop the blank they stand for.
    if (IsOfficeMailMergeTemplate(fileName) && !html.contains(QStringLiteral("<pre"), Qt::CaseInsensitive))
        html.replace(u'\n', u' ');
    document.setBaseUrl(baseUrlOf(fileName));
    document.setHtml(html);
    if (IsOfficeMailMergeTemplate(fileName))
        RestoreMergeFields(document);
}

void SaveMailMergeTemplate(const QTextDocument& document, const QString& fileName)
{
    const QString suffix = suffixOf(fileName);
    const auto notSaved = [&fileName](const QString& reason) {
        return EZeError(SafeFormat(LoadResString(rsMailMergeTemplateNotSaved), {fileName, reason}));
    };
    if (IsOfficeMailMergeTemplate(fileName) && suffix != QStringLiteral("odt")) {
        QTemporaryDir scratch(officeWorkFolder() + QStringLiteral("MailMergeTemplate-XXXXXX"));
        // The office program names what it writes after its source.
        const QString source = scratch.filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".htm"));
        // The fields go as their bare text «name», which becomes a field again when loaded: as
        // links the office program would show them as such.
        std::unique_ptr<QTextDocument> plain(document.clone());
        QTextCursor all(plain.get());
        all.select(QTextCursor::Document);
        QTextCharFormat noLink;
        noLink.setAnchor(false);
        noLink.setAnchorHref(QString());
        all.mergeCharFormat(noLink);
        QFile html(source);
        if (!scratch.isValid() || !html.open(QIODevice::WriteOnly) || html.write(plain->toHtml().toUtf8()) < 0 ||
            !html.flush())
            throw notSaved(html.errorString());
        html.close();
        convert(source, officeFilterFor(suffix), fileName, fileName, LoadResString(rsMailMergeNoLibreOfficeSave),
                notSaved(QString()).message());
        return;
    }
    QByteArray bytes;
    if (suffix == QStringLiteral("odt")) {
        QBuffer buffer(&bytes);
        QTextDocumentWriter writer(&buffer, "odf");
        if (!writer.write(&document))
            throw notSaved(buffer.errorString());
    } else {
        bytes = document.toHtml().toUtf8();
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw notSaved(file.errorString());
}

}  // namespace zv
