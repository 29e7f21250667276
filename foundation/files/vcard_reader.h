#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsVCardFileUnreadable, "Die Kontaktdatei \"%s\" konnte nicht gelesen werden.");

// One property line of a vCard ("item1.EMAIL;TYPE=WORK:a@b.de"), unfolded and with its
// transfer encoding (quoted-printable) and character set already decoded.
struct TVCardProperty {
    QString group;                               // "item1"; empty without a group
    QString name;                                // upper case: "EMAIL"
    QList<QPair<QString, QString>> params;       // names upper case; a bare parameter has an empty name
    QString value;                               // the value text, still with its "\" escapes

    // The value with "\\", "\,", "\;" and "\n" resolved.
    QString text() const;
    // The parts of a structured value (N, ORG, ADR): split at every ";" that is not escaped,
    // each part unescaped. Always at least one part.
    QStringList components() const;
};

// One card: its properties in file order.
struct TVCard {
    QList<TVCardProperty> properties;

    // The first property of that name (without case, group ignored); null when there is none.
    const TVCardProperty* first(const QString& name) const;
    // text() of the first property of that name; empty when there is none.
    QString text(const QString& name) const;
    // The n-th (0-based) part of the first property of that name; empty when missing.
    QString component(const QString& name, int index) const;
};

// The text of a contact file's bytes, in the encoding DetectTextEncoding decides (valid UTF-8
// without mark is UTF-8, old vCard 2.1 files are Windows-1252).
QString DecodeVCardBytes(const QByteArray& bytes);

// Every card of the text, in order (vCard 2.1, 3.0 and 4.0). Lines outside
// "BEGIN:VCARD"..."END:VCARD" and cards nested inside a card are skipped; a card without its
// END line ends with the text. Never raises.
QList<TVCard> ParseVCards(const QString& text);

// The cards of a file. Raises EZeError "Die Kontaktdatei "<name>" konnte nicht gelesen
// werden." when the file cannot be read.
QList<TVCard> ReadVCardFile(const QString& fileName);

}  // namespace zv
