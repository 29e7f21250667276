#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zv::test {

// Files the preview tests show, made in the test's own folder.

// A PDF with one page per text, each text written near the top of its page; the pages are A4
// unless `pageSizes` gives a size (points) per page. With a link address, the whole first page
// links to it.
QString MakePdf(const QString& fileName, const QStringList& pageTexts, const QString& linkUrl = {},
                const QList<QSizeF>& pageSizes = {});
// The PDF encrypted with the user password (AES-256), written to encryptedName.
QString EncryptPdf(const QString& source, const QString& encryptedName, const QString& password);
// A PNG of the size, one colour, written under the name given (a ".jpg" name included).
QString MakePng(const QString& fileName, const QSize& size, Qt::GlobalColor colour = Qt::red);
// A file holding the bytes.
QString MakeFile(const QString& fileName, const QByteArray& bytes);

}  // namespace zv::test
