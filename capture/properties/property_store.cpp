#include "capture/properties/property_store.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include "capture/properties/compound_file.h"
#include "capture/properties/property_set_stream.h"
#include "database/dataaccess/dataset.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kMaxTextLength = 254;
constexpr quint32 kFirstFreeId = 2;

const QString kSummaryStream = QStringLiteral("\005SummaryInformation");
const QString kDocSummaryStream = QStringLiteral("\005DocumentSummaryInformation");

// Standard names by id from 2 on: summary information, document summary information.
constexpr std::array<std::pair<const char*, const char*>, 18> kStandardNames{{
    {"Title", nullptr},
    {"Subject", "PresentationTarget"},
    {"Author", "Bytes"},
    {"Keywords", "Lines"},
    {"Comments", "Paragraphs"},
    {"Template", "Slides"},
    {"Last Saved By", "Notes"},
    {"Revision Number", "HiddenSlides"},
    {"Total Editing Time", "MMClips"},
    {"Last Printed", "ScaleCrop"},
    {"Create Time/Date", "HeadingPairs"},
    {"Last Saved Time/Date", "TitlesofParts"},
    {"Number of Pages", "Manager"},
    {"Number of Words", "Company"},
    {"Number of Characters", "LinksUpTo Date"},
    {"Thumbnail", "Characters (with spaces)"},
    {"Creating Application", nullptr},
    {"Security", nullptr},
}};

struct TypeName {
    quint32 type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {0, "VT_EMPTY"},        {1, "VT_NULL"},         {2, "VT_I2"},
    {3, "VT_I4"},           {4, "VT_R4"},           {5, "VT_R8"},
    {6, "VT_CY"},           {7, "VT_DATE"},         {8, "VT_BSTR  "},
    {9, "VT_DISPATCH"},     {10, "VT_ERROR"},       {11, "VT_BOOL"},
    {12, "VT_VARIANT"},     {13, "VT_UNKNOWN"},     {17, "VT_UI1"},
    {18, "VT_UI2"},         {19, "VT_UI4"},         {20, "VT_I8"},
    {21, "VT_UI8"},         {30, "VT_LPSTR"},       {31, "VT_LPWSTR"},
    {64, "VT_FILETIME"},    {65, "VT_BLOB"},        {66, "VT_STREAM"},
    {67, "VT_STORAGE"},     {68, "VT_STREAMED_OBJECT"}, {69, "VT_STORED_OBJECT"},
    {70, "VT_BLOB_OBJECT"}, {71, "VT_CF"},          {72, "VT_CLSID"},
    {65535, "VT_ILLEGAL"},
};

struct TypeFlag {
    quint32 flag;
    const char* prefix;
};
constexpr TypeFlag kTypeFlags[] = {{VT_BYREF, "VT_BYREF | "}, {VT_VECTOR, "VT_VECTOR | "}, {VT_ARRAY, "VT_ARRAY | "}};

QString hexName(quint32 value)
{
    return u'$' + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The stream that holds the set; empty for a set that no compound file keeps.
QString streamNameOf(const QUuid& fmtId)
{
    if (fmtId == kSummaryInformationFmtId)
        return kSummaryStream;
    if (fmtId == kDocSummaryInformationFmtId || fmtId == kUserDefinedPropertiesFmtId)
        return kDocSummaryStream;
    return {};
}

bool isListedProperty(quint32 id)
{
    return id != kPidCodePage && id < kPidFirstReserved;
}

bool isWritableId(quint32 id)
{
    return id != kPidDictionary && isListedProperty(id);
}

bool isFile(const QString& fileName)
{
    return QFileInfo(fileName).isFile();
}

bool isIntegerKey(const QVariant& key)
{
    switch (key.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

std::optional<quint32> numberOf(const QString& text)
{
    try {
        return quint32(StrToInt(text));
    } catch (const EZeError&) {
        return std::nullopt;
    }
}

}  // namespace

QString StandardPropertyName(const QUuid& fmtId, quint32 id)
{
    if (id < kFirstFreeId || id - kFirstFreeId >= kStandardNames.size())
        return {};
    const auto& [summary, docSummary] = kStandardNames.at(id - kFirstFreeId);
    const char* name = fmtId == kSummaryInformationFmtId      ? summary
                       : fmtId == kDocSummaryInformationFmtId ? docSummary
                                                              : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

quint32 StandardPropertyId(const QUuid& fmtId, const QString& name)
{
    for (quint32 id = kFirstFreeId; id < kFirstFreeId + kStandardNames.size(); ++id) {
        const QString standard = StandardPropertyName(fmtId, id);
        if (!standard.isEmpty() && standard.compare(name, Qt::CaseInsensitive) == 0)
            return id;
    }
    return 0;
}

QString PropVarTypeName(quint32 varEnum)
{
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == varEnum)
            return QString::fromLatin1(entry.name);
    }
    for (const TypeFlag& entry : kTypeFlags) {
        if (varEnum & entry.flag)
            return QString::fromLatin1(entry.prefix) + PropVarTypeName(varEnum & ~entry.flag);
    }
    return hexName(varEnum);
}

QString PropertyValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant& element : value.toList())
            texts << PropertyValueText(element);
        return texts.join(QStringLiteral("; "));
    }
    case QMetaType::QStringList: return value.toStringList().join(QStringLiteral("; "));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime: return DateTimeDisplayText(value.toDateTime(), ftDateTime);
    default: return value.toString();
    }
}

namespace {

// A name as QString::compare without case sees it: every character case-folded.
QString foldedName(const QString& name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name.at(++i).unicode());
        folded += QChar::fromUcs4(QChar::toCaseFolded(c));
    }
    return folded;
}

}  // namespace

struct TPropertyStore::Private {
    QString fileName;
    QUuid fmtId;
    bool writeAccess = false;
    std::optional<TCompoundFile> document;
    QString streamName;
    TPropertySetStream stream;
    TPsPropertyArray properties;
    bool modified = false;

    // The set's look-ups, kept beside it: the code page, the place of every stored property in
    // the section and in the property list, the first dictionary name of every id, the id of
    // the first dictionary entry of every name (folded), and where the search for a free id
    // goes on (ids are only ever added).
    quint16 codePage = kCodePageAnsi;
    QHash<quint32, qsizetype> stored;
    QHash<quint32, qsizetype> listed;
    QHash<quint32, QString> names;
    QHash<QString, quint32> namedIds;
    quint32 nextFreeId = kFirstFreeId;

    TPropertySection& section() { return *stream.Section(fmtId); }

    const TStoredProperty* find(quint32 id)
    {
        const auto it = stored.constFind(id);
        return it == stored.constEnd() ? nullptr : &section().Properties.at(*it);
    }
    std::optional<quint32> idOfName(const QString& name) const
    {
        const auto it = namedIds.constFind(foldedName(name));
        return it == namedIds.constEnd() ? std::nullopt : std::optional<quint32>(*it);
    }
    void addName(quint32 id, const QString& name)
    {
        TPropertySection& set = section();
        set.HasDictionary = true;
        set.Names.append({id, name});
        names.insert(id, names.value(id, name));
        namedIds.insert(foldedName(name), namedIds.value(foldedName(name), id));
    }
    // An id that neither a stored property nor a dictionary name has.
    quint32 freeId()
    {
        while (stored.contains(nextFreeId) || !names.value(nextFreeId).isEmpty())
            ++nextFreeId;
        return nextFreeId;
    }
    // Whether a new dictionary name can be stored in the section's code page: any name in
    // UTF-16 and Windows-1252, only ASCII in any other code page (its own encoding is not
    // written here).
    bool canStoreName(const QString& name) const
    {
        return codePage == kCodePageUnicode || codePage == kCodePageAnsi ||
               std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }
    QString listedName(quint32 id) const
    {
        QString name = names.value(id);
        if (name.isEmpty())
            name = StandardPropertyName(fmtId, id);
        if (name.isEmpty())
            name = hexName(id);
        return name;
    }
    void listProperty(const TStoredProperty& property)
    {
        listed.insert(property.Id, properties.size());
        properties.append({property.Id, property.Type, listedName(property.Id)});
    }

    void index()
    {
        const TPropertySection& set = section();
        codePage = set.CodePage();
        for (const auto& [id, name] : set.Names) {
            if (!names.contains(id))
                names.insert(id, name);
            const QString folded = foldedName(name);
            if (!namedIds.contains(folded))
                namedIds.insert(folded, id);
        }
        for (qsizetype i = 0; i < set.Properties.size(); ++i) {
            const TStoredProperty& property = set.Properties.at(i);
            stored.insert(property.Id, i);
            if (isListedProperty(property.Id))
                listProperty(property);
        }
    }
    // Stores the property under its id, in place of the one stored there.
    void put(const TStoredProperty& property)
    {
        TPropertySection& set = section();
        if (const auto it = stored.constFind(property.Id); it != stored.constEnd()) {
            set.Properties[*it] = property;
            if (const auto entry = listed.constFind(property.Id); entry != listed.constEnd())
                properties[*entry].VarEnum = property.Type;
            return;
        }
        stored.insert(property.Id, set.Properties.size());
        set.Properties.append(property);
        if (isListedProperty(property.Id))
            listProperty(property);
    }
};

TPropertyStore::TPropertyStore(const QString& fileName, const QUuid& fmtId, bool writeAccess)
    : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->fmtId = fmtId;
    d->writeAccess = writeAccess;
    if (!isFile(fileName))
        throw EZeError(LoadResString(rsPsFileNotFound) + fileName);
    d->document.emplace(fileName);
    const QString setText = fmtId.toString(QUuid::WithBraces).toUpper();
    d->streamName = streamNameOf(fmtId);
    const std::optional<qint64> size =
        d->streamName.isEmpty() ? std::nullopt : d->document->StreamSize(d->streamName);
    if (!size)
        throw EZeError(SafeFormat(LoadResString(rsPsSetNotFound), {setText, fileName}));
    if (*size > kMaxPropertySetStreamSize)
        throw EZeError(SafeFormat(LoadResString(rsPsSetDamaged), {setText, fileName}));
    const std::optional<QByteArray> bytes = d->document->ReadStream(d->streamName);
    if (!bytes)
        throw EZeError(SafeFormat(LoadResString(rsPsSetNotFound), {setText, fileName}));
    try {
        d->stream = ReadPropertySetStream(*bytes);
    } catch (const EZeError&) {
        throw EZeError(SafeFormat(LoadResString(rsPsSetDamaged), {setText, fileName}));
    }
    if (!d->stream.Section(fmtId))
        throw EZeError(SafeFormat(LoadResString(rsPsSetNotFound), {setText, fileName}));
    d->index();
}

TPropertyStore::~TPropertyStore() = default;
TPropertyStore::TPropertyStore(TPropertyStore&&) noexcept = default;
TPropertyStore& TPropertyStore::operator=(TPropertyStore&&) noexcept = default;

int TPropertyStore::Count() const
{
    return d ? int(d->properties.size()) : 0;
}

const TPsPropertyArray& TPropertyStore::Properties() const
{
    static const TPsPropertyArray none;
    return d ? d->properties : none;
}

QVariant TPropertyStore::Value(const QVariant& key, const QVariant& defaultValue) const
{
    if (!d)
        throw EZeError(LoadResString(rsPsNoStorage));
    quint32 id = 0;
    if (isIntegerKey(key)) {
        id = quint32(key.toLongLong());
    } else if (key.metaType().id() == QMetaType::QString) {
        const std::optional<quint32> named = d->idOfName(key.toString().left(kMaxTextLength));
        if (!named)
            return defaultValue;
        id = *named;
    } else {
        throw EZeError(LoadResString(rsPsInvalidPropertyId));
    }
    const TStoredProperty* stored = d->find(id);
    if (!stored)
        return defaultValue;
    QVariant value = DecodeStoredValue(*stored, d->codePage);
    if (!value.isValid())
        throw EZeError(SafeFormat(LoadResString(rsPsTypeNotSupported), {PropVarTypeName(stored->Type)}));
    return value;
}

QString TPropertyStore::GetText(quint32 propId) const
{
    try {
        return PropertyValueText(Value(QVariant::fromValue(propId)));
    } catch (const std::exception& error) {
        return ErrorMessageOf(error);
    }
}

QString TPropertyStore::GetText(const QString& propName) const
{
    try {
        return PropertyValueText(Value(propName));
    } catch (const std::exception& error) {
        return ErrorMessageOf(error);
    }
}

bool TPropertyStore::SetText(quint32 propId, const QString& value)
{
    if (!d || !d->writeAccess || !isWritableId(propId))
        return false;
    d->put({propId, VT_LPWSTR, EncodeLpwstrValue(value.left(kMaxTextLength))});
    d->modified = true;
    return true;
}

bool TPropertyStore::SetText(const QString& propName, const QString& value)
{
    const QString name = propName.left(kMaxTextLength);
    if (!d || !d->writeAccess || name.isEmpty())
        return false;
    std::optional<quint32> id = d->idOfName(name);
    if (!id) {
        const quint32 candidate = d->freeId();
        if (!isWritableId(candidate) || !d->canStoreName(name))
            return false;
        d->addName(candidate, name);
        id = candidate;
    }
    return SetText(*id, value);
}

void TPropertyStore::Commit()
{
    if (!d)
        throw EZeError(LoadResString(rsPsNoStorage));
    if (!d->modified)
        return;
    d->document->SaveReplacingStreams({{d->streamName, WritePropertySetStream(d->stream)}});
    d->modified = false;
}

QString GetOlePropertyValue(const QString& fileName, const QString& propName, const QUuid& fmtId)
{
    if (!isFile(fileName))
        return {};
    try {
        const TPropertyStore store(fileName, fmtId, false);
        if (propName.compare(u"(TotalList)", Qt::CaseInsensitive) == 0) {
            QString result;
            for (const TPsProperty& property : store.Properties())
                result += QStringLiteral("\r\n") + property.Name + u'=' + store.GetText(property.Id);
            return result;
        }
        for (const TPsProperty& property : store.Properties()) {
            if (SameTextLocale(property.Name, propName))
                return store.GetText(property.Id);
        }
    } catch (...) {
    }
    return {};
}

bool GetOlePropertyList(const QString& fileName, const QUuid& fmtId, QStringList& list, bool valuesOnly)
{
    if (!isFile(fileName))
        return false;
    try {
        const TPropertyStore store(fileName, fmtId, false);
        for (const TPsProperty& property : store.Properties()) {
            QString text;
            try {
                text = store.GetText(property.Id);
            } catch (...) {
                text = QStringLiteral("(Error)");
            }
            if (!valuesOnly)
                list << property.Name + u'=' + text;
            else if (!text.isEmpty())
                list << text;
        }
        return store.Count() > 1;
    } catch (...) {
        return false;
    }
}

bool SetOleProperties(const QStringList& list, const QUuid& fmtId, const QString& fileName, bool byName)
{
    if (list.isEmpty())
        return false;
    const QString file = list.last().contains(u'=') ? fileName : list.last();
    if (!isFile(file))
        return false;
    try {
        TPropertyStore store(file, fmtId, true);
        bool result = true;
        for (qsizetype i = 1; i < list.size(); ++i) {
            const QString& line = list.at(i);
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString name = line.left(equals);
            const QString value = line.mid(equals + 1);
            if (byName) {
                result = store.SetText(name, value) && result;
                continue;
            }
            std::optional<quint32> id = numberOf(name);
            if (!id) {
                id = StandardPropertyId(fmtId, name);
                if (*id == 0)
                    continue;
            }
            result = store.SetText(*id, value) && result;
        }
        store.Commit();
        return result;
    } catch (...) {
        return false;
    }
}

void InstallOlePropertyHooks()
{
    TDocFileHooks& hooks = DocFileHooks();
    hooks.GetOlePropertyValue = &GetOlePropertyValue;
    hooks.GetOlePropertyList = &GetOlePropertyList;
}

}  // namespace zv
