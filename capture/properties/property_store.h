#pragma once

// The OLE property sets of a file: the summary information (title, subject, author, ...), the
// document summary information (company, manager, counts) and the user-defined properties of
// Office files before 2007 and other compound files. A store reads one property set of one file;
// three free operations serve text extraction, file attributes, the full-text index and macros.
// A file that is no compound file has no property sets.
//
// Thread rule: a store is used on one thread; the free operations may run on any thread.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/doc_file_attributes.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPsFileNotFound, "File not found: ");
ZV_RESTEXT(rsPsNoStorage, "No storage established");
ZV_RESTEXT(rsPsInvalidPropertyId, "Invalid property id");
ZV_RESTEXT(rsPsTypeNotSupported, "%s not supported");
ZV_RESTEXT(rsPsSetNotFound, "Der Eigenschaftensatz %s ist in der Datei \"%s\" nicht vorhanden.");
ZV_RESTEXT(rsPsSetDamaged, "Der Eigenschaftensatz %s in der Datei \"%s\" ist beschädigt.");

// The FMTIDs of the document summary information and of the user-defined properties (the
// summary information's is kSummaryInformationFmtId).
inline const QUuid kDocSummaryInformationFmtId = QUuid(QStringLiteral("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}"));
inline const QUuid kUserDefinedPropertiesFmtId = QUuid(QStringLiteral("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}"));

// One property of a set: its id, its stored value type and its name.
struct TPsProperty {
    quint32 Id = 0;
    quint32 VarEnum = 0;
    QString Name;
};
using TPsPropertyArray = QList<TPsProperty>;

// The standard name of a property of the summary or document summary information; empty for
// any other id or set.
QString StandardPropertyName(const QUuid& fmtId, quint32 id);
// The id the standard names of the set give the name (without case); 0 when none does.
quint32 StandardPropertyId(const QUuid& fmtId, const QString& name);
// The name of a value type in messages: "VT_I8", "VT_BSTR  ", "VT_VECTOR | VT_LPSTR", or "$" and
// eight hexadecimal digits.
QString PropVarTypeName(quint32 varEnum);
// The text of a property value: empty for an empty or null value, the elements' texts joined by
// "; " for a list, "True" or "False", numbers and dates in the user's locale.
QString PropertyValueText(const QVariant& value);

class TPropertyStore {
public:
    // Opens the property set of the file and reads its property list: every property but the
    // dictionary, the code page and the set's own attributes (ids from 0x80000000), in stored
    // order, named by the dictionary, else by the standard names, else "$" and the id as eight
    // upper-case hexadecimal digits. Raises EZeError "File not found: <name>" for a missing file,
    // and the file's or the set's own error when the file is no compound file, holds no such
    // set or the set is damaged. With writeAccess SetText may change the set and Commit writes it.
    TPropertyStore(const QString& fileName, const QUuid& fmtId, bool writeAccess);
    ~TPropertyStore();
    // A moved-from store has no storage any more.
    TPropertyStore(TPropertyStore&&) noexcept;
    TPropertyStore& operator=(TPropertyStore&&) noexcept;

    int Count() const;
    const TPsPropertyArray& Properties() const;

    // The value of the property named by the key: an integer key is an id, a text key a stored
    // name (cut to 254 characters, without case); `defaultValue` when the set does not hold it.
    // Raises EZeError "No storage established" without storage, "Invalid property id" for any
    // other key, and "<type name> not supported" for a value of a type that has no conversion.
    QVariant Value(const QVariant& key, const QVariant& defaultValue = {}) const;
    // The value's text (PropertyValueText); an error while reading gives its message.
    QString GetText(quint32 propId) const;
    QString GetText(const QString& propName) const;
    // Writes a text property (VT_LPWSTR, cut to 254 characters) under the id, or under the name
    // (an unknown name takes the lowest free id from 2 on and enters the dictionary). True when
    // written; false on any error, also without write access, for the ids of the dictionary,
    // the code page and the set's own attributes, and for a new name other than ASCII in a set
    // whose code page is neither 1200 (UTF-16) nor 1252. Nothing reaches the file before Commit.
    bool SetText(quint32 propId, const QString& value);
    bool SetText(const QString& propName, const QString& value);
    // Writes the changed set into the file (see TCompoundFile::SaveReplacingStreams); nothing
    // when nothing changed. Raises EZeError naming the file when it cannot be written; the file
    // is then as it was.
    void Commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The text of the property of the file (name without case by the user's locale); "(TotalList)"
// (without case) gives a line break, name, "=" and text for every property. Empty for a missing
// file and on any error.
QString GetOlePropertyValue(const QString& fileName, const QString& propName, const QUuid& fmtId);

// Adds a line of name, "=" and text for every property to the list, or with valuesOnly the
// texts that are not empty ("(Error)" for a value whose text cannot even be had as a message).
// True when the set holds more than one property; false for a missing file and any error.
bool GetOlePropertyList(const QString& fileName, const QUuid& fmtId, QStringList& list, bool valuesOnly);

// Writes the "name=value" lines from the second of the list on into the property set: the file
// is the last line unless that holds "=", then `fileName`. With byName under the name, else
// under the name as number or as standard name of the set (other names skipped); commits at the
// end. False for a missing file, when a write fails (the others are still made) and when the
// set cannot be opened or written.
bool SetOleProperties(const QStringList& list, const QUuid& fmtId, const QString& fileName, bool byName);

// Installs GetOlePropertyValue and GetOlePropertyList into DocFileHooks() (main thread, at
// start-up).
void InstallOlePropertyHooks();

}  // namespace zv
