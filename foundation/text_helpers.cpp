#include "foundation/text_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <QCollator>
#include <QLocale>

#include "foundation/ze_error.h"

namespace zv {

namespace {

// Captions of the standard columns. fileowner and fileownerfull keep texts of their own although
// they are equal in German.
ZV_RESTEXT(rsFieldDocID, "Schlüssel");
ZV_RESTEXT(rsFieldApplName, "Dokumenttyp");
ZV_RESTEXT(rsFieldNumber, "Nummer");
ZV_RESTEXT(rsFieldName, "Name");
ZV_RESTEXT(rsFieldProject, "Projekt");
ZV_RESTEXT(rsFieldContact, "Kontakt");
ZV_RESTEXT(rsFieldCategory, "Kategorie");
ZV_RESTEXT(rsFieldState, "Status");
ZV_RESTEXT(rsFieldReceiptDate, "Belegdatum");
ZV_RESTEXT(rsFieldUserName, "Besitzer");
ZV_RESTEXT(rsFieldUserNameCB, "Private Suche");
ZV_RESTEXT(rsFieldMailFrom, "Mail von");
ZV_RESTEXT(rsFieldMailAttachIco, "Anlage");
ZV_RESTEXT(rsFieldTemplate, "Vorlagedatei");
ZV_RESTEXT(rsFieldStoreMode, "Speicher");
ZV_RESTEXT(rsFieldFileName, "Datei");
ZV_RESTEXT(rsFieldFavorite, "Favorit");
ZV_RESTEXT(rsFieldFavoriteCB, "Nur Favoriten");
ZV_RESTEXT(rsFieldCreateDate, "Erstellt");
ZV_RESTEXT(rsFieldEditDate, "Geöffnet");
ZV_RESTEXT(rsFieldFtiUpdate, "Letzte Indexierung");
ZV_RESTEXT(rsFieldFileHash, "Datei-Hash");
ZV_RESTEXT(rsFieldLastRemark, "Letzte Ereignisse");
ZV_RESTEXT(rsFieldNotes, "Notiz");
ZV_RESTEXT(rsFieldRtfText, "Text");
ZV_RESTEXT(rsFieldContentText, "Volltext");
ZV_RESTEXT(rsFieldCity, "Stadt");
ZV_RESTEXT(rsFieldPhone, "Tel.");
ZV_RESTEXT(rsFieldFax, "Fax");
ZV_RESTEXT(rsFieldAccessRights, "Zugriffsrechte");
ZV_RESTEXT(rsFieldClone, "Klon");
ZV_RESTEXT(rsFieldCombinCnt, "Verknüpfung");
ZV_RESTEXT(rsFieldKeywords, "Schlüsselwörter");
ZV_RESTEXT(rsFieldFileOwner, "Dateibesitzer");
ZV_RESTEXT(rsFieldFileOwnerFull, "Dateibesitzer");
ZV_RESTEXT(rsFieldFileCreate, "Datei erstellt");
ZV_RESTEXT(rsFieldFileEdit, "Datei geändert");
ZV_RESTEXT(rsFieldFileLastAccess, "Letzter Dateizugriff");
ZV_RESTEXT(rsFieldRetentionDate, "Archiviert bis");
ZV_RESTEXT(rsFieldFileSize, "Dateigröße");
ZV_RESTEXT(rsFieldFilePageCount, "Seiten");
ZV_RESTEXT(rsFieldFileProtected, "Geschützt");
ZV_RESTEXT(rsFieldVersionCount, "Versionen");
ZV_RESTEXT(rsFieldLastName, "Nachname");
ZV_RESTEXT(rsFieldMiddleName, "Zweiter Vorname");
ZV_RESTEXT(rsFieldFirstName, "Vorname");
ZV_RESTEXT(rsFieldSalut, "Anrede");
ZV_RESTEXT(rsFieldHonorific, "Titel");
ZV_RESTEXT(rsFieldCompany, "Firma");
ZV_RESTEXT(rsFieldCompanyEx, "Zusatz");
ZV_RESTEXT(rsFieldDepartment, "Abteilung");
ZV_RESTEXT(rsFieldCountry, "Land");
ZV_RESTEXT(rsFieldRegion, "Bundesland");
ZV_RESTEXT(rsFieldStreet, "Straße");
ZV_RESTEXT(rsFieldZip, "PLZ");
ZV_RESTEXT(rsFieldEMail, "E-Mail");
ZV_RESTEXT(rsFieldPhoneMobile, "Mobil");

struct ColumnCaption {
    const char* column;
    const ResText& caption;
};

constexpr ColumnCaption kColumnCaptions[] = {
    {"docid", rsFieldDocID},
    {"applname", rsFieldApplName},
    {"number", rsFieldNumber},
    {"name", rsFieldName},
    {"project", rsFieldProject},
    {"contact", rsFieldContact},
    {"category", rsFieldCategory},
    {"state", rsFieldState},
    {"receiptdate", rsFieldReceiptDate},
    {"username", rsFieldUserName},
    {"usernamecb", rsFieldUserNameCB},
    {"mailfrom", rsFieldMailFrom},
    {"mailattachico", rsFieldMailAttachIco},
    {"template", rsFieldTemplate},
    {"storemode", rsFieldStoreMode},
    {"filename", rsFieldFileName},
    {"favorite", rsFieldFavorite},
    {"favoritecb", rsFieldFavoriteCB},
    {"createdate", rsFieldCreateDate},
    {"editdate", rsFieldEditDate},
    {"ftiupdate", rsFieldFtiUpdate},
    {"filehash", rsFieldFileHash},
    {"lastremark", rsFieldLastRemark},
    {"notes", rsFieldNotes},
    {"rtftext", rsFieldRtfText},
    {"contenttext", rsFieldContentText},
    {"city", rsFieldCity},
    {"phone", rsFieldPhone},
    {"fax", rsFieldFax},
    {"accessrights", rsFieldAccessRights},
    {"clone", rsFieldClone},
    {"combincnt", rsFieldCombinCnt},
    {"keywords", rsFieldKeywords},
    {"fileowner", rsFieldFileOwner},
    {"fileownerfull", rsFieldFileOwnerFull},
    {"filecreate", rsFieldFileCreate},
    {"fileedit", rsFieldFileEdit},
    {"filelastaccess", rsFieldFileLastAccess},
    {"retentiondate", rsFieldRetentionDate},
    {"filesize", rsFieldFileSize},
    {"filepagecount", rsFieldFilePageCount},
    {"fileprotected", rsFieldFileProtected},
    {"versioncount", rsFieldVersionCount},
    {"lastname", rsFieldLastName},
    {"middlename", rsFieldMiddleName},
    {"firstname", rsFieldFirstName},
    {"salut", rsFieldSalut},
    {"honorific", rsFieldHonorific},
    {"company", rsFieldCompany},
    {"companyex", rsFieldCompanyEx},
    {"department", rsFieldDepartment},
    {"country", rsFieldCountry},
    {"region", rsFieldRegion},
    {"street", rsFieldStreet},
    {"zip", rsFieldZip},
    {"email", rsFieldEMail},
    {"phonemobile", rsFieldPhoneMobile},
};

// Display names of the languages the program ships texts for.
ZV_RESTEXT(rsLanguageNameDEU, "Deutsch (Deutschland)");
ZV_RESTEXT(rsLanguageNameENU, "Englisch (Vereinigte Staaten)");
ZV_RESTEXT(rsLanguageNamePLK, "Polnisch (Polen)");

struct LanguageEntry {
    const char* twoLetter;
    const char* threeLetter;
    TProgramLanguage language;
    const ResText& name;
};

constexpr LanguageEntry kLanguages[] = {
    {"DE", "DEU", langDEU, rsLanguageNameDEU},
    {"EN", "ENU", langENU, rsLanguageNameENU},
    {"PL", "PLK", langPLK, rsLanguageNamePLK},
};

// ---- the format grammar ----

struct Placeholder {
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

class Formatter {
public:
    Formatter(const QString& pattern, const FormatArgs& args) : m_pattern(pattern), m_args(args) {}

    std::optional<QString> run()
    {
        QString out;
        out.reserve(m_pattern.size() + 16);
        const qsizetype n = m_pattern.size();
        while (m_pos < n) {
            const QChar c = m_pattern.at(m_pos);
            if (c != u'%') {
                out += c;
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (m_pos >= n)
                return std::nullopt;
            if (m_pattern.at(m_pos) == u'%') {
                out += u'%';
                ++m_pos;
                continue;
            }
            Placeholder ph;
            if (!parsePlaceholder(ph))
                return std::nullopt;
            auto filled = convert(ph);
            if (!filled)
                return std::nullopt;
            if (ph.width > filled->size()) {
                const QString pad(ph.width - filled->size(), u' ');
                *filled = ph.leftAlign ? *filled + pad : pad + *filled;
            }
            out += *filled;
        }
        return out;
    }

private:
    // Reads digits or "*"; returns false on a malformed "*" (no integer argument left).
    bool readNumber(int& value, bool& present)
    {
        present = false;
        const qsizetype n = m_pattern.size();
        if (m_pos < n && m_pattern.at(m_pos) == u'*') {
            ++m_pos;
            const FormatArg* a = nextArg();
            if (!a || a->kind() != FormatArg::Kind::Integer)
                return false;
            value = static_cast<int>(a->integer());
            present = true;
            return true;
        }
        qint64 v = 0;
        while (m_pos < n && m_pattern.at(m_pos).isDigit() && m_pattern.at(m_pos).unicode() < 128) {
            v = v * 10 + (m_pattern.at(m_pos).unicode() - u'0');
            if (v > 100000)
                return false;
            ++m_pos;
            present = true;
        }
        value = static_cast<int>(v);
        return true;
    }

    bool parsePlaceholder(Placeholder& ph)
    {
        const qsizetype n = m_pattern.size();
        int number = 0;
        bool present = false;
        if (!readNumber(number, present))
            return false;
        if (present && m_pos < n && m_pattern.at(m_pos) == u':') {
            m_argIndex = number;
            ++m_pos;
            present = false;
        }
        if (!present) {
            if (m_pos < n && m_pattern.at(m_pos) == u'-') {
                ph.leftAlign = true;
                ++m_pos;
            }
            if (!readNumber(number, present))
                return false;
        }
        if (present)
            ph.width = number;
        if (m_pos < n && m_pattern.at(m_pos) == u'.') {
            ++m_pos;
            if (!readNumber(number, present))
                return false;
            ph.precision = present ? number : 0;
        }
        if (m_pos >= n)
            return false;
        ph.type = m_pattern.at(m_pos).toLower();
        ++m_pos;
        return true;
    }

    const FormatArg* nextArg()
    {
        if (m_argIndex < 0 || m_argIndex >= static_cast<int>(m_args.size()))
            return nullptr;
        return &m_args[static_cast<size_t>(m_argIndex++)];
    }

    std::optional<QString> convert(const Placeholder& ph)
    {
        const FormatArg* a = nextArg();
        if (!a)
            return std::nullopt;
        switch (ph.type.unicode()) {
        case u'd':
        case u'u':
        case u'x':
            if (a->kind() != FormatArg::Kind::Integer)
                return std::nullopt;
            return integerText(*a, ph);
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm':
            if (a->kind() != FormatArg::Kind::Float)
                return std::nullopt;
            return floatText(a->floating(), ph);
        case u's':
            if (a->kind() != FormatArg::Kind::Text)
                return std::nullopt;
            return ph.precision >= 0 ? a->text().left(ph.precision) : a->text();
        default:
            return std::nullopt;
        }
    }

    static QString integerText(const FormatArg& a, const Placeholder& ph)
    {
        QString digits;
        bool negative = false;
        const qint64 v = a.integer();
        if (ph.type == u'd') {
            negative = v < 0;
            digits = QString::number(negative ? -static_cast<quint64>(v) : static_cast<quint64>(v));
        } else {
            // Negative values show their two's complement in the argument's own width.
            const quint64 u = a.isWide() ? static_cast<quint64>(v) : static_cast<quint64>(static_cast<quint32>(v));
            digits = ph.type == u'x' ? QString::number(u, 16).toUpper() : QString::number(u);
        }
        if (ph.precision > digits.size())
            digits.prepend(QString(ph.precision - digits.size(), u'0'));
        return negative ? u'-' + digits : digits;
    }

public:
    static QString groupDigits(const QString& digits, const QString& separator)
    {
        QString out;
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += separator;
            out += digits.at(i);
        }
        return out;
    }

private:
    // Fixed notation with the locale's separators; "grouped" adds thousands separators.
    static QString fixedText(double v, int decimals, bool grouped, const QLocale& locale)
    {
        QString plain = QString::number(v, 'f', decimals);  // C locale: "-1234.50"
        bool negative = plain.startsWith(u'-');
        if (negative)
            plain.remove(0, 1);
        QString intPart = plain.section(u'.', 0, 0);
        const QString fraction = plain.section(u'.', 1);
        if (grouped)
            intPart = groupDigits(intPart, locale.groupSeparator());
        QString out = intPart;
        if (!fraction.isEmpty())
            out += locale.decimalPoint() + fraction;
        // "-0,00" reads as zero: no sign when every digit is 0.
        if (negative && std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isDigit() && c != u'0'; }))
            out.prepend(u'-');
        return out;
    }

    static QString exponentText(double v, int significant, const QLocale& locale)
    {
        const QString s = QString::number(v, 'e', std::max(significant, 1) - 1);  // "-1.2345e+03"
        const qsizetype e = s.indexOf(u'e');
        QString mantissa = s.left(e);
        mantissa.replace(u'.', locale.decimalPoint());
        const QString exp = s.mid(e + 1);
        const QChar sign = exp.at(0) == u'-' ? u'-' : u'+';
        QString expDigits = exp.mid(1);
        while (expDigits.size() < 3)
            expDigits.prepend(u'0');
        return mantissa + u'E' + sign + expDigits;
    }

    static QString generalText(double v, int precision, const QLocale& locale)
    {
        if (precision <= 0 || precision > 18)
            precision = 15;
        if (v == 0)
            return QStringLiteral("0");
        if (!std::isfinite(v))
            return QString::number(v).toUpper();
        QString s = QString::number(v, 'g', precision);  // shortest of fixed and scientific
        const qsizetype e = s.indexOf(u'e');
        if (e < 0) {
            const double magnitude = std::fabs(v);
            const int intDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
            if (magnitude >= 0.00001 && intDigits <= precision) {
                s.replace(u'.', locale.decimalPoint());
                return s;
            }
            s = QString::number(v, 'e', precision - 1);
        }
        // Scientific: trailing zeros of the mantissa go, the exponent shows no "+" and no padding.
        const qsizetype ep = s.indexOf(u'e');
        QString mantissa = s.left(ep);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.'))
                mantissa.chop(1);
        }
        mantissa.replace(u'.', locale.decimalPoint());
        const int exponent = s.mid(ep + 1).toInt();
        return mantissa + u'E' + QString::number(exponent);
    }

    static std::optional<QString> floatText(double v, const Placeholder& ph)
    {
        const QLocale locale;
        if (!std::isfinite(v) && ph.type != u'g')
            return QString::number(v).toUpper();
        switch (ph.type.unicode()) {
        case u'e':
            return exponentText(v, ph.precision < 0 ? 15 : ph.precision, locale);
        case u'f':
            return fixedText(v, ph.precision < 0 ? 2 : std::min(ph.precision, 18), false, locale);
        case u'n':
            return fixedText(v, ph.precision < 0 ? 2 : std::min(ph.precision, 18), true, locale);
        case u'g':
            return generalText(v, ph.precision, locale);
        case u'm':
            return locale.toCurrencyString(v, QString(), ph.precision < 0 ? 2 : std::min(ph.precision, 18));
        default:
            return std::nullopt;
        }
    }

    const QString& m_pattern;
    const FormatArgs& m_args;
    qsizetype m_pos = 0;
    int m_argIndex = 0;
};

QString pathKey(const QString& item)
{
    return item.endsWith(u'\\') ? item : item + u'\\';
}

// A case-insensitive collator of the default locale, made again only when the locale changed.
const QCollator& pathCollator()
{
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (collator.locale() != QLocale()) {
        collator.setLocale(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

int comparePathTexts(const QString& a, const QString& b)
{
    return pathCollator().compare(pathKey(a), pathKey(b));
}

}  // namespace

bool TryFormat(const QString& pattern, const FormatArgs& args, QString& result)
{
    auto text = Formatter(pattern, args).run();
    if (!text)
        return false;
    result = std::move(*text);
    return true;
}

QString SafeFormat(const QString& pattern, const FormatArgs& args)
{
    QString result;
    return TryFormat(pattern, args, result) ? result : pattern;
}

QString FormatQuestion(const QString& pattern, const FormatArgs& args)
{
    QString text = args.empty() ? pattern : SafeFormat(pattern, args);
    text = UpperFirstChar(text);
    const QString mark = LoadResString(rsQuestionMark);
    if (!text.isEmpty() && !mark.isEmpty() && text.at(text.size() - 1) != mark.at(mark.size() - 1))
        text += mark;
    return text;
}

QString UpperFirstChar(const QString& text)
{
    if (text.isEmpty())
        return text;
    qsizetype at = 0;
    if ((text.at(0) == u'(' || text.at(0) == u'[') && text.size() > 1)
        at = 1;
    // One character for one: "ß" stays, it never grows into "SS".
    QString result = text;
    result[at] = text.at(at).toUpper();
    return result;
}

QString Capitalize(const QString& text)
{
    return UpperFirstChar(text);
}

void ReplaceNullChars(QString& text, QChar replacement)
{
    text.replace(QChar(u'\0'), replacement);
}

QString GetShortHint(const QString& hint)
{
    return hint.section(u'|', 0, 0);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString StripAccelerators(const QString& caption)
{
    qsizetype begin = 0;
    qsizetype end = caption.size();
    while (begin < end && caption.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && caption.at(end - 1).unicode() <= 32)
        --end;
    QString result = caption.mid(begin, end - begin);
    result.remove(u'&');
    const qsizetype dots = result.indexOf(QLatin1String("..."));
    if (dots >= 0)
        result.remove(dots, 3);
    return result;
}

QString InsertAccelerator(const QString& caption, const QString& key)
{
    const qsizetype at = key.isEmpty() ? -1 : caption.indexOf(key, 0, Qt::CaseSensitive);
    QString result = caption;
    result.insert(at < 0 ? 0 : at, u'&');
    return result;
}

QString CountWithNoun(int count, const QString& singular, const QString& plural)
{
    return QString::number(count) + u' ' + (count == 1 || count == -1 ? singular : plural);
}

QString FormatThousands(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    const QString grouped = Formatter::groupDigits(digits, QLocale().groupSeparator());
    return value < 0 ? u'-' + grouped : grouped;
}

QString FormatCountText(qint64 count, const QString& singularPattern, const QString& pluralPattern)
{
    if (count == 1 || count == -1)
        return SafeFormat(singularPattern, {count});
    if (count > 999 || count < -999) {
        const QString number = FormatThousands(count);
        QString pattern = pluralPattern;
        const qsizetype at = pattern.indexOf(QLatin1String("%d"));
        if (at >= 0)
            pattern.replace(at, 2, QStringLiteral("%s"));
        QString result;
        if (TryFormat(pattern, {number}, result))
            return result;
    }
    return SafeFormat(pluralPattern, {count});
}

int StrToInt(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    const bool digitsOnly = trimmed.size() > digitsFrom &&
                            std::all_of(trimmed.cbegin() + digitsFrom, trimmed.cend(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const int value = digitsOnly ? trimmed.toInt(&ok) : 0;
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsNoInteger), {text}));
    return value;
}

QString FieldCaption(const QString& columnName)
{
    const QString lower = QLocale().toLower(columnName);
    for (const auto& entry : kColumnCaptions) {
        if (lower == QLatin1String(entry.column))
            return LoadResString(entry.caption);
    }
    return UpperFirstChar(lower);
}

int ComparePathTexts(const QString& a, const QString& b)
{
    return comparePathTexts(a, b);
}

int ComparePathItemsAscend(const QStringList& list, int index1, int index2)
{
    return comparePathTexts(list.at(index1), list.at(index2));
}

int ComparePathItemsDescend(const QStringList& list, int index1, int index2)
{
    return comparePathTexts(list.at(index2), list.at(index1));
}

void SortPathItems(QStringList& list, TStringListSortOrder order)
{
    std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) {
        const int c = comparePathTexts(a, b);
        return order == slsoAscend ? c < 0 : c > 0;
    });
}

TProgramLanguage ProgramLanguageFromCode(const QString& code)
{
    for (const auto& entry : kLanguages) {
        if (code == QLatin1String(entry.threeLetter))
            return entry.language;
    }
    return langUnknown;
}

QString LanguageNameFromCode(const QString& code, const QString& defaultName)
{
    QString threeLetter = code;
    for (const auto& entry : kLanguages) {
        if (code == QLatin1String(entry.twoLetter))
            threeLetter = QLatin1String(entry.threeLetter);
    }
    for (const auto& entry : kLanguages) {
        if (threeLetter.compare(QLatin1String(entry.threeLetter), Qt::CaseInsensitive) == 0)
            return LoadResString(entry.name);
    }
    return defaultName;
}

}  // namespace zv
