/*
 * Turns a JSON text into a flat list of scalar values, each with its kind, its path and its text.
 * The main loop in run keeps the open objects and arrays on its own stack; beginValue either
 * pushes a container or reads a scalar and appends a token. Containers yield no token themselves,
 * so an empty one leaves no trace in the result. All readers share one byte position, and the
 * first syntax error ends the reading with an EZeError.
 */
#include "database/json_token_reader.h"

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Reads one JSON text without recursion, so that deep nesting in an answer cannot exhaust the
// stack.
class JsonReader {
public:
    explicit JsonReader(const QByteArray& json) : m_s(json), m_n(json.size()) {}

    std::vector<TJsonToken> run()
    {
        // Skips a UTF-8 byte order mark. Positions in error messages still count its three bytes.
        if (m_s.startsWith("\xEF\xBB\xBF"))
            m_p = 3;
        // The outermost value has an empty path. If it is a scalar, the stack stays empty and the
        // loop is skipped.
        beginValue(QString());
        while (!m_stack.empty()) {
            skipBlanks();
            if (m_p >= m_n)
                fail();
            Container& top = m_stack.back();
            const char c = m_s.at(m_p);
            // The closing bracket is accepted before a comma is looked for, not after one. So "[]"
            // passes, while in "[1,]" the bracket is taken for the start of a value and fails.
            if (c == (top.array ? ']' : '}')) {
                ++m_p;
                m_stack.pop_back();
                continue;
            }
            if (top.count > 0) {
                if (c != ',')
                    fail();
                ++m_p;
                skipBlanks();
            }
            // An example of the paths: {"a":[5,{"b":true}]} gives "a[0]" with 5 and "a[1].b" with
            // true. A repeated name gives a further token with the same path.
            QString path;
            if (top.array) {
                path = top.path + u'[' + QString::number(top.count) + u']';
            } else {
                if (m_p >= m_n || m_s.at(m_p) != '"')
                    fail();
                const QString name = readString();
                skipBlanks();
                if (m_p >= m_n || m_s.at(m_p) != ':')
                    fail();
                ++m_p;
                path = top.path.isEmpty() ? name : top.path + u'.' + name;
            }
            // Counted before the value: a nested container makes `top` a stale reference.
            ++top.count;
            beginValue(path);
        }
        // Nothing but blanks may follow the outermost value: "1 2" fails at position 3.
        skipBlanks();
        if (m_p != m_n)
            fail();
        // Moves the list out of the reader, so run is meant for one call per reader.
        return std::move(m_tokens);
    }

private:
    struct Container {
        bool array = false;
        QString path;
        // Number of elements begun so far: the index of the next array element, and above 0 the
        // sign that a comma must come first.
        int count = 0;
    };

    [[noreturn]] void fail() const
    {
        // The position is reported in bytes, counted from 1.
        throw EZeError(SafeFormat(LoadResString(rsJsonSyntaxError), {qint64(m_p + 1)}));
    }

    void skipBlanks()
    {
        while (m_p < m_n) {
            const char c = m_s.at(m_p);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_p;
        }
    }

    void pushToken(TJsonTokenKind kind, const QString& path, QString text)
    {
        m_tokens.push_back(TJsonToken{kind, path, std::move(text)});
    }

    void beginValue(const QString& path)
    {
        skipBlanks();
        if (m_p >= m_n)
            fail();
        const char c = m_s.at(m_p);
        switch (c) {
        case '{':
        case '[':
            ++m_p;
            // Just opens the container; its content is read by the loop in run, which is what
            // avoids the recursion.
            m_stack.push_back(Container{c == '[', path, 0});
            return;
        case '"':
            pushToken(TJsonTokenKind::String, path, readString());
            return;
        case 't':
            readLiteral("true");
            pushToken(TJsonTokenKind::Boolean, path, QStringLiteral("true"));
            return;
        case 'f':
            readLiteral("false");
            pushToken(TJsonTokenKind::Boolean, path, QStringLiteral("false"));
            return;
        case 'n':
            readLiteral("null");
            pushToken(TJsonTokenKind::Null, path, QString());
            return;
        // Any other character lands here too; if it cannot start a number, skipDigits fails at its
        // position.
        default:
            readNumber(path);
            return;
        }
    }

    void readLiteral(const char* literal)
    {
        const QByteArray word(literal);
        // A text that ends early gives a shorter piece and fails as well. Letters after the word,
        // as in "trueish", are rejected by the caller's next step.
        if (m_s.mid(m_p, word.size()) != word)
            fail();
        m_p += word.size();
    }

    bool isDigitAt(qsizetype i) const { return i < m_n && m_s.at(i) >= '0' && m_s.at(i) <= '9'; }

    void skipDigits()
    {
        if (!isDigitAt(m_p))
            fail();
        while (isDigitAt(m_p))
            ++m_p;
    }

    void readNumber(const QString& path)
    {
        const qsizetype start = m_p;
        bool integer = true;
        if (m_p < m_n && m_s.at(m_p) == '-')
            ++m_p;
        // A leading zero stands alone: for "012" the number ends after the 0, and the 1 then fails
        // as an unexpected character.
        if (m_p < m_n && m_s.at(m_p) == '0')
            ++m_p;
        else
            skipDigits();
        if (m_p < m_n && m_s.at(m_p) == '.') {
            ++m_p;
            skipDigits();
            integer = false;
        }
        if (m_p < m_n && (m_s.at(m_p) == 'e' || m_s.at(m_p) == 'E')) {
            ++m_p;
            if (m_p < m_n && (m_s.at(m_p) == '+' || m_s.at(m_p) == '-'))
                ++m_p;
            skipDigits();
            integer = false;
        }
        // The digits are passed on as written, so no precision is lost here. A fraction or an
        // exponent makes the kind Float, even for "1.0" or "1e3".
        pushToken(integer ? TJsonTokenKind::Integer : TJsonTokenKind::Float, path,
             QString::fromLatin1(m_s.mid(start, m_p - start)));
    }

    int readHex4()
    {
        if (m_p + 4 > m_n)
            fail();
        int value = 0;
        for (qsizetype end = m_p + 4; m_p < end; ++m_p) {
            const char h = m_s.at(m_p);
            const int digit = h >= '0' && h <= '9' ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0)
                fail();
            // For "00e9" the value runs 0, 0, 14, 233.
            value = value * 16 + digit;
        }
        return value;
    }

    // The string at the current quote; leaves the position after its closing quote.
    QString readString()
    {
        ++m_p;
        QString text;
        qsizetype run = m_p;  // start of the bytes not yet decoded
        // Decodes the pending bytes in one go. A run ends at a quote or backslash, bytes that
        // never occur inside a multi-byte UTF-8 character, so no character is torn apart.
        const auto flush = [&] { text += QString::fromUtf8(m_s.constData() + run, m_p - run); };
        while (true) {
            if (m_p >= m_n)
                fail();
            // Unsigned, because with a signed char the bytes from 0x80 up would be negative and be
            // rejected as control characters below.
            const unsigned char c = static_cast<unsigned char>(m_s.at(m_p));
            if (c == '"') {
                flush();
                ++m_p;
                return text;
            }
            if (c < 0x20)
                fail();
            if (c != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            if (m_p >= m_n)
                fail();
            const char e = m_s.at(m_p++);
            switch (e) {
            case '"': text += u'"'; break;
            case '\\': text += u'\\'; break;
            case '/': text += u'/'; break;
            case 'b': text += u'\b'; break;
            case 'f': text += u'\f'; break;
            case 'n': text += u'\n'; break;
            case 'r': text += u'\r'; break;
            case 't': text += u'\t'; break;
            case 'u': {
                const int unit = readHex4();
                // Adds one UTF-16 unit. A character beyond U+FFFF is written as two escapes, whose
                // units end up side by side and form the surrogate pair.
                text += QChar(static_cast<char16_t>(unit));
                break;
            }
            default:
                // Steps back so that the message points at the unknown escape letter, not behind
                // it.
                --m_p;
                fail();
            }
            run = m_p;
        }
    }

    // A reference, not a copy: the bytes must outlive the reader. ReadJsonTokens ensures this by
    // creating and using the reader within one expression.
    const QByteArray& m_s;
    const qsizetype m_n;
    qsizetype m_p = 0;
    std::vector<Container> m_stack;
    std::vector<TJsonToken> m_tokens;
};

}  // namespace

std::vector<TJsonToken> ReadJsonTokens(const QByteArray& json)
{
    return JsonReader(json).run();
}

}  // namespace zv
