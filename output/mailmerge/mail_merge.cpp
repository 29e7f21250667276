#include "output/mailmerge/mail_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

struct FieldSpan {
    int start;
    int length;
    QString name;
};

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
            // Neighbouring fragments of one field (a format change inside it) make one span.
            if (!spans.isEmpty() && spans.last().name == name &&
                spans.last().start + spans.last().length == fragment.position())
                spans.last().length += fragment.length();
            else
                spans.append({fragment.position(), fragment.length(), name});
        }
    return spans;
}

QString fieldText(const QString& name)
{
    return QStringLiteral("\u00AB") + name + QStringLiteral("\u00BB");
}

}  // namespace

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

void MergeRecord(QTextDocument& document, const std::function<QString(const QString&)>& value)
{
    const QList<FieldSpan> spans = fieldSpans(document);
    // From the end, so that the earlier positions stay valid.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->start);
        cursor.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.setAnchor(false);
        format.setAnchorHref(QString());
        cursor.insertText(value(it->name), format);
    }
}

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
        cursor.insertText(fieldText(name), format);
    }
}

bool ExportDocumentToPdf(const QTextDocument& document, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        writer.setCreator(LoadResString(rsMailMergeCaption));
        std::unique_ptr<QTextDocument> copy(document.clone());
        copy->print(&writer);
    }
    return file.error() == QFileDevice::NoError;
}

QStringList MergeToPdfFiles(const TMailMergeRun& run, IProgressWindow& progress, bool& canceled)
{
    canceled = false;
    QDir().mkpath(run.workFolder);
    const int n = int(run.rows.size());
    QStringList names;
    const QString templateName = QFileInfo(run.templateFileName).fileName();
    for (int row = 0; row < n && !canceled; ++row) {
        const TMailMergeRow& values = run.rows[row];
        progress.SetPosition(row + 1);
        progress.SetLabelTop(values.value(QStringLiteral("matchcode")));
        if (row == 0)
            progress.Show();
        const QString guid = values.value(QStringLiteral("contactguid"));
        const QString base = QDir(run.workFolder).filePath(guid);
        names << base;
        QTextDocument letter;
        letter.setHtml(run.templateHtml);
        MergeRecord(letter, [&values](const QString& name) { return values.value(name.toLower()); });
        QFile file(base + QStringLiteral(".htm"));
        if (file.open(QIODevice::WriteOnly))
            file.write(letter.toHtml().toUtf8());
        file.close();
        if (run.writeProtocol)
            run.writeProtocol(guid, SafeFormat(LoadResString(rsMailMergeProtocol), {templateName}));
        canceled = progress.CheckUserCancel();
    }
    if (!canceled) {
        progress.SetLabelTop(SafeFormat(LoadResString(rsMailMergeCreating), {QStringLiteral("PDF")}));
        for (int i = 0; i < names.size(); ++i) {
            progress.SetPosition(n + i + 1);
            if (progress.CheckUserCancel()) {
                canceled = true;
                break;
            }
            QTextDocument letter;
            QFile html(names[i] + QStringLiteral(".htm"));
            if (html.open(QIODevice::ReadOnly))
                letter.setHtml(QString::fromUtf8(html.readAll()));
            html.close();
            ExportDocumentToPdf(letter, names[i] + QStringLiteral(".pdf"));
            QFile::remove(names[i] + QStringLiteral(".htm"));
        }
    }
    if (canceled) {
        progress.SetLabelTop(SafeFormat(LoadResString(rsMailMergeDeleting), {LoadResString(rsMailMergeTempFiles)}));
        for (const QString& name : names)
            for (const char* ext : {".htm", ".pdf"})
                if (QFile::exists(name + QLatin1String(ext)))
                    QFile::remove(name + QLatin1String(ext));
        return {};
    }
    QStringList pdfs;
    for (const QString& name : names)
        pdfs << name + QStringLiteral(".pdf");
    return pdfs;
}

}  // namespace zv
