#include "database/dataaccess/dataset.h"

#include <bit>
#include <memory>

#include <QLocale>
#include <QRegularExpression>

#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/filter_expression.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaFieldNotFound, "Feld \"%1\" nicht gefunden.");
ZV_RESTEXT(rsDaConvert, "Der Wert \"%1\" des Feldes \"%2\" kann nicht in %3 umgewandelt werden.");
ZV_RESTEXT(rsDaNotEditing, "Die Datenmenge \"%1\" ist nicht im Bearbeitungs- oder Einfügemodus.");
ZV_RESTEXT(rsDaFieldReadOnly, "Das Feld \"%1\" kann nicht geändert werden.");
ZV_RESTEXT(rsDaClosed, "Die Datenmenge \"%1\" ist geschlossen.");
ZV_RESTEXT(rsDaNoConnection, "Die Datenmenge \"%1\" hat keine Datenbankverbindung.");
ZV_RESTEXT(rsDaNoResult, "Der SQL-Befehl der Datenmenge \"%1\" liefert keine Datensätze.");
ZV_RESTEXT(rsDaEmpty, "Die Datenmenge \"%1\" enthält keine Datensätze.");
ZV_RESTEXT(rsDaReadOnly, "Die Datenmenge \"%1\" kann nicht geändert werden.");
ZV_RESTEXT(rsDaNotUpdatable,
           "Die Datenmenge \"%1\" kann nicht gespeichert werden: die Tabelle zum Schreiben ist nicht bekannt.");
ZV_RESTEXT(rsDaValueTooLong, "Der Wert des Feldes \"%1\" ist zu lang (%2 Zeichen, erlaubt sind %3).");
ZV_RESTEXT(rsDaRecordChanged,
           "Der Datensatz in Tabelle \"%1\" wurde seit dem Lesen von einem anderen Benutzer geändert oder "
           "gelöscht. Ihre Änderungen wurden nicht gespeichert.");
ZV_RESTEXT(rsDaRecordGone, "Der Datensatz in Tabelle \"%1\" ist nicht mehr vorhanden.");
ZV_RESTEXT(rsDaLockFailed, "Der Datensatz in Tabelle \"%1\" ist von einem anderen Benutzer gesperrt: %2");
ZV_RESTEXT(rsDaBookmark, "Der gemerkte Datensatz ist nicht mehr vorhanden.");
ZV_RESTEXT(rsDaCalcWhileOpen, "Berechnete Felder können nur bei geschlossener Datenmenge hinzugefügt werden.");
ZV_RESTEXT(rsDaLocateValues, "Locate: die Anzahl der Werte passt nicht zu den Feldern \"%1\".");
ZV_RESTEXT(rsDaBadTableName, "Ungültiger Tabellenname \"%1\".");
ZV_RESTEXT(rsDaWhatInteger, "eine Ganzzahl");
ZV_RESTEXT(rsDaWhatFloat, "eine Zahl");
ZV_RESTEXT(rsDaWhatDate, "ein Datum");
ZV_RESTEXT(rsDaWhatBoolean, "einen Wahrheitswert");
ZV_RESTEXT(rsDaWhatGuid, "eine GUID");

// Fetched texts point into the dataset's text blocks; whatever leaves the dataset is a copy.
QString detachedText(const QString& s)
{
    return QString(s.unicode(), s.size());
}

QVariant detached(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return detachedText(*static_cast<const QString*>(v.constData()));
    return v;
}

const QVariant& nullVariant()
{
    static const QVariant v;
    return v;
}

QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(u"yyyy"))
        f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return f;
}

QDateTime parseDateTimeText(const QString& text)
{
    const QString s = text.trimmed();
    QDateTime dt = ParseSqlDateTime(s);
    if (dt.isValid())
        return dt;
    const QLocale loc;
    const QString date = shortDateFormat();
    const QString formats[] = {date + QStringLiteral(" hh:mm:ss"), date + QStringLiteral(" hh:mm"), date,
                               QStringLiteral("d.M.yyyy H:m:s"), QStringLiteral("d.M.yyyy H:m"),
                               QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy")};
    for (const QString& f : formats) {
        dt = loc.toDateTime(s, f);
        if (dt.isValid()) {
            if (f.endsWith(u"yy") && !f.endsWith(u"yyyy") && dt.date().year() < 1950)
                dt = dt.addYears(100);
            return dt;
        }
    }
    return {};
}

bool truthText(const QString& s, bool* ok)
{
    const QString u = s.trimmed().toUpper();
    *ok = true;
    if (u == u"T" || u == u"TRUE" || u == u"1" || u == u"J" || u == u"JA" || u == u"Y" || u == u"YES")
        return true;
    if (u == u"F" || u == u"FALSE" || u == u"0" || u == u"N" || u == u"NEIN" || u == u"NO")
        return false;
    *ok = false;
    return false;
}

bool isOneCharText(TFieldType t, int size)
{
    return (t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar) && size == 1;
}

}  // namespace

QString DateTimeDisplayText(const QDateTime& value, TFieldType type)
{
    if (!value.isValid())
        return {};
    const QLocale loc;
    if (type == ftTime)
        return loc.toString(value.time(), QStringLiteral("hh:mm:ss"));
    const QString date = loc.toString(value.date(), shortDateFormat());
    if (type == ftDate || value.time() == QTime(0, 0))
        return date;
    return date + u' ' + loc.toString(value.time(), QStringLiteral("hh:mm:ss"));
}

QVariant ParamBindValue(const TFDParam& param)
{
    const QVariant& v = param.Value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (param.DataType()) {
    case ftGuid:
        if (v.typeId() == QMetaType::QString) {
            const QUuid g(v.toString());
            return g.isNull() ? v : QVariant(g);
        }
        return v;
    case ftDate: case ftDateTime: case ftTimeStamp:
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTimeText(v.toString());
            return dt.isValid() ? QVariant(dt) : v;
        }
        return v;
    default:
        return v;
    }
}

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* ds, int index, QString name, TFieldType type, int size, TFieldKind kind)
    : m_ds(ds), m_index(index), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
}

const QVariant& TField::raw() const
{
    return m_ds->currentValue(m_index);
}

QVariant TField::Value() const
{
    return detached(raw());
}

bool TField::IsNull() const
{
    return raw().isNull();
}

QVariant TField::OldValue() const
{
    return detached(m_ds->oldValue(m_index));
}

void TField::convertError(const QVariant& value, const char* what) const
{
    const ResText* text = &rsDaWhatInteger;
    if (std::string_view(what) == "float")
        text = &rsDaWhatFloat;
    else if (std::string_view(what) == "date")
        text = &rsDaWhatDate;
    else if (std::string_view(what) == "bool")
        text = &rsDaWhatBoolean;
    else if (std::string_view(what) == "guid")
        text = &rsDaWhatGuid;
    throw EDatabaseError(LoadResString(rsDaConvert).arg(value.toString(), m_name, LoadResString(*text)));
}

void TField::store(const QVariant& value)
{
    m_ds->setFieldValue(*this, value);
}

void TField::SetValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        store(QVariant());
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        SetAsString(value.toString());
        return;
    }
    if (value.typeId() == QMetaType::Bool) {
        SetAsBoolean(value.toBool());
        return;
    }
    if (value.typeId() == QMetaType::QUuid) {
        SetAsGuid(value.toUuid());
        return;
    }
    const QVariant stored = da::StoredValue(value, m_type);
    if ((IsIntegerType(m_type) && stored.typeId() != QMetaType::LongLong) ||
        (IsFloatType(m_type) && stored.typeId() != QMetaType::Double))
        convertError(value, IsIntegerType(m_type) ? "int" : "float");
    if (IsDateTimeType(m_type) && stored.typeId() != QMetaType::QDateTime)
        convertError(value, "date");
    store(stored);
}

QString TField::AsString() const
{
    const QVariant& v = raw();
    if (v.typeId() == QMetaType::QString)
        return detachedText(*static_cast<const QString*>(v.constData()));
    return DisplayTextOf(v);
}

QString TField::DisplayText() const
{
    return DisplayTextOf(raw());
}

QString TField::DisplayTextOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return detachedText(*static_cast<const QString*>(v.constData()));
    case QMetaType::LongLong: case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QLocale().toString(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return DateTimeDisplayText(v.toDateTime(), m_type);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

void TField::SetAsString(const QString& value)
{
    if (IsStringType(m_type) || m_type == ftUnknown) {
        store(value);
        return;
    }
    if (value.trimmed().isEmpty() && !IsBlobType(m_type)) {
        store(QVariant());
        return;
    }
    if (IsIntegerType(m_type)) {
        bool ok = false;
        const qint64 v = value.trimmed().toLongLong(&ok);
        if (!ok)
            convertError(value, "int");
        store(v);
    } else if (IsFloatType(m_type)) {
        bool ok = false;
        double v = QLocale().toDouble(value.trimmed(), &ok);
        if (!ok)
            v = value.trimmed().toDouble(&ok);
        if (!ok)
            convertError(value, "float");
        store(v);
    } else if (IsDateTimeType(m_type)) {
        const QDateTime dt = parseDateTimeText(value);
        if (!dt.isValid())
            convertError(value, "date");
        store(dt);
    } else if (m_type == ftBoolean) {
        bool ok = false;
        const bool b = truthText(value, &ok);
        if (!ok)
            convertError(value, "bool");
        store(b);
    } else if (m_type == ftGuid) {
        const QUuid g(value.trimmed());
        if (g.isNull())
            convertError(value, "guid");
        store(GuidToText(g));
    } else if (IsBlobType(m_type)) {
        store(value.toUtf8());
    } else {
        store(value);
    }
}

int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

qint64 TField::AsLargeInt() const
{
    const QVariant& v = raw();
    if (v.typeId() == QMetaType::LongLong)
        return *static_cast<const qint64*>(v.constData());
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 r = 0;
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    r = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        convertError(v, "int");
    return r;
}

void TField::SetAsInteger(int value)
{
    SetAsLargeInt(value);
}

void TField::SetAsLargeInt(qint64 value)
{
    if (IsStringType(m_type))
        store(QString::number(value));
    else if (IsFloatType(m_type))
        store(double(value));
    else if (IsIntegerType(m_type))
        store(value);
    else if (m_type == ftBoolean)
        store(value != 0);
    else
        convertError(value, "int");
}

double TField::AsFloat() const
{
    const QVariant& v = raw();
    const int type = v.typeId();
    if (type == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (type == QMetaType::LongLong)
        return static_cast<double>(*static_cast<const qint64*>(v.constData()));
    if (v.isNull())
        return 0.0;
    bool ok = false;
    double r = QLocale().toDouble(v.toString().trimmed(), &ok);
    if (!ok)
        r = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        convertError(v, "float");
    return r;
}

void TField::SetAsFloat(double value)
{
    if (IsStringType(m_type))
        store(QLocale().toString(value, 'g', 15));
    else if (IsIntegerType(m_type))
        store(static_cast<qint64>(value));
    else if (IsFloatType(m_type))
        store(value);
    else
        convertError(value, "float");
}

bool TField::AsBoolean() const
{
    const QVariant& v = raw();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    bool ok = false;
    const bool b = truthText(v.toString(), &ok);
    if (!ok && !isOneCharText(m_type, m_size))
        convertError(v, "bool");
    return b;
}

void TField::SetAsBoolean(bool value)
{
    if (IsStringType(m_type))
        store(value ? QStringLiteral("T") : QStringLiteral("F"));
    else if (IsIntegerType(m_type))
        store(qint64(value ? 1 : 0));
    else if (m_type == ftBoolean)
        store(value);
    else
        convertError(value, "bool");
}

QDateTime TField::AsDateTime() const
{
    const QVariant& v = raw();
    if (v.typeId() == QMetaType::QDateTime)
        return *static_cast<const QDateTime*>(v.constData());
    if (v.isNull())
        return {};
    const QDateTime dt = parseDateTimeText(v.toString());
    if (!dt.isValid())
        convertError(v, "date");
    return dt;
}

void TField::SetAsDateTime(const QDateTime& value)
{
    if (!value.isValid())
        store(QVariant());
    else if (IsDateTimeType(m_type) || m_type == ftUnknown)
        store(value);
    else if (IsStringType(m_type))
        store(DateTimeDisplayText(value, ftDateTime));
    else
        convertError(value, "date");
}

QUuid TField::AsGuid() const
{
    const QVariant& v = raw();
    if (v.isNull())
        return {};
    const QUuid g(v.toString().trimmed());
    if (g.isNull())
        convertError(v, "guid");
    return g;
}

void TField::SetAsGuid(const QUuid& value)
{
    if (m_type == ftGuid || IsStringType(m_type))
        store(GuidToText(value));
    else
        convertError(GuidToText(value), "guid");
}

QByteArray TField::AsBytes() const
{
    const QVariant& v = raw();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.isNull() ? QByteArray() : v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray& value)
{
    if (IsStringType(m_type))
        store(QString::fromUtf8(value));
    else
        store(value);
}

// ---------------------------------------------------------------- fetching

class TDataSet::Sink final : public da::TRowSink {
public:
    Sink(TDataSet& ds, bool rows, int max) : m_ds(ds), m_rows(rows), m_max(max) {}

    void setColumns(std::vector<da::TColumnDesc> columns) override
    {
        m_got = true;
        m_ds.clearRows();
        // A refresh with the same columns keeps the field objects, so references stay valid.
        bool same = m_ds.m_fields.size() == columns.size() + m_ds.m_calcDefs.size();
        for (size_t c = 0; same && c < columns.size(); ++c)
            same = m_ds.m_fields[c]->FieldName() == columns[c].name && m_ds.m_fields[c]->DataType() == columns[c].type;
        if (!same) {
            m_ds.m_fields.clear();
            int i = 0;
            for (const auto& c : columns)
                m_ds.m_fields.push_back(std::make_unique<TField>(&m_ds, i++, c.name, c.type, c.size, fkData));
            for (const CalcDef& d : m_ds.m_calcDefs)
                m_ds.m_fields.push_back(std::make_unique<TField>(&m_ds, i++, d.name, d.type, d.size, fkCalculated));
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            TField& f = *m_ds.m_fields[c];
            f.m_size = columns[c].size;
            f.m_required = columns[c].required;
            f.m_key = columns[c].primaryKey;
            f.m_autoInc = columns[c].autoInc || columns[c].type == ftAutoInc;
            f.m_originTable = columns[c].table;
            f.m_originColumn = columns[c].origin;
        }
        m_ds.m_dataCols = static_cast<int>(columns.size());
        m_ds.m_cols = static_cast<int>(m_ds.m_fields.size());
        m_defer.assign(columns.size(), 0);
        m_ds.m_hasDeferred = false;
        if (!m_ds.m_fetch.Blobs) {
            for (size_t c = 0; c < columns.size(); ++c) {
                const TFieldType t = columns[c].type;
                m_defer[c] = (IsMemoType(t) || IsBlobType(t)) && !columns[c].table.isEmpty();
                m_ds.m_hasDeferred = m_ds.m_hasDeferred || m_defer[c];
            }
        }
    }

    QVariant* newRow() override { return m_ds.allocRow(); }
    bool deferColumn(int column) const override { return m_defer[static_cast<size_t>(column)]; }
    QString text(const char* utf8, int bytes) override { return m_ds.arenaText(utf8, bytes, m_decoder); }

    bool rowDone() override
    {
        if (!m_rows)
            return false;
        m_ds.m_rows.push_back(m_ds.m_lastAlloc);
        return (m_max <= 0 || static_cast<int>(m_ds.m_rows.size()) < m_max);
    }

    bool got() const { return m_got; }

private:
    std::vector<char> m_defer;
    // One decoder for the whole fetch; it keeps no state from one value to the next.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    TDataSet& m_ds;
    bool m_rows;
    int m_max;
    bool m_got = false;
};

struct TDataSet::UpdateInfo {
    QString table;
    std::vector<QString> column;  // per field: base column, empty when not written
    std::vector<int> keys;
    int autoInc = -1;
};

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    clearRows();
    if (m_connection) {
        try {
            if (m_lockHeld)
                releaseLock(false);
        } catch (...) {
        }
        m_connection->UnregisterDataSet(this);
    }
}

void TDataSet::raise(const QString& message) const
{
    throw EDatabaseError(message);
}

void TDataSet::checkActive() const
{
    if (m_state == dsInactive)
        raise(LoadResString(rsDaClosed).arg(m_name));
}

void TDataSet::SetConnection(TFDConnection* connection)
{
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->UnregisterDataSet(this);
    m_connection = connection;
    if (m_connection)
        m_connection->RegisterDataSet(this);
}

void TDataSet::detachConnection()
{
    m_connection = nullptr;
    clearRows();
    m_view.clear();
    m_fields.clear();
    m_lockHeld = false;
    m_state = dsInactive;
}

TUpdateMode TDataSet::EffectiveUpdateMode() const
{
    if (m_update.UpdateMode)
        return *m_update.UpdateMode;
    return m_connection ? m_connection->UpdateOptions().UpdateMode : upWhereKeyOnly;
}

QVariant TDataSet::paramValue(const QString&) const
{
    return {};
}

void TDataSet::fetch(bool rows)
{
    if (!m_connection)
        raise(LoadResString(rsDaNoConnection).arg(m_name));
    if (!m_connection->Connected())
        m_connection->Open();
    Sink sink(*this, rows, m_fetch.RecsMax);
    m_connection->Execute(selectSql(), [this](const QString& n) { return paramValue(n); }, &sink);
    if (!sink.got())
        raise(LoadResString(rsDaNoResult).arg(m_name));
    m_rowsPending = !rows;
    m_updateInfo.reset();
    if (OnCalcFields && !m_calcDefs.empty())
        for (QVariant* r : m_rows)
            calcRow(r);
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (!m_connection)
        raise(LoadResString(rsDaNoConnection).arg(m_name));
    if (BeforeOpen)
        BeforeOpen(*this);
    fetch(m_fetch.Mode != fmManual);
    std::unique_ptr<TFilterExpression> filter;
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        std::vector<TFilterExpression::Column> cols;
        for (const auto& f : m_fields)
            cols.push_back({f->FieldName(), f->DataType()});
        try {
            filter = TFilterExpression::Parse(m_filterText, cols);
        } catch (...) {
            clearRows();
            m_fields.clear();
            throw;
        }
    }
    m_filter = std::move(filter);
    m_state = dsBrowse;
    buildView();
    notify(TDataLink::Event::ActiveChanged);
    if (AfterOpen)
        AfterOpen(*this);
    doAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    if (BeforeClose)
        BeforeClose(*this);
    if (m_lockHeld)
        releaseLock(false);
    m_view.clear();
    clearRows();
    m_fields.clear();
    m_filter.reset();
    m_updateInfo.reset();
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = dsInactive;
    notify(TDataLink::Event::ActiveChanged);
    if (AfterClose)
        AfterClose(*this);
}

void TDataSet::FetchAll()
{
    checkActive();
    if (!m_rowsPending)
        return;
    CheckBrowseMode();
    fetch(true);
    buildView();
}

void TDataSet::buildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (QVariant* r : m_rows) {
        if (m_filter)
            resolveRow(r);
        if (!m_filter || m_filter->Matches(r))
            m_view.push_back(r);
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notify(TDataLink::Event::DataSetChanged);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    const UpdateInfo& ui = updateInfo();
    QVariantList keyValues;
    QStringList keyNames;
    for (int k : ui.keys) {
        keyNames << m_fields[static_cast<size_t>(k)]->FieldName();
        keyValues << currentValue(k);
    }
    const int recNo = RecNo();
    DisableControls();
    try {
        fetch(true);
        buildView();
        if (!keyNames.isEmpty() && recNo > 0)
            Locate(keyNames.join(u';'), keyNames.size() == 1 ? keyValues[0] : QVariant(keyValues));
        else if (recNo > 0)
            SetRecNo(recNo);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TDataSet::RefreshRecord()
{
    checkActive();
    if (m_state == dsInsert || m_cur < 0)
        return;
    const UpdateInfo& ui = updateInfo();
    if (ui.table.isEmpty())
        raise(LoadResString(rsDaNotUpdatable).arg(m_name));
    QVariant* row = currentRow();
    std::vector<QVariant> values;
    const QString where = whereClause(values, row, false);
    da::TFirstRowSink sink;
    m_connection->Execute(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(ui.table, where),
                          [&values](const QString& n) { return values[static_cast<size_t>(n.mid(3).toInt())]; },
                          &sink);
    if (!sink.hasRow)
        raise(LoadResString(rsDaRecordGone).arg(ui.table));
    for (size_t c = 0; c < sink.columns.size(); ++c)
        for (size_t f = 0; f < ui.column.size(); ++f)
            if (!ui.column[f].isEmpty() && ui.column[f].compare(sink.columns[c].name, Qt::CaseInsensitive) == 0)
                row[f] = da::StoredValue(sink.row[c], m_fields[f]->DataType());
    if (m_state == dsEdit)
        m_buf.assign(row, row + m_cols);
    calcRow(row);
    notify(TDataLink::Event::RecordChanged);
}

namespace {

// Row, text and row-list memory of closed datasets is kept per thread for the next fetch:
// fresh pages from the system cost more than filling them. Only sizes that are powers of two
// from 64 KiB up are kept (row and text blocks have one such size, row lists are rounded up to
// one); other sizes are allocated and freed directly.
class BlockPool {
public:
    static constexpr size_t kBlockBytes = 256 * 1024;
    static constexpr size_t kMinPooledBytes = 64 * 1024;
    static constexpr size_t kMaxKeptBytes = 64 * 1024 * 1024;

    static bool pooled(size_t bytes) { return bytes >= kMinPooledBytes && std::has_single_bit(bytes); }

    ~BlockPool()
    {
        for (const Free& f : m_free)
            ::operator delete(f.p);
    }
    void* take(size_t bytes)
    {
        if (pooled(bytes)) {
            // Blocks are given back and taken in runs, so the match is mostly at the end.
            for (size_t i = m_free.size(); i-- > 0;) {
                if (m_free[i].bytes != bytes)
                    continue;
                void* p = m_free[i].p;
                m_free[i] = m_free.back();
                m_free.pop_back();
                m_kept -= bytes;
                return p;
            }
        }
        return ::operator new(bytes);
    }
    void give(void* p, size_t bytes)
    {
        if (!pooled(bytes) || m_kept + bytes > kMaxKeptBytes) {
            ::operator delete(p);
            return;
        }
        m_free.push_back({p, bytes});
        m_kept += bytes;
    }

private:
    struct Free {
        void* p;
        size_t bytes;
    };
    std::vector<Free> m_free;
    size_t m_kept = 0;
};

BlockPool& blockPool()
{
    thread_local BlockPool pool;
    return pool;
}

size_t listBytes(size_t bytes)
{
    return bytes >= BlockPool::kMinPooledBytes ? std::bit_ceil(bytes) : bytes;
}

constexpr size_t kTextBlockUnits = BlockPool::kBlockBytes / sizeof(char16_t);

}  // namespace

void* TDataSet::takeListMemory(size_t bytes)
{
    return blockPool().take(listBytes(bytes));
}

void TDataSet::giveListMemory(void* p, size_t bytes)
{
    blockPool().give(p, listBytes(bytes));
}

QVariant* TDataSet::allocRow()
{
    // Rows live in blocks: one allocation for many rows keeps a large fetch cheap. A row's
    // values are constructed only when the row is handed out, while its memory is at hand.
    const size_t cols = static_cast<size_t>(std::max(m_cols, 1));
    if (m_blocks.empty() || m_blocks.back().used + cols > m_blocks.back().capacity) {
        const size_t rowBytes = cols * sizeof(QVariant);
        const size_t bytes = rowBytes <= BlockPool::kBlockBytes ? BlockPool::kBlockBytes : rowBytes;
        m_blocks.push_back({static_cast<QVariant*>(blockPool().take(bytes)), 0, bytes / sizeof(QVariant)});
    }
    RowBlock& block = m_blocks.back();
    m_lastAlloc = block.data + block.used;
    std::uninitialized_value_construct_n(m_lastAlloc, cols);
    block.used += cols;
    return m_lastAlloc;
}

void TDataSet::clearRows()
{
    m_view.clear();
    m_rows.clear();
    for (RowBlock& block : m_blocks) {
        std::destroy_n(block.data, block.used);
        blockPool().give(block.data, block.capacity * sizeof(QVariant));
    }
    m_blocks.clear();
    m_lastAlloc = nullptr;
    // Only the last text block can be larger than the pool's size; every earlier one is full size.
    for (size_t i = 0; i < m_textBlocks.size(); ++i)
        blockPool().give(m_textBlocks[i], (i + 1 == m_textBlocks.size() ? m_textCap : kTextBlockUnits) *
                                              sizeof(char16_t));
    m_textBlocks.clear();
    m_textUsed = m_textCap = 0;
}

QString TDataSet::arenaText(const char* utf8, int bytes, QStringDecoder& decoder)
{
    if (bytes <= 0)
        return QStringLiteral("");
    // UTF-16 never needs more units than the UTF-8 text has bytes.
    const size_t need = static_cast<size_t>(bytes);
    if (m_textBlocks.empty() || m_textUsed + need > m_textCap) {
        m_textCap = std::max(need, kTextBlockUnits);
        m_textBlocks.push_back(static_cast<char16_t*>(blockPool().take(m_textCap * sizeof(char16_t))));
        m_textUsed = 0;
    }
    QChar* out = reinterpret_cast<QChar*>(m_textBlocks.back() + m_textUsed);
    QChar* end = decoder.appendToBuffer(out, QByteArrayView(utf8, bytes));
    m_textUsed += static_cast<size_t>(end - out);
    return QString::fromRawData(out, end - out);
}

// ---------------------------------------------------------------- fields

TField& TDataSet::FieldByName(const QString& name)
{
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(LoadResString(rsDaFieldNotFound).arg(name));
}

TField* TDataSet::FindField(const QString& name)
{
    for (auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields)
        out << f->FieldName();
    return out;
}

void TDataSet::AddCalcField(const QString& name, TFieldType type, int size)
{
    if (Active())
        raise(LoadResString(rsDaCalcWhileOpen));
    m_calcDefs.push_back({name, type, size});
}

const QVariant& TDataSet::otherValue(int index) const
{
    if (m_calcTarget)
        return m_calcTarget[index];
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buf[static_cast<size_t>(index)];
    if (m_cur < 0)
        return nullVariant();
    QVariant* row = m_view[static_cast<size_t>(m_cur)];
    if (m_hasDeferred && da::IsDeferred(row[index]))
        return const_cast<TDataSet*>(this)->resolve(row, index);
    return row[index];
}

// Reads a memo or blob value that the fetch left out, by the row's key.
const QVariant& TDataSet::resolve(QVariant* row, int index)
{
    QVariant& slot = row[index];
    const UpdateInfo& ui = updateInfo();
    if (ui.table.isEmpty() || ui.keys.empty() || ui.column[static_cast<size_t>(index)].isEmpty()) {
        slot = QVariant();
        return slot;
    }
    std::vector<QVariant> values;
    const QString where = whereClause(values, row, false, true);
    da::TFirstRowSink sink;
    m_connection->Execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                              .arg(ui.column[static_cast<size_t>(index)], ui.table, where),
                          [&values](const QString& n) { return values[static_cast<size_t>(n.mid(3).toInt())]; },
                          &sink);
    slot = da::StoredValue(sink.first(), m_fields[static_cast<size_t>(index)]->DataType());
    return slot;
}

void TDataSet::resolveRow(QVariant* row)
{
    if (!m_hasDeferred)
        return;
    for (int c = 0; c < m_dataCols; ++c)
        if (da::IsDeferred(row[c]))
            resolve(row, c);
}

QVariant TDataSet::RowValue(int row, int fieldIndex) const
{
    if ((m_state == dsEdit && row == m_cur) || (m_state == dsInsert && row == m_insertAt))
        return detached(m_buf[static_cast<size_t>(fieldIndex)]);
    if (m_state == dsInsert && row > m_insertAt)
        --row;
    if (row < 0 || row >= static_cast<int>(m_view.size()))
        return {};
    QVariant* values = m_view[static_cast<size_t>(row)];
    if (m_hasDeferred && da::IsDeferred(values[fieldIndex]))
        return detached(const_cast<TDataSet*>(this)->resolve(values, fieldIndex));
    return detached(values[fieldIndex]);
}

QVariant TDataSet::oldValue(int index) const
{
    if (m_state == dsInsert)
        return {};
    if (m_state == dsEdit && m_editRow)
        return m_editRow[index];
    return currentValue(index);
}

void TDataSet::setFieldValue(TField& field, const QVariant& value)
{
    if (m_calcTarget) {
        if (field.FieldKind() != fkData) {
            m_calcTarget[field.m_index] = value;
            return;
        }
    }
    if (m_state != dsEdit && m_state != dsInsert)
        raise(LoadResString(rsDaNotEditing).arg(m_name));
    if (field.ReadOnly())
        raise(LoadResString(rsDaFieldReadOnly).arg(field.FieldName()));
    m_buf[static_cast<size_t>(field.m_index)] = value;
    m_changed[static_cast<size_t>(field.m_index)] = 1;
    notify(TDataLink::Event::RecordChanged, &field);
}

void TDataSet::calcRow(QVariant* row)
{
    if (!OnCalcFields || m_calcDefs.empty())
        return;
    QVariant* saved = m_calcTarget;
    m_calcTarget = row;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_calcTarget = saved;
        throw;
    }
    m_calcTarget = saved;
}

// ---------------------------------------------------------------- navigation

QVariant* TDataSet::currentRow() const
{
    return m_cur >= 0 && m_cur < static_cast<int>(m_view.size()) ? m_view[static_cast<size_t>(m_cur)] : nullptr;
}

void TDataSet::doBeforeScroll()
{
    if (BeforeScroll)
        BeforeScroll(*this);
}

void TDataSet::doAfterScroll()
{
    notify(TDataLink::Event::Scrolled);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    doAfterScroll();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    m_cur = static_cast<int>(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    doAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    doBeforeScroll();
    const int size = static_cast<int>(m_view.size());
    const int old = m_cur;
    const int target = m_cur + distance;
    if (target >= size) {
        m_cur = size - 1;
        m_eof = true;
        m_bof = size == 0;
    } else if (target < 0) {
        m_cur = size == 0 ? -1 : 0;
        m_bof = true;
        m_eof = size == 0;
    } else {
        m_cur = target;
        m_bof = m_eof = false;
    }
    doAfterScroll();
    return m_cur - old;
}

int TDataSet::RecordCount() const
{
    return static_cast<int>(m_view.size());
}

int TDataSet::RecNo() const
{
    if (m_state == dsInsert)
        return m_insertAt + 1;
    return m_cur + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()) || recNo == m_cur + 1)
        return;
    doBeforeScroll();
    m_cur = recNo - 1;
    m_bof = m_eof = false;
    doAfterScroll();
}

TBookmark TDataSet::GetBookmark() const
{
    return currentRow();
}

int TDataSet::viewIndexOf(const QVariant* row) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == row)
            return static_cast<int>(i);
    return -1;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return bookmark && viewIndexOf(static_cast<const QVariant*>(bookmark)) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    checkActive();
    CheckBrowseMode();
    const int i = bookmark ? viewIndexOf(static_cast<const QVariant*>(bookmark)) : -1;
    if (i < 0)
        raise(LoadResString(rsDaBookmark));
    doBeforeScroll();
    m_cur = i;
    m_bof = m_eof = false;
    doAfterScroll();
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const QString& n : keyFields.split(u';', Qt::SkipEmptyParts))
        fields.push_back(&FieldByName(n.trimmed()));
    QVariantList values;
    if (fields.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != static_cast<qsizetype>(fields.size()))
        raise(LoadResString(rsDaLocateValues).arg(keyFields));
    const bool ci = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey);
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < fields.size(); ++k)
        wanted.push_back(IsStringType(fields[k]->DataType()) || values[k].isNull()
                             ? values[k]
                             : da::StoredValue(values[k], fields[k]->DataType()));
    auto matches = [&](const QVariant* row) {
        for (size_t k = 0; k < fields.size(); ++k) {
            const QVariant& have = row[fields[k]->m_index];
            const QVariant& want = wanted[k];
            if (want.isNull() || have.isNull()) {
                if (want.isNull() != have.isNull())
                    return false;
                continue;
            }
            if (have.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                const QString h = fields[k]->DisplayTextOf(have);
                const QString w = want.typeId() == QMetaType::QDateTime
                                      ? fields[k]->DisplayTextOf(want)
                                      : want.toString();
                const Qt::CaseSensitivity cs =
                    ci || fields[k]->DataType() == ftGuid ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (partial ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
                continue;
            }
            if (have.typeId() == QMetaType::Double || want.typeId() == QMetaType::Double) {
                if (have.toDouble() != want.toDouble())
                    return false;
                continue;
            }
            if (have != want)
                return false;
        }
        return true;
    };
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_hasDeferred)
            for (const TField* f : fields)
                if (da::IsDeferred(m_view[i][f->m_index]))
                    resolve(m_view[i], f->m_index);
        if (matches(m_view[i])) {
            doBeforeScroll();
            m_cur = static_cast<int>(i);
            m_bof = m_eof = false;
            doAfterScroll();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- states

void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(TDataLink::Event::StateChanged);
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

bool TDataSet::Modified() const
{
    if (m_state != dsEdit && m_state != dsInsert)
        return false;
    return std::find(m_changed.begin(), m_changed.end(), 1) != m_changed.end();
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    if (m_update.ReadOnly)
        raise(LoadResString(rsDaReadOnly).arg(m_name));
    if (BeforeEdit)
        BeforeEdit(*this);
    const TFDLockMode lockMode = m_update.LockMode.value_or(m_connection->UpdateOptions().LockMode);
    const TFDLockPoint lockPoint = m_update.LockPoint.value_or(m_connection->UpdateOptions().LockPoint);
    QVariant* row = currentRow();
    if (lockMode == lmPessimistic && lockPoint == lpImmediate) {
        const UpdateInfo& ui = updateInfo();
        if (ui.table.isEmpty())
            raise(LoadResString(rsDaNotUpdatable).arg(m_name));
        const TFDEngine engine = m_connection->Engine();
        const bool wait = m_update.LockWait.value_or(m_connection->UpdateOptions().LockWait);
        try {
            if (!m_connection->InTransaction()) {
                m_connection->BeginDataSetLock(engine == TFDEngine::SQLite ? xiSnapshot
                                                                           : m_connection->TxOptions().Isolation);
                m_lockHeld = true;
            }
            std::vector<QVariant> values;
            const QString where = whereClause(values, row, false);
            QString sql;
            switch (engine) {
            case TFDEngine::MySQL:
                sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE%3")
                          .arg(ui.table, where, wait ? QString() : QStringLiteral(" NOWAIT"));
                break;
            case TFDEngine::Firebird:
                sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 WITH LOCK").arg(ui.table, where);
                break;
            case TFDEngine::MSSQL:
                sql = QStringLiteral("SELECT 1 FROM %1 WITH (UPDLOCK, ROWLOCK%3) WHERE %2")
                          .arg(ui.table, where, wait ? QString() : QStringLiteral(", NOWAIT"));
                break;
            case TFDEngine::SQLite: case TFDEngine::MSAccess: case TFDEngine::Unknown:
                // The immediate transaction holds the file's write lock.
                sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(ui.table, where);
                break;
            }
            m_connection->Execute(sql, [&values](const QString& n) {
                return values[static_cast<size_t>(n.mid(3).toInt())];
            }, nullptr);
        } catch (const EDatabaseError& e) {
            releaseLock(false);
            throw EDatabaseError(LoadResString(rsDaLockFailed).arg(ui.table, e.message()),
                                 EDatabaseError::Kind::LockFailed, e.nativeError());
        }
    }
    resolveRow(row);
    m_editRow = row;
    m_buf.assign(row, row + m_cols);
    m_changed.assign(static_cast<size_t>(m_cols), 0);
    setState(dsEdit);
    if (AfterEdit)
        AfterEdit(*this);
}

void TDataSet::Insert()
{
    beginNewRecord(false);
}

void TDataSet::Append()
{
    beginNewRecord(true);
}

void TDataSet::beginNewRecord(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (m_update.ReadOnly)
        raise(LoadResString(rsDaReadOnly).arg(m_name));
    if (BeforeInsert)
        BeforeInsert(*this);
    m_insertAt = append || m_cur < 0 ? static_cast<int>(m_view.size()) : m_cur;
    m_editRow = nullptr;
    m_buf.assign(static_cast<size_t>(m_cols), QVariant());
    m_changed.assign(static_cast<size_t>(m_cols), 0);
    setState(dsInsert);
    notify(TDataLink::Event::DataSetChanged);
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
}

void TDataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // A handler may have cancelled the record.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    for (;;) {
        try {
            writeRecord();
            break;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (OnPostError)
                OnPostError(*this, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                throw EAbort();
            throw;
        }
    }
    if (m_state == dsInsert) {
        QVariant* p = allocRow();
        for (int c = 0; c < m_cols; ++c)
            p[c] = m_buf[static_cast<size_t>(c)];
        calcRow(p);
        auto at = m_rows.end();
        if (m_insertAt < static_cast<int>(m_view.size()))
            at = std::find(m_rows.begin(), m_rows.end(), m_view[static_cast<size_t>(m_insertAt)]);
        m_rows.insert(at, p);
        m_view.insert(m_view.begin() + m_insertAt, p);
        m_cur = m_insertAt;
    } else {
        for (int c = 0; c < m_cols; ++c)
            m_editRow[c] = m_buf[static_cast<size_t>(c)];
        calcRow(m_editRow);
    }
    releaseLock(true);
    m_editRow = nullptr;
    m_bof = m_eof = false;
    setState(dsBrowse);
    notify(TDataLink::Event::DataSetChanged);
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    releaseLock(false);
    m_editRow = nullptr;
    m_buf.clear();
    m_changed.clear();
    setState(dsBrowse);
    notify(TDataLink::Event::DataSetChanged);
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (m_view.empty())
        raise(LoadResString(rsDaEmpty).arg(m_name));
    if (m_update.ReadOnly)
        raise(LoadResString(rsDaReadOnly).arg(m_name));
    if (BeforeDelete)
        BeforeDelete(*this);
    const UpdateInfo& ui = updateInfo();
    if (ui.table.isEmpty())
        raise(LoadResString(rsDaNotUpdatable).arg(m_name));
    QVariant* row = currentRow();
    std::vector<QVariant> values;
    const QString where = whereClause(values, row, true);
    const auto outcome = m_connection->Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(ui.table, where),
        [&values](const QString& n) { return values[static_cast<size_t>(n.mid(3).toInt())]; }, nullptr);
    if (outcome.rowsAffected == 0)
        throw EDatabaseError(LoadResString(rsDaRecordChanged).arg(ui.table), EDatabaseError::Kind::RecordChanged);
    m_view.erase(m_view.begin() + m_cur);
    std::erase(m_rows, row);
    for (int c = 0; c < m_cols; ++c)
        row[c] = QVariant();
    if (m_cur >= static_cast<int>(m_view.size()))
        m_cur = static_cast<int>(m_view.size()) - 1;
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    notify(TDataLink::Event::DataSetChanged);
    if (AfterDelete)
        AfterDelete(*this);
    doAfterScroll();
}

void TDataSet::releaseLock(bool commit)
{
    if (!m_lockHeld)
        return;
    m_lockHeld = false;
    if (!m_connection || !m_connection->Connected())
        return;
    if (commit)
        m_connection->Commit();
    else
        m_connection->Rollback();
}

// ---------------------------------------------------------------- write-back

const TDataSet::UpdateInfo& TDataSet::updateInfo()
{
    if (m_updateInfo)
        return *m_updateInfo;
    auto ui = std::make_unique<UpdateInfo>();
    ui->column.assign(m_fields.size(), QString());
    QString table = m_update.UpdateTableName;
    if (table.isEmpty()) {
        for (const auto& f : m_fields)
            if (f->FieldKind() == fkData && !f->m_originTable.isEmpty()) {
                table = f->m_originTable;
                break;
            }
    }
    if (table.isEmpty())
        table = defaultUpdateTable();
    if (table.isEmpty())
        table = SingleSelectTable(selectSql());
    if (!table.isEmpty() && m_connection && m_connection->Connected()) {
        std::vector<da::TColumnDesc> cols;
        try {
            cols = m_connection->TableColumns(table);
        } catch (const EDatabaseError&) {
        }
        if (!cols.empty()) {
            ui->table = table;
            QStringList pk;
            for (const auto& c : cols)
                if (c.primaryKey)
                    pk << c.name;
            for (size_t i = 0; i < m_fields.size(); ++i) {
                const TField& f = *m_fields[i];
                if (f.FieldKind() != fkData)
                    continue;
                QString col;
                if (!f.m_originTable.isEmpty()) {
                    if (f.m_originTable.compare(table, Qt::CaseInsensitive) == 0)
                        col = f.m_originColumn;
                } else {
                    for (const auto& c : cols)
                        if (c.name.compare(f.FieldName(), Qt::CaseInsensitive) == 0)
                            col = c.name;
                }
                ui->column[i] = col;
                if (col.isEmpty())
                    continue;
                for (const auto& c : cols)
                    if (c.name.compare(col, Qt::CaseInsensitive) == 0 && (c.autoInc || c.type == ftAutoInc))
                        ui->autoInc = static_cast<int>(i);
            }
            // SQLite numbers a lone INTEGER PRIMARY KEY itself (it is the row id).
            if (ui->autoInc < 0 && pk.size() == 1 && m_connection->Engine() == TFDEngine::SQLite) {
                for (size_t i = 0; i < m_fields.size(); ++i)
                    if (ui->column[i].compare(pk[0], Qt::CaseInsensitive) == 0 &&
                        IsIntegerType(m_fields[i]->DataType()))
                        ui->autoInc = static_cast<int>(i);
            }
            const QStringList keyNames = m_update.KeyFields.isEmpty()
                                             ? pk
                                             : m_update.KeyFields.split(u';', Qt::SkipEmptyParts);
            for (const QString& k : keyNames) {
                int found = -1;
                for (size_t i = 0; i < m_fields.size(); ++i)
                    if (!ui->column[i].isEmpty() &&
                        (ui->column[i].compare(k.trimmed(), Qt::CaseInsensitive) == 0 ||
                         m_fields[i]->FieldName().compare(k.trimmed(), Qt::CaseInsensitive) == 0))
                        found = static_cast<int>(i);
                if (found < 0) {
                    // Without every key column the row cannot be found by key.
                    ui->keys.clear();
                    break;
                }
                ui->keys.push_back(found);
            }
            for (auto& f : m_fields)
                f->m_key = false;
            for (int k : ui->keys)
                m_fields[static_cast<size_t>(k)]->m_key = true;
        }
    }
    m_updateInfo = std::move(ui);
    return *m_updateInfo;
}

// Builds "col = :zvN AND ..." for the row as it was read. Key fields always; with no key, or
// in the modes that protect other users' changes, the compared columns too.
QString TDataSet::whereClause(std::vector<QVariant>& values, const QVariant* row, bool allChanged, bool keyOnly)
{
    const UpdateInfo& ui = updateInfo();
    const TFDEngine engine = m_connection->Engine();
    TUpdateMode mode = keyOnly ? upWhereKeyOnly : EffectiveUpdateMode();
    if (ui.keys.empty())
        mode = upWhereAll;
    QStringList parts;
    auto add = [&](size_t i) {
        const TField& f = *m_fields[i];
        const QVariant& v = row[i];
        const QString& col = ui.column[i];
        if (v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
            return;
        }
        const QString marker = QStringLiteral(":zvp") + QString::number(values.size());
        QVariant bound = v;
        if (f.DataType() == ftGuid)
            bound = QUuid(v.toString());
        values.push_back(bound);
        if (engine == TFDEngine::SQLite && IsDateTimeType(f.DataType()))
            parts << QStringLiteral("julianday(%1) = julianday(%2)").arg(col, marker);
        else
            parts << col + QStringLiteral(" = ") + marker;
    };
    auto comparable = [&](size_t i) {
        const TFieldType t = m_fields[i]->DataType();
        return !ui.column[i].isEmpty() && !IsMemoType(t) && !IsBlobType(t) && !IsFloatType(t);
    };
    for (int k : ui.keys)
        add(static_cast<size_t>(k));
    if (mode != upWhereKeyOnly) {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (std::find(ui.keys.begin(), ui.keys.end(), static_cast<int>(i)) != ui.keys.end() || !comparable(i))
                continue;
            const bool changed = !m_changed.empty() && m_changed[i];
            if (mode == upWhereAll || changed || (allChanged && mode == upWhereChanged && ui.keys.empty()))
                add(i);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void TDataSet::writeRecord()
{
    const UpdateInfo& ui = updateInfo();
    if (ui.table.isEmpty())
        raise(LoadResString(rsDaNotUpdatable).arg(m_name));
    const bool inserting = m_state == dsInsert;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TField& f = *m_fields[i];
        if (ui.column[i].isEmpty() || !IsStringType(f.DataType()) || IsMemoType(f.DataType()) || f.Size() <= 0)
            continue;
        if (!inserting && !m_changed[i])
            continue;
        const qsizetype len = m_buf[i].toString().size();
        if (len > f.Size())
            throw EDatabaseError(LoadResString(rsDaValueTooLong).arg(f.FieldName()).arg(len).arg(f.Size()),
                                 EDatabaseError::Kind::ValueTooLong);
    }
    const TFDEngine engine = m_connection->Engine();
    std::vector<QVariant> values;
    auto bindOf = [&](size_t i) {
        QVariant v = m_buf[i];
        if (m_fields[i]->DataType() == ftGuid && v.typeId() == QMetaType::QString)
            v = QUuid(v.toString());
        return v;
    };
    auto lookup = [&values](const QString& n) { return values[static_cast<size_t>(n.mid(3).toInt())]; };
    if (inserting) {
        QStringList cols, markers;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (ui.column[i].isEmpty())
                continue;
            if (!m_changed[i] && m_buf[i].isNull())
                continue;
            if (static_cast<int>(i) == ui.autoInc && m_buf[i].isNull())
                continue;
            cols << ui.column[i];
            markers << QStringLiteral(":zvp") + QString::number(values.size());
            values.push_back(bindOf(i));
        }
        const bool wantId = ui.autoInc >= 0 && m_buf[static_cast<size_t>(ui.autoInc)].isNull();
        const QString idCol = wantId ? ui.column[static_cast<size_t>(ui.autoInc)] : QString();
        QString sql;
        if (cols.isEmpty())
            sql = engine == TFDEngine::MySQL ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(ui.table)
                                             : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ui.table);
        else if (engine == TFDEngine::MSSQL && wantId)
            sql = QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.%3 VALUES (%4)")
                      .arg(ui.table, cols.join(u','), idCol, markers.join(u','));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ui.table, cols.join(u','), markers.join(u','));
        if (engine == TFDEngine::MSSQL && wantId && cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 OUTPUT INSERTED.%2 DEFAULT VALUES").arg(ui.table, idCol);
        if (engine == TFDEngine::Firebird && wantId)
            sql += QStringLiteral(" RETURNING ") + idCol;
        da::TFirstRowSink idSink;
        const auto outcome = m_connection->Execute(sql, lookup, &idSink);
        if (wantId) {
            const QVariant id = idSink.hasRow ? idSink.first() : outcome.lastInsertId;
            if (id.isValid())
                m_buf[static_cast<size_t>(ui.autoInc)] = da::StoredValue(id, ftLargeint);
        }
        return;
    }
    QStringList sets;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (ui.column[i].isEmpty() || !m_changed[i])
            continue;
        sets << ui.column[i] + QStringLiteral(" = :zvp") + QString::number(values.size());
        values.push_back(bindOf(i));
    }
    if (sets.isEmpty())
        return;
    const QString where = whereClause(values, m_editRow, false);
    const auto outcome = m_connection->Execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(ui.table, sets.join(QStringLiteral(", ")), where), lookup,
        nullptr);
    if (outcome.rowsAffected == 0)
        throw EDatabaseError(LoadResString(rsDaRecordChanged).arg(ui.table), EDatabaseError::Kind::RecordChanged);
}

// ---------------------------------------------------------------- filter and controls

void TDataSet::SetFilter(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    if (m_filtered && Active())
        SetFiltered(true);
}

void TDataSet::SetFiltered(bool on)
{
    if (!Active()) {
        m_filtered = on;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<TFilterExpression> filter;
    if (on && !m_filterText.trimmed().isEmpty()) {
        std::vector<TFilterExpression::Column> cols;
        for (const auto& f : m_fields)
            cols.push_back({f->FieldName(), f->DataType()});
        filter = TFilterExpression::Parse(m_filterText, cols);
    }
    m_filtered = on;
    m_filter = std::move(filter);
    buildView();
    doAfterScroll();
}

void TDataSet::DisableControls()
{
    ++m_controlsDisabled;
}

void TDataSet::EnableControls()
{
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        notify(TDataLink::Event::DataSetChanged);
    }
}

void TDataSet::AddDataLink(TDataLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSet::RemoveDataLink(TDataLink* link)
{
    std::erase(m_links, link);
}

void TDataSet::notify(TDataLink::Event event, TField* field)
{
    if (m_links.empty())
        return;
    if (m_controlsDisabled > 0) {
        m_pendingNotify = true;
        return;
    }
    for (TDataLink* link : std::vector<TDataLink*>(m_links)) {
        if (event == TDataLink::Event::RecordChanged)
            link->recordChanged(field);
        else
            link->dataEvent(event);
    }
}

// ---------------------------------------------------------------- TFDQuery, TFDTable, TFDCommand

void TFDQuery::SetSQL(const QString& sql)
{
    Close();
    m_sql = sql;
    m_params.Update(SqlParamNames(sql));
}

void TFDQuery::Open(const QString& sql)
{
    SetSQL(sql);
    TDataSet::Open();
}

QVariant TFDQuery::paramValue(const QString& name) const
{
    const TFDParam* p = m_params.FindParam(name);
    return p ? ParamBindValue(*p) : QVariant();
}

int TFDQuery::ExecSQL()
{
    if (!Connection())
        raise(LoadResString(rsDaNoConnection).arg(Name()));
    if (!Connection()->Connected())
        Connection()->Open();
    m_rowsAffected = static_cast<int>(
        Connection()->Execute(m_sql, [this](const QString& n) { return paramValue(n); }, nullptr).rowsAffected);
    return m_rowsAffected;
}

int TFDQuery::ExecSQL(const QString& sql)
{
    SetSQL(sql);
    return ExecSQL();
}

void TFDTable::SetTableName(const QString& table)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    if (!re.match(table).hasMatch())
        raise(LoadResString(rsDaBadTableName).arg(table));
    Close();
    m_table = table;
}

QString TFDTable::selectSql() const
{
    return QStringLiteral("SELECT * FROM ") + m_table;
}

void TFDCommand::SetCommandText(const QString& text)
{
    m_text = text;
    m_params.Update(SqlParamNames(text));
}

int TFDCommand::Execute()
{
    if (!m_connection)
        throw EDatabaseError(LoadResString(rsDaNoConnection).arg(QStringLiteral("TFDCommand")));
    if (!m_connection->Connected())
        m_connection->Open();
    return static_cast<int>(m_connection
                                ->Execute(m_text,
                                          [this](const QString& n) {
                                              const TFDParam* p = m_params.FindParam(n);
                                              return p ? ParamBindValue(*p) : QVariant();
                                          },
                                          nullptr)
                                .rowsAffected);
}

}  // namespace zv
