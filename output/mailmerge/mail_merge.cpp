/*
 * Turns a rich-text template and a list of contact rows into PDF letters. A merge field lives in
 * the character format, as an anchor whose target carries the field name; the visible «name» is
 * only its display. The field functions all find their targets through one scan of the document,
 * so inserting, listing, merging and restoring agree on what a field is. A run goes through the
 * rows twice: first it writes merged HTML letters to the work folder, then it reads them back,
 * prints them to PDF and deletes the HTML. A cancel or an error removes what the run has made.
 */
#include "output/mailmerge/mail_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// One field as found in the document: start is a document position, length counts the « and » too,
// and name comes from the anchor target, not from the visible text. Spans hold only until the
// document is edited before or inside them.
struct FieldSpan {
    int start;
    int length;
    QString name;
};

// Walks the fragments of the blocks in document order and cuts each field anchor's text at every
// «. The spans come back ascending and without overlap, which MergeRecord relies on when it
// replaces them backwards.
QList<FieldSpan> fieldSpans(const QTextDocument& document)
{
    QList<FieldSpan> spans;
    const QString scheme = QString::fromLatin1(kMergeFieldScheme);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            if (!fragment.isValid() || !href.startsWith(scheme))
                continue;
            const QString name = href.mid(scheme.size());
            // Fields of one name side by side share a format and so one fragment: each «
            // starts a field of its own.
            const QString text = fragment.text();
            int pieceStart = 0;
            // The index runs one past the last character so that the final piece is closed as
            // well. For «a»«a», six characters, pieces are closed at 3 and at 6, giving two spans
            // of length 3.
            for (int i = 1; i <= text.size(); ++i) {
                if (i < text.size() && text[i] != u'\u00AB')
                    continue;
                const int position = fragment.position() + pieceStart;
                const int length = i - pieceStart;
                // Neighbouring fragments of one field (a format change inside it) make one span.
                if (text[pieceStart] != u'\u00AB' && !spans.isEmpty() && spans.last().name == name &&
                    spans.last().start + spans.last().length == position)
                    spans.last().length += length;
                else
                    spans.append({position, length, name});
                pieceStart = i;
            }
        }
    return spans;
}

QString fieldText(const QString& name)
{
    return QStringLiteral("\u00AB") + name + QStringLiteral("\u00BB");
}

}  // namespace

// Label and pattern list alternate, separated by |, so a new entry must add both parts. The last
// resource text already holds its own pair.
QString MailMergeOpenDlgFilter()
{
    return LoadResString(rsMailMergeSupported) +
           QStringLiteral("(*.docx; *.doc; *.rtf; *.txt; *.htm; *.html)|*.docx; *.doc; *.rtf; *.txt; *.htm; *.html|") +
           SafeFormat(LoadResString(rsMailMergeDocument), {QStringLiteral("Word")}) +
           QStringLiteral(" (*.docx; *.doc)|*.docx; *.doc|") + QStringLiteral("Rich Text Format (*.rtf)|*.rtf|") +
           QStringLiteral("HyperText (*.htm; *.html)|*.htm; *.html|") +
           SafeFormat(LoadResString(rsMailMergeFile), {QStringLiteral("Text")}) + QStringLiteral(" (*.txt)|*.txt|") +
           LoadResString(rsMailMergeAllFiles);
}

// Inserts the field in the formatting at the cursor plus the anchor, then leaves the cursor with
// that formatting without an anchor. Otherwise text typed next would carry the anchor and count as
// part of the field.
void InsertMergeField(QTextCursor& cursor, const QString& name)
{
    const QTextCharFormat previous = cursor.charFormat();
    QTextCharFormat format = previous;
    format.setAnchor(true);
    format.setAnchorHref(QString::fromLatin1(kMergeFieldScheme) + name);
    cursor.insertText(fieldText(name), format);
    QTextCharFormat plain = previous;
    plain.setAnchor(false);
    plain.setAnchorHref(QString());
    cursor.setCharFormat(plain);
}

void InsertAddressBlock(QTextCursor& cursor)
{
    // The edit block makes the six fields and five paragraph breaks a single undo step.
    cursor.beginEditBlock();
    for (int i = 1; i <= 6; ++i) {
        InsertMergeField(cursor, QStringLiteral("calcADDRESS%1").arg(i));
        if (i < 6)
            cursor.insertBlock();
    }
    cursor.endEditBlock();
}

QStringList MergeFieldNames(const QTextDocument& document)
{
    QStringList names;
    for (const FieldSpan& span : fieldSpans(document))
        names << span.name;
    return names;
}

// Finds all fields once, then replaces them from last to first. The callback gets the name as
// written in the anchor, and an empty value simply removes the field.
void MergeRecord(QTextDocument& document, const std::function<QString(const QString&)>& value)
{
    const QList<FieldSpan> spans = fieldSpans(document);
    // From the end, so that the earlier positions stay valid.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->start);
        cursor.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
        // With a selection this is the format of the character before the cursor, here the last
        // one of the field, so the value takes over its font and size.
        QTextCharFormat format = cursor.charFormat();
        format.setAnchor(false);
        format.setAnchorHref(QString());
        // A field read from HTML is styled as a link; its value takes the colour and underline
        // of the text before it.
        QTextCursor before(&document);
        before.setPosition(it->start);
        const QTextCharFormat around = before.charFormat();
        for (const int property : {int(QTextFormat::FontUnderline), int(QTextFormat::TextUnderlineStyle),
                                   int(QTextFormat::ForegroundBrush)}) {
            // At the start of a paragraph the format read is that of the field itself, and
            // directly after another field it is that field's, not yet replaced. Both are anchors,
            // so their link styling is not taken over and the property is cleared.
            if (around.hasProperty(property) && !around.isAnchor())
                format.setProperty(property, around.property(property));
            else
                format.clearProperty(property);
        }
        cursor.insertText(value(it->name), format);
    }
}

// Matches only names made of ASCII letters, digits and underscores that do not begin with a digit;
// other text in « » stays plain. A field that is still intact matches too and is rewritten with
// the same target.
void RestoreMergeFields(QTextDocument& document)
{
    static const QRegularExpression field(QStringLiteral("\u00AB([A-Za-z_][A-Za-z0-9_]*)\u00BB"));
    QTextCursor cursor(&document);
    for (;;) {
        cursor = document.find(field, cursor);
        if (cursor.isNull())
            break;
        const QString name = cursor.selectedText().mid(1, cursor.selectedText().size() - 2);
        QTextCharFormat format = cursor.charFormat();
        format.setAnchor(true);
        format.setAnchorHref(QString::fromLatin1(kMergeFieldScheme) + name);
        // Replaces the selection and leaves the cursor behind the new text, so the next search
        // starts after it and the loop ends.
        cursor.insertText(fieldText(name), format);
    }
}

QPageLayout MailMergeDefaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

void PrintMailMergeDocument(const QTextDocument& document, QPagedPaintDevice& device)
{
    // Laid out on pages as large as the device's paint area, so that the device's margins are
    // the only ones; the layout counts 96 pixels per inch.
    constexpr double kPixelsPerMm = 96.0 / 25.4;
    const QRectF paint = device.pageLayout().paintRect(QPageLayout::Millimeter);
    std::unique_ptr<QTextDocument> copy(document.clone());
    // The copy does not take the address its pictures are found from.
    copy->setBaseUrl(document.baseUrl());
    copy->setDocumentMargin(0);
    // For A4 with 20 mm margins the paint area is 170 x 257 mm, which gives a page of about 643 x
    // 971 pixels. Setting a page size also keeps print() from adding margins of its own.
    copy->setPageSize(QSizeF(paint.width() * kPixelsPerMm, paint.height() * kPixelsPerMm));
    copy->print(&device);
}

// Returning without a commit discards the temporary file, so the earlier file stays as it was. The
// error text is filled only on failure and only if the caller passed a string.
bool ExportDocumentToPdf(const QTextDocument& document, const QString& fileName, QString* error,
                         const QPageLayout& layout)
{
    // The whole file or none: an existing file is only replaced by a complete one.
    QSaveFile file(fileName);
    const auto failed = [&file, error] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    {
        QPdfWriter writer(&file);
        // Must come before printing, which takes the page size from the device's layout.
        writer.setPageLayout(layout);
        writer.setCreator(LoadResString(rsMailMergeCaption));
        PrintMailMergeDocument(document, writer);
    }
    // The writer has ended with the block above, so nothing writes to the file any more. Write
    // errors during printing also surface here, as the commit then fails.
    return file.commit() || failed();
}

// Parses the text and compares it with both written forms of the result. What passes consists of
// hex digits, hyphens and perhaps braces, so it can serve as a file name.
bool IsMailMergeContactGuid(const QString& text)
{
    // The reader takes a GUID from the start of a longer text: only its own written form counts.
    const QUuid guid = QUuid::fromString(text);
    return !guid.isNull() && (text.compare(guid.toString(QUuid::WithBraces), Qt::CaseInsensitive) == 0 ||
                              text.compare(guid.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) == 0);
}

namespace {

// Deletes the file when it exists; raises the system's message when it stays.
void removeFile(const QString& fileName)
{
    QFile file(fileName);
    if (file.exists() && !file.remove())
        throw EZeError(SafeFormat(LoadResString(rsMailMergeNotDeleted), {fileName, file.errorString()}));
}

// A short write counts as a failure just like a failed open or commit, and the target is then left
// unchanged.
void writeLetter(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EZeError(SafeFormat(LoadResString(rsMailMergeNotWritten), {fileName, file.errorString()}));
}

QString readLetter(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(SafeFormat(LoadResString(rsMailMergeNotWritten), {fileName, file.errorString()}));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QStringList MergeToPdfFiles(const TMailMergeRun& run, IProgressWindow& progress, bool& canceled)
{
    canceled = false;
    QDir().mkpath(run.workFolder);
    const int n = int(run.rows.size());
    QStringList names;
    const QString templateName = QFileInfo(run.templateFileName).fileName();
    // Used after a cancel, when some files may not exist yet or may already be gone; removeFile
    // passes over those. It holds the list by reference and so sees names added later.
    const auto removeAll = [&names] {
        for (const QString& name : names)
            for (const char* ext : {".htm", ".pdf"})
                removeFile(name + QLatin1String(ext));
    };
    try {
        for (int row = 0; row < n && !canceled; ++row) {
            const TMailMergeRow& values = run.rows[row];
            progress.SetPosition(row + 1);
            progress.SetLabelTop(values.value(QStringLiteral("matchcode")));
            if (row == 0)
                progress.Show();
            // The contact's GUID names the letter; a row without one gets a name of its own, so
            // that its letter stays in the work folder and its import carries no contact.
            const QString guid = values.value(QStringLiteral("contactguid"));
            const bool hasGuid = IsMailMergeContactGuid(guid);
            const QString base = QDir(run.workFolder)
                                     .filePath(hasGuid ? guid : QLatin1String(kMailMergeNoContactPrefix) +
                                                                    QString::number(row + 1));
            // Added before the letter is written, so the cleanup also covers a row that fails
            // halfway.
            names << base;
            QTextDocument letter;
            letter.setBaseUrl(run.baseUrl);
            letter.setHtml(run.templateHtml);
            // Row keys are lower case, so calcADDRESS1 is looked up as calcaddress1. A field the
            // row does not have yields an empty text and disappears from the letter.
            MergeRecord(letter, [&values](const QString& name) { return values.value(name.toLower()); });
            writeLetter(base + QStringLiteral(".htm"), letter.toHtml().toUtf8());
            // Comes after the letter is stored, so a failed write leaves no entry for that row.
            if (run.writeProtocol && hasGuid)
                run.writeProtocol(guid, SafeFormat(LoadResString(rsMailMergeProtocol), {templateName}));
            canceled = progress.CheckUserCancel();
        }
        if (!canceled) {
            progress.SetLabelTop(SafeFormat(LoadResString(rsMailMergeCreating), {QStringLiteral("PDF")}));
            for (int i = 0; i < names.size(); ++i) {
                // Continues the count of the first phase: with 3 rows the letters take positions 1
                // to 3 and the PDFs 4 to 6.
                progress.SetPosition(n + i + 1);
                if (progress.CheckUserCancel()) {
                    canceled = true;
                    break;
                }
                QTextDocument letter;
                // The stored HTML does not bring the base address along, so it is set again for
                // relative pictures to be found.
                letter.setBaseUrl(run.baseUrl);
                letter.setHtml(readLetter(names[i] + QStringLiteral(".htm")));
                const QString pdf = names[i] + QStringLiteral(".pdf");
                QString error;
                if (!ExportDocumentToPdf(letter, pdf, &error, run.pageLayout))
                    throw EZeError(SafeFormat(LoadResString(rsMailMergeNotWritten), {pdf, error}));
                removeFile(names[i] + QStringLiteral(".htm"));
            }
        }
    } catch (const EZeError&) {
        // What was made is of no use without the rest; the first error is the one reported.
        for (const QString& name : names)
            for (const char* ext : {".htm", ".pdf"})
                if (QFileInfo(name + QLatin1String(ext)).isFile())
                    QFile::remove(name + QLatin1String(ext));
        // The cleanup above ignores files it cannot delete instead of calling removeFile, which
        // would throw and replace the error being passed on here.
        throw;
    }
    if (canceled) {
        progress.SetLabelTop(SafeFormat(LoadResString(rsMailMergeDeleting), {LoadResString(rsMailMergeTempFiles)}));
        removeAll();
        return {};
    }
    // Reached only when every row has its PDF. Without rows the list is empty and canceled stays
    // false, so the caller can tell this from a cancel.
    QStringList pdfs;
    for (const QString& name : names)
        pdfs << name + QStringLiteral(".pdf");
    return pdfs;
}

}  // namespace zv
