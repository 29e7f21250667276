#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/dataaccess/data_types.h"

namespace zv {

// The named parameters of a connection ("DriverID", "Database", "User_Name", ...): an ordered
// name=value list whose names compare without case.
class TFDConnectionParams {
public:
    // The value of a parameter; empty when it is not set.
    QString Value(const QString& name) const;
    // Sets a parameter, replacing one of the same name (any case) or appending it.
    void SetValue(const QString& name, const QString& value);
    // True when the parameter is set (even to an empty text).
    bool Contains(const QString& name) const;
    void Remove(const QString& name);
    void Clear() { m_items.clear(); }
    // The names in order.
    QStringList Names() const;
    int Count() const { return static_cast<int>(m_items.size()); }
    // "Name=Value" lines, one per parameter.
    QStringList Text() const;
    // Replaces the list with "Name=Value" lines; lines without "=" are ignored.
    void SetText(const QStringList& lines);
    // Adds one "Name=Value" line.
    void Add(const QString& line);

    // Typed shorthands.
    QString DriverID() const { return Value(QStringLiteral("DriverID")); }
    QString Database() const { return Value(QStringLiteral("Database")); }
    QString UserName() const { return Value(QStringLiteral("User_Name")); }
    QString Password() const { return Value(QStringLiteral("Password")); }

private:
    std::vector<std::pair<QString, QString>> m_items;
};

// The engine a "DriverID" names ("SQLite", "MySQL", "FB", "MSSQL", "MSAcc"; without case, as
// given); Unknown for any other text.
TFDEngine EngineFromDriverID(const QString& driverID);
// The "DriverID" of an engine; empty for Unknown.
QString DriverIDOfEngine(TFDEngine engine);

// One parameter of a command: its name, data type and value. Setting a value with a typed
// setter also sets the data type.
class TFDParam {
public:
    explicit TFDParam(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    // True while the value is NULL.
    bool IsNull() const { return m_value.isNull(); }
    // The value as it will be bound (GUIDs as QUuid, Booleans as bool, NULL as invalid).
    const QVariant& Value() const { return m_value; }
    void SetValue(const QVariant& value);
    void Clear() { m_value = QVariant(); }

    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString& v) { set(v, ftWideString); }
    void SetAsWideString(const QString& v) { set(v, ftWideString); }
    void SetAsMemo(const QString& v) { set(v, ftWideMemo); }
    void SetAsWideMemo(const QString& v) { set(v, ftWideMemo); }
    int AsInteger() const { return m_value.toInt(); }
    void SetAsInteger(int v) { set(qint64(v), ftInteger); }
    qint64 AsLargeInt() const { return m_value.toLongLong(); }
    void SetAsLargeInt(qint64 v) { set(v, ftLargeint); }
    double AsFloat() const { return m_value.toDouble(); }
    void SetAsFloat(double v) { set(v, ftFloat); }
    bool AsBoolean() const { return m_value.toBool(); }
    void SetAsBoolean(bool v) { set(v, ftBoolean); }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }
    void SetAsDateTime(const QDateTime& v) { set(v, ftDateTime); }
    void SetAsDate(const QDate& v) { set(QDateTime(v, QTime(0, 0)), ftDate); }
    QUuid AsGuid() const { return m_value.toUuid(); }
    void SetAsGuid(const QUuid& v) { set(v, ftGuid); }
    QByteArray AsBytes() const { return m_value.toByteArray(); }
    void SetAsBlob(const QByteArray& v) { set(v, ftBlob); }

private:
    void set(QVariant v, TFieldType type)
    {
        m_value = std::move(v);
        m_dataType = type;
    }

    QString m_name;
    TFieldType m_dataType = ftUnknown;
    QVariant m_value;
};

// The parameters of a command text, one per distinct ":name" marker; names compare without
// case.
class TFDParams {
public:
    // The parameter of that name; raises EDatabaseError naming it when the text has none.
    TFDParam& ParamByName(const QString& name);
    const TFDParam& ParamByName(const QString& name) const;
    // The parameter of that name or nullptr.
    TFDParam* FindParam(const QString& name);
    const TFDParam* FindParam(const QString& name) const;
    TFDParam& operator[](int index) { return *m_items[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Rebuilds the list for these names, keeping the values of names that stay.
    void Update(const QStringList& names);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TFDParam>> m_items;
};

// The value a parameter binds with: its value converted by its data type (a GUID or a date
// given as text binds as that type).
QVariant ParamBindValue(const TFDParam& param);

}  // namespace zv
