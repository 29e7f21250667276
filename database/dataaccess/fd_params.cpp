/*
 * Keeps connection parameters as an ordered list of name and value pairs, and statement parameters
 * as separately allocated objects, both found by name without regard to case. SetText and Add feed
 * text lines through SetValue, which keeps one entry per name. A small table translates driver ids
 * to engines and back.
 */
#include "database/dataaccess/fd_params.h"

#include "database/dataaccess/db_errors.h"
#include "foundation/res_text.h"

namespace zv {

namespace {
ZV_RESTEXT(rsDaParamNotFound, "Parameter \"%1\" nicht gefunden.");
}

QString TFDConnectionParams::Value(const QString& name) const
{
    for (const auto& [n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    // A missing parameter and one set to an empty value look the same here; Contains tells them
    // apart.
    return {};
}

void TFDConnectionParams::SetValue(const QString& name, const QString& value)
{
    for (auto& [n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and its first spelling: setting "port" after "Port"
            // changes the value and leaves the name "Port".
            v = value;
            return;
        }
    m_items.emplace_back(name, value);
}

bool TFDConnectionParams::Contains(const QString& name) const
{
    for (const auto& item : m_items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFDConnectionParams::Remove(const QString& name)
{
    std::erase_if(m_items, [&](const auto& item) {
        return item.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QStringList TFDConnectionParams::Names() const
{
    QStringList out;
    for (const auto& item : m_items)
        out << item.first;
    return out;
}

QStringList TFDConnectionParams::Text() const
{
    QStringList out;
    for (const auto& [n, v] : m_items)
        out << n + u'=' + v;
    return out;
}

void TFDConnectionParams::SetText(const QStringList& lines)
{
    m_items.clear();
    for (const QString& line : lines)
        Add(line);
}

void TFDConnectionParams::Add(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    // Splits at the first "=", so "Password=a=b" gives the value "a=b". Only the name is trimmed,
    // as spaces may belong to a value. Lines without "=" or starting with it are dropped.
    if (eq <= 0)
        return;
    SetValue(line.left(eq).trimmed(), line.mid(eq + 1));
}

namespace {

// The one table of driver ids; the database core maps its own driver numbers from it.
struct DriverIDEntry {
    const char16_t* id;
    TFDEngine engine;
};
constexpr DriverIDEntry kDriverIDs[] = {
    {u"SQLite", TFDEngine::SQLite}, {u"MySQL", TFDEngine::MySQL},    {u"FB", TFDEngine::Firebird},
    {u"MSSQL", TFDEngine::MSSQL},   {u"MSAcc", TFDEngine::MSAccess},
};

}  // namespace

TFDEngine EngineFromDriverID(const QString& driverID)
{
    // Spaces are not trimmed here, so callers do that first, as TFDConnection::Engine does.
    for (const DriverIDEntry& e : kDriverIDs)
        if (driverID.compare(QStringView(e.id), Qt::CaseInsensitive) == 0)
            return e.engine;
    return TFDEngine::Unknown;
}

QString DriverIDOfEngine(TFDEngine engine)
{
    for (const DriverIDEntry& e : kDriverIDs)
        if (e.engine == engine)
            return QString::fromUtf16(e.id);
    return {};
}

void TFDParam::SetValue(const QVariant& value)
{
    m_value = value;
    // A type once known stays: after the value 5 has made it ftInteger, a later text changes the
    // value, not the type. A value of an unlisted kind, such as an invalid QVariant, leaves the
    // type open for the next one.
    if (m_dataType != ftUnknown)
        return;
    switch (value.typeId()) {
    case QMetaType::QString: m_dataType = ftWideString; break;
    case QMetaType::Int: case QMetaType::UInt: m_dataType = ftInteger; break;
    case QMetaType::LongLong: case QMetaType::ULongLong: m_dataType = ftLargeint; break;
    case QMetaType::Double: m_dataType = ftFloat; break;
    case QMetaType::Bool: m_dataType = ftBoolean; break;
    case QMetaType::QDateTime: m_dataType = ftDateTime; break;
    case QMetaType::QDate: m_dataType = ftDate; break;
    case QMetaType::QUuid: m_dataType = ftGuid; break;
    case QMetaType::QByteArray: m_dataType = ftBlob; break;
    default: break;
    }
}

TFDParam& TFDParams::ParamByName(const QString& name)
{
    if (TFDParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(LoadResString(rsDaParamNotFound).arg(name));
}

const TFDParam& TFDParams::ParamByName(const QString& name) const
{
    return const_cast<TFDParams*>(this)->ParamByName(name);
}

TFDParam* TFDParams::FindParam(const QString& name)
{
    for (auto& p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

const TFDParam* TFDParams::FindParam(const QString& name) const
{
    return const_cast<TFDParams*>(this)->FindParam(name);
}

// Brings the list in line with the markers of a text. Parameters whose names remain are moved over
// as objects, so their values, types and addresses survive; those no longer named are destroyed,
// and pointers to them end here.
void TFDParams::Update(const QStringList& names)
{
    std::vector<std::unique_ptr<TFDParam>> next;
    for (const QString& name : names) {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) {
            // Entries already moved out are null and must be skipped. A name listed twice
            // therefore gets a fresh second parameter.
            return p && p->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it != m_items.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<TFDParam>(name));
    }
    m_items = std::move(next);
}

}  // namespace zv
